/*
 * Drives the pull-down menus with scripted keys and judges them by what the commands leave behind:
 * zoom, view start, file mask and MIDI channel. Most tests queue keys on a test::MainScreen, run
 * the program and look at the shared globals in the callback given to run; the quit cases expect
 * the program to end by itself instead. The last test does without the main loop and calls
 * menu_process once per row, so each row starts from the menu state the row before it left.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "commands/load_format.h"
#include "data/menus.h"
#include "frame/program_state.h"
#include "menus/menu_engine.h"
#include "midi/midi_channel.h"
#include "pc/bios_video.h"
#include "pc/lib/memory.h"
#include "pc/mpu401.h"
#include "program/main_screen.h"
#include "sample/sample_store.h"
#include "sample/waveform_view.h"
#include "screen/display.h"

namespace {

// The high byte is the scan code and the low byte the character, as the PC BIOS returns them.
// Ctrl-F (0x2106) and Alt-F (0x2100) share scan code 0x21 and differ only in the low byte.
constexpr uint16_t ALT_F = 0x2100, ALT_E = 0x1200, ALT_M = 0x3200;
constexpr uint16_t UP = 0x4800, DOWN = 0x5000, LEFT = 0x4B00, RIGHT = 0x4D00;
constexpr uint16_t HOME = 0x4700, END = 0x4F00, PAGE_UP = 0x4900, PAGE_DOWN = 0x5100;
constexpr uint16_t ENTER = 0x1C0D, ESC = 0x011B;
constexpr uint16_t CTRL_F = 0x2106, CTRL_Q = 0x1011;
constexpr uint16_t SHIFT_UP = 0x4838, LETTER_A = 0x1E61;

// What the items of the three menus leave behind, so that a test sees which one ran.
struct Outcome {
    int32_t zoom, start;
    const char* mask;
    uint8_t channel;
};
// These are also the values before any command, so a match shows only that no command changed
// them.
constexpr Outcome NOTHING_RAN = {100, 0, "*.612", 0};

using test::pull_down_shown;

// Also demands a closed menu, both in the state and on the screen, so every key list has to end
// with the menus shut.
void expect_outcome(pc::Machine& m, const Outcome& o, const std::string& what) {
    EXPECT_EQ(view_zoom, o.zoom) << what;
    EXPECT_EQ(view_start, o.start) << what;
    EXPECT_STREQ(current_mask, o.mask) << what;
    EXPECT_EQ(midi_channel, o.channel) << what;
    EXPECT_EQ(menu_state.menu_open, 0) << what;
    EXPECT_FALSE(pull_down_shown(m)) << what;
}

struct KeysCase {
    const char* what;
    std::vector<uint16_t> keys;
    Outcome outcome;
};
void PrintTo(const KeysCase& c, std::ostream* os) {
    *os << c.what;
}

// The keys are chosen so that a wrong move shows. After End, two Downs and an Up, the item before
// the last runs and start becomes 80; had Down wrapped, the same keys would end on the first item
// and zoom to 200. In the MIDI menu End reaches channel byte 8, so four Ups before Enter give 4.
const KeysCase KEYS_CASES[] = {
    {"Down from nothing selects the first item", {ALT_E, DOWN, ENTER}, {200, 0, "*.612", 0}},
    {"Up with nothing selected does nothing", {ALT_E, UP, ENTER}, NOTHING_RAN},
    {"Up stops at the first item", {ALT_E, DOWN, UP, UP, ENTER}, {200, 0, "*.612", 0}},
    {"Down stops at the last item", {ALT_E, END, DOWN, DOWN, UP, ENTER}, {100, 80, "*.612", 0}},
    {"PgDn goes to the last item", {ALT_E, HOME, PAGE_DOWN, UP, ENTER}, {100, 80, "*.612", 0}},
    {"PgUp goes to the first item", {ALT_E, END, PAGE_UP, ENTER}, {200, 0, "*.612", 0}},
    {"Left on Files does nothing", {ALT_F, LEFT, DOWN, DOWN, ENTER}, {100, 0, "*.SMP", 0}},
    {"Right on MIDI does nothing", {ALT_M, RIGHT, END, ENTER}, {100, 0, "*.612", 8}},
    {"Right opens the next menu with nothing selected",
     {ALT_F, DOWN, RIGHT, DOWN, ENTER},
     {200, 0, "*.612", 0}},
    {"Left opens the menu before", {ALT_M, LEFT, DOWN, DOWN, ENTER}, {50, 0, "*.612", 0}},
    // Alt-E over Files with an item highlighted opens Edit with none; Enter then just closes.
    {"Alt switches menus and drops the item", {ALT_F, DOWN, DOWN, ALT_E, ENTER}, NOTHING_RAN},
    {"The Alt key of the open menu changes nothing", {ALT_E, DOWN, ALT_E, ENTER}, {200, 0, "*.612", 0}},
    {"Esc closes without running", {ALT_E, DOWN, ESC, ENTER}, NOTHING_RAN},
    // Shift-Up would zoom if it reached the handlers after the menus.
    {"Other keys are swallowed while open", {ALT_E, SHIFT_UP, LETTER_A, ESC}, NOTHING_RAN},
    {"A hot key runs its item from an open menu", {ALT_M, DOWN, CTRL_F}, {100, 0, "*.SMP", 0}},
    {"A hot key runs its item with no menu open", {CTRL_F}, {100, 0, "*.SMP", 0}},
    {"A channel item runs", {ALT_M, END, UP, UP, UP, UP, ENTER}, {100, 0, "*.612", 4}},
};

// Every case in a process of its own: the program's state starts fresh.
class MenuKeys : public testing::TestWithParam<KeysCase> {};

TEST_P(MenuKeys, MoveThroughTheMenusWithoutWrappingAndRunTheChosenItem) {
    const KeysCase& c = GetParam();
    test::MainScreen s;
    s.keys(c.keys);
    EXPECT_EQ(s.run([&c](pc::Machine& m) { expect_outcome(m, c.outcome, c.what); }), 0);
    // If the program ended early, the callback above would not run and its checks would be skipped
    // silently; used-up input rules that out.
    EXPECT_TRUE(s.t.input.done()) << c.what;
}

INSTANTIATE_TEST_SUITE_P(Cases, MenuKeys, testing::ValuesIn(KEYS_CASES));

const std::vector<uint16_t> QUIT_CASES[] = {
    {CTRL_Q}, {ALT_F, DOWN, CTRL_Q}, {ALT_M, END, CTRL_Q}, {ALT_F, END, ENTER},  // Files > Quit Program
};

class MenuQuit : public testing::TestWithParam<std::vector<uint16_t>> {};

TEST_P(MenuQuit, EndsTheProgramAtOnceFromAnyMenuOrNone) {
    test::MainScreen s;
    s.keys(GetParam());
    EXPECT_EQ(s.run_to_quit(), 0);
    // Mode 03h is 80-column colour text, so the graphics screen has been left by the time the
    // program ends.
    EXPECT_EQ(s.t.machine.bios_video().mode(), 0x03);
}

INSTANTIATE_TEST_SUITE_P(Cases, MenuQuit, testing::ValuesIn(QUIT_CASES));

// Ctrl-R is Reset MPU's hot key, with no menu open or from any open one: the card put in UART mode
// behind the program's back is back in its default mode. Its neighbours on the keyboard are not.
TEST(MenuHotKeys, CtrlRResetsTheCardAndNoOtherKeyDoes) {
    // 0x1312 and 0x1372 share R's scan code 0x13, so the plain R row proves that the character
    // byte counts too.
    const struct {
        const char* what;
        std::vector<uint16_t> keys;
        bool reset;
    } cases[] = {
        {"Ctrl-R", {0x1312}, true},  {"Ctrl-R from the open Files menu", {ALT_F, 0x1312}, true},
        {"Ctrl-E", {0x1205}, false}, {"Ctrl-T", {0x1414}, false},
        {"R", {0x1372}, false},
    };
    for (const auto& c : cases) {
        test::MainScreen s;
        s.then([](pc::Machine& m) { m.ports().out(0x331, 0x3F); });
        // Without this check a card that never entered UART mode would pass the reset rows.
        s.then([&c](pc::Machine& m) { EXPECT_TRUE(m.mpu401()->uart_mode()) << c.what; });
        s.keys(c.keys);
        EXPECT_EQ(s.run([&c](pc::Machine& m) { EXPECT_EQ(m.mpu401()->uart_mode(), !c.reset) << c.what; }), 0);
    }
}

// One step of the engine at a time: what each pass answers.
struct PassCase {
    const char* what;
    uint16_t key;
    uint16_t buttons;
    uint16_t col, row;
    // A 0 can mean that the menus had no use for the pass, or that the command they ran answered
    // 0, as Zoom In does.
    int16_t answer;
};

TEST(MenuProcess, AnswersOneForEveryPassWhileOpenAndTheCommandsAnswerAfterIt) {
    test::TestMachine t;
    ASSERT_NE(display_init(), 0);
    sample_store = pc::dos_alloc_far(SAMPLE_STORE_BYTES);
    sample_store_clear();
    const PassCase passes[] = {
        {"nothing happens", 0, 0, 40, 10, 0},
        {"a press below the bar", 0, 1, 12, 5, 0},
        {"a press on the maker's text", 0, 1, 70, 0, 0},
        {"a key for the later handlers", SHIFT_UP, 0, 0, 0, 0},
        {"Alt-E opens Edit", ALT_E, 0, 0, 0, 1},
        {"a pass with no input while open", 0, 0, 40, 10, 1},
        {"a swallowed key", LETTER_A, 0, 0, 0, 1},
        {"Enter with nothing selected closes", ENTER, 0, 0, 0, 1},
        {"closed again", 0, 0, 0, 0, 0},
        {"Alt-E", ALT_E, 0, 0, 0, 1},
        {"Down", DOWN, 0, 0, 0, 1},
        {"Enter runs Zoom In, which answers 0", ENTER, 0, 0, 0, 0},
        {"a hot key answers its command's answer", CTRL_Q, 0, 0, 0, 2},
    };
    for (const PassCase& p : passes) {
        const CellSnapshot cell{p.col, p.row, 0, p.buttons};
        EXPECT_EQ(menu_process(&main_menu_bar, &cell, p.key), p.answer) << p.what;
    }
    // One doubling from 100: Zoom In ran in a single pass.
    EXPECT_EQ(view_zoom, 200);
}

}  // namespace
