// The real window on a virtual X server, driven as a person drives it: pointer and keys through
// XTEST, the close button's message as a window manager sends it, signals, and pictures read back
// from the X server.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "host/png.h"
#include "support/child_process.h"
#include "support/virtual_display.h"
#include "window/window_run.h"

namespace {

using namespace window_test;

// For a headless run, where the script's key comes when the title waits for it.
constexpr const char* AT_DESKTOP =
    "waittext Korvanta, V 2.00 30000\n"
    "key enter\n"
    "waitgone Korvanta, V 2.00 30000\n";

TEST_F(WindowRun, AClickDismissesTheTitleAndAltEnterNeverReachesTheProgram) {
    auto run = start({},
                     "waittext Korvanta, V 2.00 30000\n"
                     "dump " +
                         path("title.txt") +
                         "\n"
                         "wait 1500\n"
                         "dump " +
                         path("still.txt") +
                         "\n"
                         "waitgone Korvanta, V 2.00 30000\n"
                         "dump " +
                         path("gone.txt") + "\n");
    ASSERT_TRUE(shown("title.txt")) << test::read_file(path("err.txt"));
    // Any key removes the title: Alt-Enter is the host's, so the title stays.
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(pointer({"key", "alt+Return"}), 0);
    ASSERT_TRUE(shown("still.txt"));
    EXPECT_NE(test::read_file(path("still.txt")).find("Korvanta, V 2.00"), std::string::npos);
    EXPECT_TRUE(until_shown(click(12, 40), "gone.txt"));
    EXPECT_EQ(run->wait(30s), 0) << test::read_file(path("err.txt"));
}

// What a window manager is told: the keyboard icon and no size below 640 x 480, also after a round
// through fullscreen (which keeps no smallest size) with Alt-Enter.
TEST_F(WindowRun, TheWindowCarriesAnIconAndASmallestSize) {
    auto run = start({"--fullscreen"},
                     "waittext Korvanta, V 2.00 30000\ndump " + path("there.txt") + "\nwait 60000\n");
    ASSERT_TRUE(shown("there.txt")) << test::read_file(path("err.txt"));
    EXPECT_EQ(pointer({"key", "alt+Return"}), 0);
    // The smallest size is given at the program's next look at its events.
    std::optional<test::WindowHints> hints;
    for (int i = 0; i < 50 && (!hints || hints->min_width == 0); ++i) {
        std::this_thread::sleep_for(100ms);
        hints = test::window_hints(*display_, TITLE);
    }
    ASSERT_TRUE(hints);
    EXPECT_EQ(hints->min_width, 640);
    EXPECT_EQ(hints->min_height, 480);
    EXPECT_TRUE(hints->icon);
}

// Pressed on MIDI in the bar, dragged down to Check Connection and let go there: the item runs.
TEST_F(WindowRun, AMenuDragChoosesTheItemWhereTheButtonIsLetGo) {
    auto run = start({}, to_desktop() + "dump " + path("desktop.txt") +
                             "\n"
                             "waittext \" CONNECTED \" 30000\n"
                             "dump " +
                             path("connected.txt") + "\nkey enter\nwaitgone \" CONNECTED \"\n");
    leave_title();
    ASSERT_TRUE(shown("desktop.txt")) << test::read_file(path("err.txt"));
    std::vector<std::string> drag = {"mousemove"};
    for (const std::string& c : cell(0, 18)) drag.push_back(c);
    drag.insert(drag.end(), {"mousedown", "1", "sleep", "0.3", "mousemove"});
    for (const std::string& c : cell(2, 22)) drag.push_back(c);
    drag.insert(drag.end(), {"sleep", "0.1", "mousemove"});
    for (const std::string& c : cell(3, 22)) drag.push_back(c);
    drag.insert(drag.end(), {"sleep", "0.3", "mouseup", "1"});
    std::this_thread::sleep_for(500ms);
    EXPECT_EQ(pointer(drag), 0);
    ASSERT_TRUE(shown("connected.txt"));
    EXPECT_EQ(test::read_file(path("connected.txt")).find("CONNECTED AT CH"), std::string::npos)
        << "the item above was chosen";
    EXPECT_EQ(run->wait(30s), 0) << test::read_file(path("err.txt"));
}

// The built-in S612 answers each block of a fetch 300 ms late, some 40 s in all; a close a second
// into it ends the run at once through the program's Quit, and the name asked for gets no file.
TEST_F(WindowRun, TheCloseButtonAndSigtermEndAFetchAtOnce) {
    for (const CloseBy by : {CloseBy::Button, CloseBy::Sigterm}) {
        std::filesystem::remove_all(path("c"));
        std::filesystem::create_directory(path("c"));
        std::filesystem::remove(path("fetching.txt"));
        auto run = start({"--drive", "C=" + path("c"), "--no-midi-pacing", "--sim-delay", "300"},
                         to_desktop() +
                             "key ctrl+s\n"
                             "waittext Enter Filename for Storage:\n"
                             "type C:\\FETCHED.612\n"
                             "key enter\n"
                             "waittext MIDI DATA TRANSFER IN PROGRESS\n"
                             "dump " +
                             path("fetching.txt") + "\nwait 60000\n");
        leave_title();
        ASSERT_TRUE(shown("fetching.txt")) << test::read_file(path("err.txt"));
        std::this_thread::sleep_for(1s);
        std::chrono::milliseconds took{};
        EXPECT_EQ(close_run(*run, by, took), 0) << name_of(by) << test::read_file(path("err.txt"));
        EXPECT_LT(took, END_LIMIT) << name_of(by);
        EXPECT_TRUE(std::filesystem::is_empty(path("c"))) << name_of(by);
    }
}

// The close button wherever the program waits, and SIGTERM at the title and in a menu: the run
// ends at once, status 0, through the Quit.
TEST_F(WindowRun, TheCloseButtonEndsTheRunWhereverTheProgramWaits) {
    struct Place {
        const char* name;
        std::string steps;  // from the desktop to the place, the last a waittext; empty: the title
        bool sigterm_too;
    };
    const Place places[] = {
        {"the title", "", true},
        {"a menu", "key alt+f\nwaittext Quit Program\n", true},
        {"a message box", "key ctrl+a\nwaittext \" CONNECTED AT CH 1 \" 30000\n", false},
        {"the file selector", "key ctrl+l\nwaittext DIRECTORY\n", false},
        {"the name prompt", "key ctrl+s\nwaittext Enter Filename for Storage:\n", false},
        {"the shell", "key ctrl+d\nwaittext Shelling to DOS\n", false},
    };
    for (const Place& place : places) {
        for (const CloseBy by : {CloseBy::Button, CloseBy::Sigterm}) {
            if (by == CloseBy::Sigterm && !place.sigterm_too) continue;
            std::filesystem::remove(path("there.txt"));
            const std::string way =
                place.steps.empty() ? "waittext Korvanta, V 2.00 30000\n" : to_desktop() + place.steps;
            auto run = start({}, way + "dump " + path("there.txt") + "\nwait 60000\n", {"COMSPEC=/bin/sh"});
            if (!place.steps.empty()) leave_title();
            ASSERT_TRUE(shown("there.txt")) << place.name << test::read_file(path("err.txt"));
            std::this_thread::sleep_for(300ms);
            std::chrono::milliseconds took{};
            std::printf("%s: ", place.name);
            EXPECT_EQ(close_run(*run, by, took), 0) << place.name << test::read_file(path("err.txt"));
            EXPECT_LT(took, END_LIMIT) << place.name;
        }
    }
}

// A sample the test makes: its header without the bytes a send clears, and any packed store.
std::string sample_file() {
    std::string file(48448, '\0');
    const std::set<size_t> cleared = {7, 8, 9, 15, 28, 29, 30, 31};
    for (size_t i = 0; i < 32; ++i) file[i] = static_cast<char>(cleared.count(i) ? 0 : 0x11 + i);
    for (size_t i = 64; i < file.size(); ++i) file[i] = static_cast<char>(i * 13 + i / 512);
    return file;
}

class WindowSend : public WindowRun, public ::testing::WithParamInterface<CloseBy> {};

// Ended 5 s into a paced send to the stand-alone S612, the window closes at once; the S612 was
// left out of the dump, so the next run's send goes through and a fetch brings the sample back.
TEST_P(WindowSend, ClosingFiveSecondsIntoASendEndsAtOnceAndTheNextSendWorks) {
    const std::string sample = sample_file();
    std::filesystem::create_directory(path("c"));
    std::ofstream(path("c/SENT.612"), std::ios::binary) << sample;
    test::ChildProcess sim({S612SIM_BINARY, "--pty", "--sim-pacing", "off"}, {}, path("sim.txt"),
                           path("sim-err.txt"));
    std::string line;
    for (int i = 0; i < 500 && line.find('\n') == std::string::npos; ++i) {
        std::this_thread::sleep_for(10ms);
        line = test::read_file(path("sim.txt"));
    }
    line = line.substr(0, line.find('\n'));
    ASSERT_FALSE(line.empty()) << test::read_file(path("sim-err.txt"));
    // Held open, the line outlives the first run, as a cable stays plugged in between two.
    const int held = open(line.c_str(), O_RDWR | O_NOCTTY);
    ASSERT_GE(held, 0);
    const std::string send = "key ctrl+l\nwaittext SENT.612\nkey enter\n";
    {
        auto run = start({"--midi", "device:" + line, "--drive", "C=" + path("c")},
                         to_desktop() + send + "waittext MIDI DATA TRANSFER IN PROGRESS\ndump " +
                             path("sending.txt") + "\nwait 60000\n");
        leave_title();
        ASSERT_TRUE(shown("sending.txt")) << test::read_file(path("err.txt"));
        std::this_thread::sleep_for(5s);
        std::chrono::milliseconds took{};
        EXPECT_EQ(close_run(*run, GetParam(), took), 0) << test::read_file(path("err.txt"));
        EXPECT_LT(took, END_LIMIT);
    }
    std::ofstream(path("again.txt")) << std::string(AT_DESKTOP) + send +
                                            "waittext MIDI DATA TRANSFER IN PROGRESS\n"
                                            "waitgone MIDI DATA TRANSFER IN PROGRESS 30000\n"
                                            "key ctrl+s\n"
                                            "waittext Enter Filename for Storage:\n"
                                            "type C:\\BACK.612\n"
                                            "key enter\n"
                                            "waittext MIDI DATA TRANSFER IN PROGRESS\n"
                                            "waitgone MIDI DATA TRANSFER IN PROGRESS 30000\n"
                                            "key ctrl+a\n"
                                            "waittext \" CONNECTED AT CH 1 \"\n";
    test::ChildProcess again({KORVANTA_BINARY, "--headless", "--no-midi-pacing", "--midi", "device:" + line,
                              "--drive", "C=" + path("c"), "--script", path("again.txt")},
                             {}, path("again-out.txt"), path("again-err.txt"));
    EXPECT_EQ(again.wait(60s), 0) << test::read_file(path("again-err.txt"));
    EXPECT_TRUE(test::read_file(path("c/BACK.612")) == sample);
    close(held);
}

std::string close_name(const ::testing::TestParamInfo<CloseBy>& by) {
    return by.param == CloseBy::Button ? "Button" : "Sigterm";
}

INSTANTIATE_TEST_SUITE_P(Closes, WindowSend, ::testing::Values(CloseBy::Sigterm, CloseBy::Button),
                         close_name);

struct Scale {
    const char* name;
    int width, height;       // of the window
    bool blends_columns;     // a column shows colours the program never drew
    int most_blended_rows;   // rows with such colours; -1: no bound
    bool lone_blended_rows;  // no two such rows touch: one at most where two source rows meet
};

void PrintTo(const Scale& scale, std::ostream* out) {
    *out << scale.name << " " << scale.width << "x" << scale.height;
}

class WindowScale : public WindowRun, public ::testing::WithParamInterface<Scale> {};

// The desktop as the X server shows it, against the colours of the program's own picture: nearest
// shows only those; sharp repeats every column exactly where the window is a whole multiple wide
// and blends at most one screen row where two source rows meet; linear blends columns too, which
// shows the checks can see it. The bars of a window wider than 4:3 are left out.
TEST_P(WindowScale, TheWindowShowsThePicturesColoursAsTheScalingPromises) {
    const Scale scale = GetParam();
    auto run = start({"--scale", scale.name},
                     to_desktop() + "wait 500\nscreenshot " + path("own.png") + "\ndump " +
                         path("desktop.txt") + "\nwait 60000\n",
                     {}, {scale.width, scale.height});
    leave_title();
    ASSERT_TRUE(shown("desktop.txt")) << test::read_file(path("err.txt"));
    std::this_thread::sleep_for(500ms);
    const std::optional<pc::Frame> window = test::capture_window(*display_, TITLE);
    const std::optional<pc::Frame> own = host::read_png(path("own.png"));
    ASSERT_TRUE(window && own);
    ASSERT_EQ(window->width, scale.width);
    ASSERT_EQ(window->height, scale.height);
    const std::set<uint32_t> drawn(own->pixels.begin(), own->pixels.end());
    EXPECT_LE(drawn.size(), 16u);
    const int picture_width = std::min(scale.width, scale.height * 4 / 3);
    const int left = (scale.width - picture_width) / 2;
    const int factor = picture_width % MODE_WIDTH == 0 ? picture_width / MODE_WIDTH : 0;
    // A row is blended where a pixel shows a colour never drawn though its neighbourhood in the
    // source is one colour across: no smoothing of columns can have made it.
    const auto source = [&](int x, int y) {
        return own->pixels[static_cast<size_t>(std::clamp(y, 0, MODE_HEIGHT - 1)) * MODE_WIDTH +
                           std::clamp(x, 0, MODE_WIDTH - 1)];
    };
    const auto flat_across = [&](int x, int y) {
        const int sx = (2 * (x - left) + 1) * MODE_WIDTH / (2 * picture_width);
        const int sy = (2 * y + 1) * MODE_HEIGHT / (2 * scale.height);
        for (int r = sy - 2; r <= sy + 2; ++r)
            for (int c = sx - 2; c <= sx + 2; ++c)
                if (source(c, r) != source(sx, r)) return false;
        return true;
    };
    int blended_rows = 0, touching = 0;
    bool columns_repeated = true, last_blended = false;
    for (int y = 0; y < window->height; ++y) {
        const uint32_t* row = &window->pixels[static_cast<size_t>(y) * scale.width + left];
        bool blended = false;
        for (int x = 0; x < picture_width; ++x) {
            blended = blended || (!drawn.count(row[x]) && flat_across(x + left, y));
            if (factor > 0) columns_repeated = columns_repeated && (x % factor == 0 || row[x] == row[x - 1]);
        }
        blended_rows += blended;
        touching += blended && last_blended;
        last_blended = blended;
    }
    if (factor > 0) {
        EXPECT_EQ(!columns_repeated, scale.blends_columns);
    }
    if (scale.most_blended_rows >= 0) {
        EXPECT_LE(blended_rows, scale.most_blended_rows);
    }
    if (scale.lone_blended_rows) {
        EXPECT_EQ(touching, 0);
    }
    std::printf("%s at %dx%d: %d of %d rows show blended colours, %d of them next to another\n", scale.name,
                scale.width, scale.height, blended_rows, scale.height, touching);
    EXPECT_EQ(run->wait(0ms), -1);
}

// 349 places where two of the 350 source rows meet.
INSTANTIATE_TEST_SUITE_P(Scalings, WindowScale,
                         ::testing::Values(Scale{"nearest", 1280, 960, false, 0, true},
                                           Scale{"sharp", 960, 720, true, 349, true},
                                           Scale{"sharp", 1280, 960, false, 349, true},
                                           Scale{"sharp", 1920, 1080, true, 349, true},
                                           Scale{"linear", 1280, 960, true, -1, false}),
                         [](const ::testing::TestParamInfo<Scale>& scale) {
                             return std::string(scale.param.name) + "_" + std::to_string(scale.param.width) +
                                    "x" + std::to_string(scale.param.height);
                         });

}  // namespace
