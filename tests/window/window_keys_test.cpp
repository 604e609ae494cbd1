// The window's own ways, under a window manager: the size it starts at, fullscreen and back, what
// it remembers, the list of its keys, the screenshot key, and the shell asleep in it.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "host/png.h"
#include "host/script/screen_reader.h"
#include "pc/fonts.h"
#include "pc/machine.h"
#include "support/child_process.h"
#include "support/sound_files.h"
#include "support/virtual_display.h"
#include "window/window_run.h"

namespace {

using namespace window_test;

constexpr int SCREEN_WIDTH = 2048, SCREEN_HEIGHT = 1280;

// The picture in a window whose inside is a whole 4:3 multiple wide, shown with nearest: each
// pixel of the screen read at the middle of where it is drawn.
pc::Frame picture_of(const pc::Frame& window) {
    pc::Frame frame{MODE_WIDTH, MODE_HEIGHT, {}};
    for (int y = 0; y < MODE_HEIGHT; ++y) {
        for (int x = 0; x < MODE_WIDTH; ++x) {
            const int wx = (2 * x + 1) * window.width / (2 * MODE_WIDTH);
            const int wy = (2 * y + 1) * window.height / (2 * MODE_HEIGHT);
            frame.pixels.push_back(window.pixels[static_cast<size_t>(wy) * window.width + wx]);
        }
    }
    return frame;
}

bool reads(const pc::Frame& picture, const std::string& text) {
    pc::Machine machine({});
    const uint8_t* font = machine.fonts().glyphs_8x14();
    return host::ScreenReader(picture, {font, font + 0x80 * 14, 14}).contains(text);
}

// Voluntary context switches of all the process's threads: how often it woke.
long wakes(pid_t pid) {
    long total = 0;
    const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
    std::error_code ec;
    for (const auto& task : std::filesystem::directory_iterator(tasks, ec)) {
        std::istringstream status(test::read_file(task.path().string() + "/status"));
        for (std::string line; std::getline(status, line);) {
            if (line.rfind("voluntary_ctxt_switches:", 0) == 0) total += std::stol(line.substr(24));
        }
    }
    return total;
}

class WindowKeys : public WindowRun {
  protected:
    std::string remembered() const { return test::read_file(display_->config_home() + "/korvanta/window"); }
    void forget() { std::filesystem::remove_all(display_->config_home() + "/korvanta"); }
    // Until the window's title is `title`; what it was last.
    std::string title_until(const std::string& title, std::chrono::milliseconds limit = 10s) {
        std::string now;
        for (auto waited = 0ms; waited < limit; waited += 50ms) {
            now = test::window_title(*display_, TITLE).value_or("");
            if (now == title) break;
            std::this_thread::sleep_for(50ms);
        }
        return now;
    }
};

const std::string AT_TITLE_FOREVER = "waittext Korvanta, V 2.00 30000\nwait 60000\n";

// On a 2048 x 1280 desktop the largest whole multiple of 640 x 480 with room for the frame is
// 1280 x 960. Started fullscreen, Alt-Enter gives that size, centred, wholly on the screen.
TEST_F(WindowKeys, ItStartsAtTheLargestCrispSizeAndLeavesFullscreenForItCentred) {
    auto first = start({}, AT_TITLE_FOREVER, {}, {0, 0});
    EXPECT_EQ(inside_.width, 1280);
    EXPECT_EQ(inside_.height, 960);
    std::chrono::milliseconds took{};
    EXPECT_EQ(close_run(*first, CloseBy::Button, took), 0);
    forget();
    auto full = start({"--fullscreen"}, AT_TITLE_FOREVER, {}, {0, 0});
    settle({SCREEN_WIDTH, SCREEN_HEIGHT});
    EXPECT_EQ(inside_.width, SCREEN_WIDTH);
    EXPECT_EQ(inside_.height, SCREEN_HEIGHT);
    EXPECT_EQ(test::focus_and_key(*display_, TITLE, "alt+Return"), 0);
    settle({1280, 960});
    EXPECT_EQ(inside_.width, 1280);
    EXPECT_EQ(inside_.height, 960);
    EXPECT_NEAR(inside_.x + 640, SCREEN_WIDTH / 2, 16);
    EXPECT_NEAR(inside_.y + 480, SCREEN_HEIGHT / 2, 40);
    EXPECT_GE(inside_.y, 0);
    EXPECT_LE(inside_.y + 960, SCREEN_HEIGHT);
    EXPECT_EQ(close_run(*full, CloseBy::Sigterm, took), 0);
}

// Size, place and scaling come back in the next run from a file of the window's own; an option
// given on the command line wins over it.
TEST_F(WindowKeys, ItRemembersItsSizeAndTheCommandLineWins) {
    auto first = start({"--scale", "nearest"}, AT_TITLE_FOREVER, {}, {1000, 750});
    std::chrono::milliseconds took{};
    EXPECT_EQ(close_run(*first, CloseBy::Button, took), 0);
    const std::string kept = remembered();
    EXPECT_NE(kept.find("width 1000\nheight 750\n"), std::string::npos) << kept;
    EXPECT_NE(kept.find("scale nearest"), std::string::npos) << kept;
    EXPECT_NE(kept.find("fullscreen 0"), std::string::npos) << kept;
    auto second = start({}, AT_TITLE_FOREVER, {}, {0, 0});
    EXPECT_EQ(inside_.width, 1000);
    EXPECT_EQ(inside_.height, 750);
    EXPECT_EQ(close_run(*second, CloseBy::Sigterm, took), 0);
    EXPECT_NE(remembered().find("scale nearest"), std::string::npos) << "kept from the run before";
    auto third = start({"--fullscreen"}, AT_TITLE_FOREVER, {}, {0, 0});
    settle({SCREEN_WIDTH, SCREEN_HEIGHT});
    EXPECT_EQ(inside_.width, SCREEN_WIDTH);
    EXPECT_EQ(close_run(*third, CloseBy::Button, took), 0);
    EXPECT_NE(remembered().find("fullscreen 1"), std::string::npos);
    EXPECT_NE(remembered().find("width 1000\nheight 750\n"), std::string::npos) << "the size out of it";
}

// F1 lists the window's keys over the picture; a key and then a click take the list away, and
// neither F1 nor they reach the program: its screen is the same at the end.
TEST_F(WindowKeys, F1ListsTheWindowsKeysOverThePictureUntilAKeyOrAClick) {
    auto run = start({"--scale", "nearest", "--dump", path("end.txt")},
                     to_desktop() + "dump " + path("desktop.txt") + "\nwait 60000\n");
    leave_title();
    ASSERT_TRUE(shown("desktop.txt")) << test::read_file(path("err.txt"));
    std::this_thread::sleep_for(500ms);
    const std::optional<pc::Frame> before = test::capture_window(*display_, TITLE);
    ASSERT_TRUE(before);
    EXPECT_FALSE(reads(picture_of(*before), "Alt-Enter"));
    // The click ends with the pointer back where it was for the first picture: it is drawn too.
    std::vector<std::string> click_away = click(24, 40);
    click_away.push_back("mousemove");
    for (const std::string& c : cell(12, 40)) click_away.push_back(c);
    for (const std::vector<std::string>& away : {std::vector<std::string>{"key", "x"}, click_away}) {
        EXPECT_EQ(test::focus_and_key(*display_, TITLE, "F1"), 0);
        std::optional<pc::Frame> listed;
        for (int i = 0; i < 50 && !(listed && reads(picture_of(*listed), "Alt-Enter")); ++i) {
            std::this_thread::sleep_for(100ms);
            listed = test::capture_window(*display_, TITLE);
        }
        ASSERT_TRUE(listed);
        const pc::Frame shown = picture_of(*listed);
        EXPECT_TRUE(reads(shown, "Alt-Enter")) << away[0];
        EXPECT_TRUE(reads(shown, "Print Screen"));
        EXPECT_TRUE(reads(shown, "S612SYX"));
        EXPECT_EQ(pointer(away), 0);
        std::optional<pc::Frame> after;
        for (int i = 0; i < 50 && !(after && after->pixels == before->pixels); ++i) {
            std::this_thread::sleep_for(100ms);
            after = test::capture_window(*display_, TITLE);
        }
        EXPECT_TRUE(after && after->pixels == before->pixels) << "the list is gone, the picture as it was";
    }
    std::chrono::milliseconds took{};
    EXPECT_EQ(close_run(*run, CloseBy::Button, took), 0);
    const std::string desktop = test::read_file(path("desktop.txt"));
    EXPECT_EQ(test::read_file(path("end.txt")), desktop) << "the program saw none of it";
}

// Print Screen writes the picture into the folder the program was started in, and the title
// says so for two seconds.
TEST_F(WindowKeys, PrintScreenWritesThePictureHereAndTheTitleSaysSo) {
    const std::filesystem::path was = std::filesystem::current_path();
    std::filesystem::create_directory(path("here"));
    std::filesystem::current_path(path("here"));
    auto run = start({}, to_desktop() + "dump " + path("desktop.txt") + "\nwait 60000\n");
    std::filesystem::current_path(was);
    leave_title();
    ASSERT_TRUE(shown("desktop.txt")) << test::read_file(path("err.txt"));
    EXPECT_EQ(test::focus_and_key(*display_, TITLE, "Print"), 0);
    std::string name;
    for (int i = 0; i < 100 && name.empty(); ++i) {
        std::this_thread::sleep_for(50ms);
        for (const auto& e : std::filesystem::directory_iterator(path("here"))) name = e.path().filename();
    }
    ASSERT_EQ(name.size(), std::string("korvanta-20270102-030405.png").size()) << name;
    EXPECT_EQ(name.rfind("korvanta-", 0), 0u);
    const std::string said = title_until("Korvanta - saved " + name, 5s);
    EXPECT_EQ(said, "Korvanta - saved " + name);
    EXPECT_EQ(title_until("Korvanta", 10s), "Korvanta") << "the notice goes after two seconds";
    const std::optional<pc::Frame> picture = host::read_png(path("here/" + name));
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->width, 640);
    EXPECT_EQ(picture->height, 350);
    EXPECT_TRUE(reads(*picture, "Zoom"));
    std::chrono::milliseconds took{};
    EXPECT_EQ(close_run(*run, CloseBy::Button, took), 0);
}

// In the shell the window sleeps on its terminal and the X connection together: it wakes for the
// timer's ticks, not on a fixed short turn (200 a second before).
TEST_F(WindowKeys, TheShellSleepsUntilItsTerminalOrTheWindowHasSomething) {
    auto run = start(
        {},
        to_desktop() + "key ctrl+d\nwaittext Shelling to DOS\ndump " + path("shell.txt") + "\nwait 60000\n",
        {"COMSPEC=/bin/sh"});
    leave_title();
    ASSERT_TRUE(shown("shell.txt")) << test::read_file(path("err.txt"));
    std::this_thread::sleep_for(1s);
    const long before = wakes(run->pid());
    std::this_thread::sleep_for(3s);
    const double per_second = static_cast<double>(wakes(run->pid()) - before) / 3;
    std::printf("the shell idle: %.1f wakes a second\n", per_second);
    EXPECT_LT(per_second, 100);
    std::chrono::milliseconds took{};
    EXPECT_EQ(close_run(*run, CloseBy::Button, took), 0);
}

// With no sound output F12 says so on the status line for about two seconds, and then the line is
// as it was (the notice stayed until something redrew it); pressed while a command runs (a channel search
// that waits for each channel's answer), it is taken when the command has ended.
TEST_F(WindowKeys, F12WithoutASoundOutputSaysSoForAMomentAndDuringACommandWhenItEnds) {
    const std::string notice = "\"No sound output to listen on\"";
    auto run = start({"--sim-channel", "3", "--sim-delay", "400"},
                     to_desktop() + "dump " + path("desktop.txt") + "\nwaittext " + notice + "\ndump " +
                         path("notice.txt") + "\nwaitgone " + notice + "\ndump " + path("after.txt") +
                         "\nkey ctrl+a\nwait 300\ndump " + path("searching.txt") +
                         "\nwaittext \" CONNECTED AT CH 3 \" 60000\nkey enter\nwaittext " + notice +
                         " 30000\ndump " + path("later.txt") + "\nwait 60000\n",
                     {"SDL_AUDIODRIVER=none-such"});
    leave_title();
    ASSERT_TRUE(shown("desktop.txt")) << test::read_file(path("err.txt"));
    EXPECT_EQ(test::focus_and_key(*display_, TITLE, "F12"), 0);
    ASSERT_TRUE(shown("notice.txt", 10s));
    ASSERT_TRUE(shown("after.txt", 15s)) << "the notice stayed";
    EXPECT_EQ(test::read_file(path("after.txt")), test::read_file(path("desktop.txt")));
    ASSERT_TRUE(shown("searching.txt", 10s));
    EXPECT_EQ(test::focus_and_key(*display_, TITLE, "F12"), 0);
    EXPECT_TRUE(shown("later.txt", 60s)) << "F12 during the search was dropped";
    std::chrono::milliseconds took{};
    EXPECT_EQ(close_run(*run, CloseBy::Button, took), 0);
}

// Ctrl-F12 opens the program's own file selector on every file of the folder: a WAV picked there
// is read as a drop is. The title then names it, and says "playing" while F12 plays it.
TEST_F(WindowKeys, CtrlF12PicksASoundFileAndTheTitleNamesItAndSaysPlaying) {
    std::filesystem::create_directory(path("c"));
    std::vector<int16_t> frames(32256);
    for (size_t i = 0; i < frames.size(); ++i) frames[i] = static_cast<int16_t>((i % 64) * 512 - 16384);
    ASSERT_TRUE(test::write_sound(path("c/TONE.WAV"), {SF_FORMAT_WAV | SF_FORMAT_PCM_16, 32000, 1}, frames));
    auto run = start({"--drive", "C=" + path("c"), "--no-midi-pacing", "-N"},
                     to_desktop() + "dump " + path("desktop.txt") + "\nwaittext TONE.WAV\ndump " +
                         path("listed.txt") + "\nkey enter\nwait 60000\n",
                     {"SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=" + path("played.raw")});
    leave_title();
    ASSERT_TRUE(shown("desktop.txt")) << test::read_file(path("err.txt"));
    EXPECT_EQ(test::focus_and_key(*display_, TITLE, "ctrl+F12"), 0);
    ASSERT_TRUE(shown("listed.txt", 10s)) << "no selector with the WAV in it";
    EXPECT_NE(test::read_file(path("listed.txt")).find("DIRECTORY"), std::string::npos);
    EXPECT_EQ(title_until("Korvanta - TONE.WAV"), "Korvanta - TONE.WAV");
    // What comes after the read (its panel, the send with no card) waits for a key or passes.
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(test::focus_and_key(*display_, TITLE, "Escape"), 0);
        std::this_thread::sleep_for(300ms);
    }
    EXPECT_EQ(test::focus_and_key(*display_, TITLE, "F12"), 0);
    EXPECT_EQ(title_until("Korvanta - TONE.WAV - playing"), "Korvanta - TONE.WAV - playing");
    EXPECT_EQ(title_until("Korvanta - TONE.WAV"), "Korvanta - TONE.WAV") << "played to its end";
    std::chrono::milliseconds took{};
    EXPECT_EQ(close_run(*run, CloseBy::Button, took), 0);
}

}  // namespace
