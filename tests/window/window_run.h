// The real window on a virtual X server with a window manager, as the window tests drive it: a
// run started beside a script, at a size and place the test sets, and ended as a person ends it.
#pragma once

#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "support/child_process.h"
#include "support/virtual_display.h"

namespace window_test {

using namespace std::chrono_literals;

// The window at 1280 x 960 shows the 640 x 350 screen at 2 x 960/350.
constexpr int WINDOW_WIDTH = 1280, WINDOW_HEIGHT = 960;
constexpr int MODE_WIDTH = 640, MODE_HEIGHT = 350;
// Room for a 1920 x 1080 window and the frame the window manager puts around it.
const std::string SCREEN = "2048x1280x24";
// Loose enough for a sanitized build on a machine busy with the whole suite; unloaded, the release
// build ends within 100 ms.
constexpr auto END_LIMIT = 5s;
const std::string TITLE = "Korvanta";

// How a test ends a run: the window's close button, or SIGTERM.
enum class CloseBy { Button, Sigterm };

inline const char* name_of(CloseBy by) {
    return by == CloseBy::Button ? "the close button" : "SIGTERM";
}

class WindowRun : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!test::on_path("Xvfb") || !test::on_path("xdotool")) GTEST_SKIP() << "Xvfb or xdotool missing";
        display_ = std::make_unique<test::VirtualDisplay>(SCREEN);
        ASSERT_FALSE(display_->name().empty());
        dir_ = test::make_temp_dir("korvanta-window-input");
    }
    void TearDown() override {
        if (!dir_.empty()) std::filesystem::remove_all(dir_);
    }

    std::string path(const std::string& name) const { return dir_ + "/" + name; }

    // Starts the window with `script` beside it, sized to `size` (1280 x 960 when not given; 0 x 0:
    // the size it takes itself) at the screen's corner; where its inside went is kept for clicks.
    std::unique_ptr<test::ChildProcess> start(std::vector<std::string> args, const std::string& script,
                                              std::vector<std::string> env = {},
                                              std::pair<int, int> size = {WINDOW_WIDTH, WINDOW_HEIGHT}) {
        for (const char* marker : {"title.txt", "desktop-start.txt"}) std::filesystem::remove(path(marker));
        std::ofstream(path("script.txt")) << script;
        args.insert(args.begin(), {KORVANTA_BINARY, "--script", path("script.txt")});
        // The test's own settings in place of the display's of the same name.
        std::vector<std::string> all;
        for (const std::string& e : display_->environment()) {
            const std::string name = e.substr(0, e.find('=') + 1);
            if (std::none_of(env.begin(), env.end(),
                             [&](const std::string& x) { return x.starts_with(name); }))
                all.push_back(e);
        }
        all.insert(all.end(), env.begin(), env.end());
        auto run = std::make_unique<test::ChildProcess>(args, all, path("out.txt"), path("err.txt"));
        std::vector<std::string> find = {"search", "--sync", "--name", test::title_pattern(TITLE)};
        if (size.first > 0) {
            find.insert(find.end(), {"windowsize", "--sync", std::to_string(size.first),
                                     std::to_string(size.second), "windowmove", "--sync", "0", "0"});
        }
        EXPECT_EQ(test::xdotool(*display_, find), 0);
        settle(size);
        return run;
    }

    // Waits for the window's inside to be `size` (any, at 0 x 0) and keeps where it is.
    void settle(std::pair<int, int> size = {0, 0}) {
        for (int i = 0; i < 100; ++i) {
            const test::Geometry before = inside_;
            inside_ = test::window_geometry(*display_, TITLE).value_or(test::Geometry{});
            const bool sized = size.first > 0 ? inside_.width == size.first && inside_.height == size.second
                                              : inside_.width > 0 && inside_ == before;
            if (sized) return;
            std::this_thread::sleep_for(50ms);
        }
    }

    // The script's way to the desktop, a second's pause on it to be drawn. The test takes the title
    // away with leave_title, as a person presses a key once the title shows, and again when the
    // first came too early for it.
    std::string to_desktop() const {
        return "waittext Korvanta, V 2.00 30000\ndump " + path("title.txt") +
               "\nwaitgone Korvanta, V 2.00 30000\ndump " + path("desktop-start.txt") + "\nwait 1000\n";
    }
    void leave_title() {
        ASSERT_TRUE(shown("title.txt")) << test::read_file(path("err.txt"));
        EXPECT_TRUE(until_shown(click(12, 40), "desktop-start.txt", 3s));
    }

    bool shown(const std::string& marker, std::chrono::milliseconds limit = 30s) {
        return test::wait_for_file(path(marker), limit);
    }

    // The middle of a text cell, in pixels of the X screen (a 4:3 window: no bars).
    std::vector<std::string> cell(int row, int col) const {
        return {std::to_string(inside_.x + (col * 8 + 4) * inside_.width / MODE_WIDTH),
                std::to_string(inside_.y + (row * 14 + 7) * inside_.height / MODE_HEIGHT)};
    }
    // A click of a tenth of a second, as a hand gives it, on a text cell.
    std::vector<std::string> click(int row, int col) const {
        std::vector<std::string> actions = {"mousemove"};
        for (const std::string& c : cell(row, col)) actions.push_back(c);
        actions.insert(actions.end(), {"mousedown", "1", "sleep", "0.1", "mouseup", "1"});
        return actions;
    }
    int pointer(const std::vector<std::string>& actions) { return test::xdotool(*display_, actions); }

    // Until `marker` shows: `actions` again and again, as a hand tries once more when a screen
    // was not yet ready for it.
    bool until_shown(const std::vector<std::string>& actions, const std::string& marker,
                     std::chrono::milliseconds each = 1s) {
        for (int attempt = 0; attempt < 10; ++attempt) {
            EXPECT_EQ(pointer(actions), 0);
            if (shown(marker, each)) return true;
        }
        return false;
    }

    // Ends the run as `by` says; its status, and how long it took to end.
    int close_run(test::ChildProcess& run, CloseBy by, std::chrono::milliseconds& took) {
        const auto at = std::chrono::steady_clock::now();
        if (by == CloseBy::Button)
            EXPECT_TRUE(test::close_window(*display_, TITLE));
        else
            kill(run.pid(), SIGTERM);
        const int status = run.wait(END_LIMIT + 5s);
        took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - at);
        std::printf("ended %lld ms after %s\n", static_cast<long long>(took.count()), name_of(by));
        return status;
    }

    std::unique_ptr<test::VirtualDisplay> display_;
    std::string dir_;
    test::Geometry inside_;  // the window's inside on the screen
};

}  // namespace window_test
