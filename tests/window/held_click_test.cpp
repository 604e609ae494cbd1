// The real window driven as a person drives it: pointer and buttons through XTEST, held as long as
// a hand holds them. A wait of the program that spins instead of idling shows here as a frozen
// window or a busy process.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/child_process.h"
#include "support/virtual_display.h"

namespace {

using namespace std::chrono_literals;

constexpr int MODE_WIDTH = 640, MODE_HEIGHT = 350;

using test::Geometry;

// CPU time of a process so far, in clock ticks, from /proc/PID/stat (utime + stime).
long cpu_ticks(pid_t pid) {
    std::string stat = test::read_file("/proc/" + std::to_string(pid) + "/stat");
    const size_t end_of_name = stat.rfind(')');
    if (end_of_name == std::string::npos) return -1;
    std::istringstream fields(stat.substr(end_of_name + 2));
    std::string field;
    long utime = 0, stime = 0;
    for (int i = 3; fields >> field; ++i) {
        if (i == 14) utime = std::stol(field);
        if (i == 15) stime = std::stol(field);
    }
    return utime + stime;
}

// A click at a pixel of the screen, and what the screen shows once the program took it.
struct Step {
    const char* name;
    int x, y;
    const char* shown;
};

// The zoom and pan buttons, in an order that brings the view back to where it started.
constexpr Step BUTTONS[] = {
    {"zoom in", 11, 24, "Zoom: 200"},
    {"pan right", 35, 24, "Start: 40 "},
    {"pan left", 35, 45, "Start: 0 "},
    {"zoom out", 11, 45, "Zoom: 100"},
};

// Script lines that dump DIR/NAME.txt once each step's text shows and the program has had half a
// second to finish the step, as a person looks before the next click: a button's command shows its
// text before it has seen its button let go, and a click that came in between would be taken as
// the same button still held.
void write_steps(std::ostream& script, const std::string& dir, const std::vector<Step>& steps) {
    for (const Step& s : steps)
        script << "waittext \"" << s.shown << "\" 20000\nwait 500\ndump " << dir << "/" << s.name << ".txt\n";
}

class WindowInput : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!test::on_path("Xvfb") || !test::on_path("xdotool")) GTEST_SKIP() << "Xvfb or xdotool is missing";
        ASSERT_FALSE(display_.name().empty());
        dir_ = test::make_temp_dir("korvanta-window-input");
    }
    void TearDown() override {
        if (!dir_.empty()) std::filesystem::remove_all(dir_);
    }

    // The pixel of the current mode at the middle of the 4:3 picture the window shows.
    std::pair<int, int> on_screen(const Geometry& g, int x, int y) const {
        int w = g.width, h = g.height;
        int left = 0, top = 0;
        if (w * 3 > h * 4) {
            left = (w - h * 4 / 3) / 2;
            w = h * 4 / 3;
        } else {
            top = (h - w * 3 / 4) / 2;
            h = w * 3 / 4;
        }
        return {g.x + left + (2 * x + 1) * w / (2 * MODE_WIDTH),
                g.y + top + (2 * y + 1) * h / (2 * MODE_HEIGHT)};
    }

    void press(const Geometry& g, int x, int y) {
        const auto [sx, sy] = on_screen(g, x, y);
        EXPECT_EQ(
            test::xdotool(display_, {"mousemove", std::to_string(sx), std::to_string(sy), "mousedown", "1"}),
            0);
    }
    void release() { EXPECT_EQ(test::xdotool(display_, {"mouseup", "1"}), 0); }
    // Press and release in one go, as fast as the X server takes them.
    void quick_click(int screen_x, int screen_y) {
        EXPECT_EQ(test::xdotool(display_, {"mousemove", std::to_string(screen_x), std::to_string(screen_y),
                                           "click", "1"}),
                  0);
    }
    void click(const Geometry& g, int x, int y) {
        press(g, x, y);
        std::this_thread::sleep_for(200ms);
        release();
    }

    test::VirtualDisplay display_;
    std::string dir_;
};

// Each step's dump appears once the screen shows what the click should have made of it.
TEST_F(WindowInput, HeldClicksOnTheTitleAndTheZoomButtonsAreTakenAndTheWaitSleeps) {
    std::vector<Step> steps = {{"the title", 320, 175, "Zoom: 100"}};
    steps.insert(steps.end(), std::begin(BUTTONS), std::end(BUTTONS));
    std::ofstream script(dir_ + "/script.txt");
    script << "waittext \"Korvanta, V 2.00\" 30000\ndump " << dir_ << "/ready.txt\n";
    write_steps(script, dir_, steps);
    script.close();
    test::ChildProcess korvanta({KORVANTA_BINARY, "--script", dir_ + "/script.txt"}, display_.environment(),
                                dir_ + "/out.txt", dir_ + "/err.txt");
    ASSERT_TRUE(test::wait_for_file(dir_ + "/ready.txt", 30s)) << test::read_file(dir_ + "/err.txt");
    const Geometry g = test::window_geometry(display_, "Korvanta").value_or(Geometry{});
    ASSERT_GT(g.width, 0);

    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        const std::string done = dir_ + "/" + s.name + ".txt";
        if (std::string(s.name) == "the title") {
            // The title drops a click that comes before it waits for one, as a quick hand's would.
            for (int attempt = 0; attempt < 20 && !test::wait_for_file(done, 1s); ++attempt)
                click(g, s.x, s.y);
        } else if (std::string(s.name) == "zoom in") {
            // Held for two seconds: the program waits for the release asleep, not spinning.
            press(g, s.x, s.y);
            std::this_thread::sleep_for(200ms);
            const long before = cpu_ticks(korvanta.pid());
            std::this_thread::sleep_for(2s);
            const long used = cpu_ticks(korvanta.pid()) - before;
            release();
            // A spin takes the whole 2 s. Asleep it is about 1 % of a core in a Release build; the
            // bound leaves room for the sanitizers on a machine busy with the rest of the suite.
            EXPECT_LT(used * 1000 / sysconf(_SC_CLK_TCK), 200) << "ms of CPU in 2 s with the button held";
        } else {
            click(g, s.x, s.y);
        }
        EXPECT_TRUE(test::wait_for_file(done, 10s)) << test::read_file(dir_ + "/err.txt");
    }
    EXPECT_EQ(korvanta.wait(30s), 0) << test::read_file(dir_ + "/err.txt");
}

// A click whose press and release reach the window together is taken on each zoom and pan
// button (it was lost most times: the program saw the button up before it looked). In a window
// wider than 4:3, presses in the black bars beside the picture are not on the screen at all.
TEST_F(WindowInput, QuickClicksOnTheZoomAndPanButtonsAreTakenAndPressesInTheBarsAreNot) {
    std::ofstream script(dir_ + "/script.txt");
    script << "waittext \"Korvanta, V 2.00\" 30000\ndump " << dir_ << "/ready.txt\n"
           << "waitgone \"Korvanta, V 2.00\" 30000\ndump " << dir_ << "/desktop.txt\n"
           << "wait 3000\ndump " << dir_ << "/bars.txt\n";
    write_steps(script, dir_, std::vector<Step>(std::begin(BUTTONS), std::end(BUTTONS)));
    script.close();
    test::ChildProcess korvanta({KORVANTA_BINARY, "--script", dir_ + "/script.txt"}, display_.environment(),
                                dir_ + "/out.txt", dir_ + "/err.txt");
    ASSERT_TRUE(test::wait_for_file(dir_ + "/ready.txt", 30s)) << test::read_file(dir_ + "/err.txt");
    EXPECT_EQ(test::xdotool(display_, {"search", "--sync", "--name", test::title_pattern("Korvanta"),
                                       "windowsize", "--sync", "1000", "600"}),
              0);
    Geometry g;
    for (int i = 0; i < 100 && !(g.width == 1000 && g.height == 600); ++i) {
        std::this_thread::sleep_for(50ms);
        g = test::window_geometry(display_, "Korvanta").value_or(Geometry{});
    }
    ASSERT_EQ(g.width, 1000);
    for (int attempt = 0; attempt < 20 && !test::wait_for_file(dir_ + "/desktop.txt", 1s); ++attempt) {
        const auto [x, y] = on_screen(g, 320, 175);
        quick_click(x, y);
    }
    ASSERT_TRUE(test::wait_for_file(dir_ + "/desktop.txt", 1s));
    // The picture is 800 wide in the middle of 1000: a bar of 100 on each side, level with Zoom In.
    const int row = on_screen(g, 11, 24).second;
    for (const int x : {g.x + 20, g.x + g.width - 20}) quick_click(x, row);
    ASSERT_TRUE(test::wait_for_file(dir_ + "/bars.txt", 10s));
    EXPECT_NE(test::read_file(dir_ + "/bars.txt").find("Zoom: 100"), std::string::npos)
        << "a press in a bar zoomed";
    for (const Step& s : BUTTONS) {
        SCOPED_TRACE(s.name);
        const auto [x, y] = on_screen(g, s.x, s.y);
        quick_click(x, y);
        EXPECT_TRUE(test::wait_for_file(dir_ + "/" + s.name + ".txt", 10s))
            << test::read_file(dir_ + "/err.txt");
    }
    EXPECT_EQ(korvanta.wait(30s), 0) << test::read_file(dir_ + "/err.txt");
}

}  // namespace
