#include <gtest/gtest.h>

#include <string>

#include "frame/subcommand_entry.h"
#include "host/script/screen_reader.h"
#include "program/main_screen.h"
#include "s612sim/s612_sim.h"
#include "support/temp_folder.h"
#include "support/test_machine.h"

namespace {

using test::MainScreen;

constexpr uint16_t ALT_M = 0x3200, CTRL_F = 0x2106, SHIFT_UP = 0x4838;
constexpr uint16_t UP = 0x4800, DOWN = 0x5000, END = 0x4F00, ENTER = 0x1C0D, ESC = 0x011B, CTRL_A = 0x1E01;

// The main screen, the MIDI pull-down with the channel's mark, and the channel scan, whose text
// has a colour of its own unless the screen has two.
struct Seen {
    std::string main_screen, midi_menu, scan;
};

Seen what_a_run_shows() {
    Seen seen;
    MainScreen s;
    s.then([&seen](pc::Machine& m) { seen.main_screen = host::ScreenReader(m).dump(); });
    s.key(ALT_M).then([&seen](pc::Machine& m) { seen.midi_menu = host::ScreenReader(m).dump(); });
    s.keys({ESC, CTRL_A});
    EXPECT_EQ(s.run([&seen](pc::Machine& m) { seen.scan = host::ScreenReader(m).dump(); }), 0);
    return seen;
}

// What a run leaves in the program's variables is gone at the next run in the same process: two
// colours forced by the CGA mode, the next format, a zoom, another channel's mark, and the window
// closed over an open pull-down, whose saved area lay in the first machine's memory.
TEST(ProgramLoad, EveryRunInAProcessStartsAsTheFirst) {
    const Seen first = what_a_run_shows();
    {
        MainScreen s(test::with_adapter(pc::Adapter::Cga));
        s.keys({CTRL_F, SHIFT_UP, ALT_M, END, UP, UP, UP, UP, ENTER, ALT_M});
        EXPECT_EQ(s.run(), 0);
    }
    const Seen again = what_a_run_shows();
    EXPECT_EQ(again.main_screen, first.main_screen);
    EXPECT_EQ(again.midi_menu, first.midi_menu);
    EXPECT_EQ(again.scan, first.scan);
}

// Check Connection from the MIDI menu with an S612 on channel 1, the screen four seconds later:
// its box waits for a key.
std::string what_a_check_shows() {
    s612sim::S612Sim sim;
    MainScreen s;
    s.t.machine.set_midi_link(&sim);
    s.keys({ALT_M, DOWN, DOWN, ENTER});
    for (int step = 0; step < 40; ++step) s.then([](pc::Machine&) {});
    std::string seen;
    EXPECT_EQ(s.run([&seen](pc::Machine& m) { seen = host::ScreenReader(m).dump(); }), 0);
    s.t.machine.set_midi_link(nullptr);
    return seen;
}

// A subcommand run leaves its own state behind (channel 5, reports on one line that wait for no
// key, the reason of a failed read, the kept vectors); the window run after it in the same process
// starts as the first: its check asks channel 1 and its box stays until a key.
TEST(ProgramLoad, AWindowRunAfterASubcommandRunStartsAsTheFirst) {
    const Seen first = what_a_run_shows();
    const std::string first_check = what_a_check_shows();
    EXPECT_NE(first_check.find(" CONNECTED "), std::string::npos) << first_check;
    {
        test::TempFolder folder;
        test::TestMachine t(test::drive_c(folder));
        subcommand_start(4);
        EXPECT_EQ(subcommand_read("C:\\NONE.612"), 0);
        EXPECT_STRNE(subcommand_reason(), "");
        subcommand_end();
    }
    const std::string again_check = what_a_check_shows();
    const Seen again = what_a_run_shows();
    EXPECT_EQ(again_check, first_check);
    EXPECT_EQ(again.main_screen, first.main_screen);
    EXPECT_EQ(again.midi_menu, first.midi_menu);
    EXPECT_EQ(again.scan, first.scan);
}

}  // namespace
