#include <gtest/gtest.h>

#include <functional>

#include "commands/load_format.h"
#include "menus/shortcut_handlers.h"
#include "pc/cga_memory.h"
#include "pc/lib/memory.h"
#include "program/config_with.h"
#include "program/main_screen.h"
#include "sample/sample_store.h"
#include "sample/waveform_view.h"
#include "screen/display.h"
#include "screen/input.h"
#include "support/test_machine.h"

namespace {

using test::MainScreen;

constexpr uint16_t SHIFT_UP = 0x4838, SHIFT_DOWN = 0x5032, SHIFT_RIGHT = 0x4D36, SHIFT_LEFT = 0x4B34;
constexpr uint16_t PLAIN_UP = 0x4800;
// Inside the format field: row 2, columns 73 to 79.
constexpr int FIELD_X = 73 * 8 + 4, FIELD_Y = 2 * 14 + 7;
constexpr int AWAY_X = 300, AWAY_Y = 150;  // over the waveform, where no handler looks

struct FieldCase {
    const char* what;
    std::function<void(MainScreen&)> steps;
    const char* mask;
    uint16_t double_click_after;  // the flag is cleared by the field only
};
void PrintTo(const FieldCase& c, std::ostream* os) {
    *os << c.what;
}

const FieldCase FIELD_CASES[] = {
    {"a double-click on the field selects the next format",
     [](MainScreen& s) { s.move(FIELD_X, FIELD_Y).double_click(FIELD_X, FIELD_Y).release(); }, "*.SMP", 0},
    {"at its last column too",
     [](MainScreen& s) { s.move(633, FIELD_Y).double_click(633, FIELD_Y).release(); }, "*.SMP", 0},
    {"the held button does not repeat it",
     [](MainScreen& s) {
         s.move(FIELD_X, FIELD_Y)
             .double_click(FIELD_X, FIELD_Y)
             .move(FIELD_X + 8, FIELD_Y)
             .move(FIELD_X, FIELD_Y);
         s.release();
     },
     "*.SMP", 0},
    {"a single click does nothing",
     [](MainScreen& s) { s.move(FIELD_X, FIELD_Y).press(FIELD_X, FIELD_Y).release(); }, "*.612", 0},
    {"left of the field does nothing",
     [](MainScreen& s) { s.move(72 * 8, FIELD_Y).double_click(72 * 8, FIELD_Y).release(); }, "*.612", 1},
    // The flag of a double-click made elsewhere is still set when the pointer arrives: the first
    // pass in the field clears it without effect.
    {"a double-click made elsewhere and carried into the field does nothing",
     [](MainScreen& s) {
         s.double_click(AWAY_X, AWAY_Y).release().move(FIELD_X, FIELD_Y).move(FIELD_X + 8, FIELD_Y);
     },
     "*.612", 0},
};

class FormatField : public testing::TestWithParam<FieldCase> {};

TEST_P(FormatField, OnlyADoubleClickThatBeganInTheFieldSwitchesTheFormatOnce) {
    const FieldCase& c = GetParam();
    MainScreen s;
    c.steps(s);
    s.run([&c](pc::Machine& m) {
        EXPECT_STREQ(current_mask, c.mask) << c.what;
        EXPECT_EQ(test::cells_text(m, 2, 73, 7), std::string(" ") + c.mask + " ") << c.what;
        EXPECT_EQ(mouse_state.double_click, c.double_click_after) << c.what;
    });
}

INSTANTIATE_TEST_SUITE_P(Cases, FormatField, testing::ValuesIn(FIELD_CASES));

TEST(FormatField, WhileThePointerRestsOnItTheShiftArrowsDoNothing) {
    MainScreen s;
    s.move(FIELD_X, FIELD_Y).key(SHIFT_UP).then([](pc::Machine&) { EXPECT_EQ(view_zoom, 100); });
    s.move(AWAY_X, AWAY_Y).key(SHIFT_UP).run([](pc::Machine&) { EXPECT_EQ(view_zoom, 200); });
}

struct PressCase {
    int x, y;
    int32_t zoom, start;
};
void PrintTo(const PressCase& c, std::ostream* os) {
    *os << c.x << "," << c.y;
}

// The buttons' corners count; the band x 47 to 199 and the gaps between them run nothing.
const PressCase PRESS_CASES[] = {
    {11, 24, 200, 0},  {0, 15, 200, 0},  {22, 33, 200, 0},  {11, 45, 50, 0},
    {0, 36, 50, 0},    {22, 54, 50, 0},  {35, 24, 100, 80}, {25, 15, 100, 80},
    {46, 33, 100, 80}, {23, 24, 100, 0}, {24, 24, 100, 0},  {11, 34, 100, 0},
    {11, 35, 100, 0},  {47, 24, 100, 0}, {199, 40, 100, 0}, {23, 34, 100, 0},
};

class ZoomPanButton : public testing::TestWithParam<PressCase> {};

// While the button is held the handler waits for its release: a Shift-Up typed meanwhile waits
// in the keyboard buffer until then, and one press runs a command once however long it is held.
TEST_P(ZoomPanButton, APressRunsItsCommandOnceAndTheReleaseIsWaitedFor) {
    const PressCase& c = GetParam();
    MainScreen s;
    s.press(c.x, c.y).key(SHIFT_UP).then([&c](pc::Machine&) {
        EXPECT_EQ(view_zoom, c.zoom) << c.x << "," << c.y;
        EXPECT_EQ(view_start, c.start) << c.x << "," << c.y;
    });
    s.release().run([&c](pc::Machine&) {
        EXPECT_EQ(view_zoom, c.zoom * 2) << "the key after the release";
        EXPECT_EQ(view_start, c.start);
    });
}

INSTANTIATE_TEST_SUITE_P(Presses, ZoomPanButton, testing::ValuesIn(PRESS_CASES));

class ZoomPanOutsideTheBand : public testing::TestWithParam<int> {};

// Rows 14 and 55 are the frame's outline, outside the band: nothing waits for the release.
TEST_P(ZoomPanOutsideTheBand, APressThereIsNotWaitedFor) {
    MainScreen s;
    s.press(11, GetParam()).key(SHIFT_UP).run([](pc::Machine&) { EXPECT_EQ(view_zoom, 200); });
}

INSTANTIATE_TEST_SUITE_P(Rows, ZoomPanOutsideTheBand, testing::Values(14, 55));

TEST(ZoomPanButtons, PanLeftGoesBackAStep) {
    MainScreen s;
    s.press(35, 24).release().press(35, 24).release().press(35, 45).release();
    s.run([](pc::Machine&) { EXPECT_EQ(view_start, 80); });
}

struct KeyCase {
    uint16_t key;
    int32_t zoom, start;
};
void PrintTo(const KeyCase& c, std::ostream* os) {
    *os << std::hex << c.key;
}

const KeyCase KEY_CASES[] = {
    {SHIFT_UP, 200, 0}, {SHIFT_DOWN, 50, 0}, {SHIFT_RIGHT, 100, 80}, {SHIFT_LEFT, 100, 0}, {PLAIN_UP, 100, 0},
};

class ZoomPanKey : public testing::TestWithParam<KeyCase> {};

// The pointer rests over the Zoom Out button, unpressed; each key runs its own command.
TEST_P(ZoomPanKey, RunsItsOwnCommandWhereverThePointerIs) {
    const KeyCase& c = GetParam();
    MainScreen s;
    s.move(11, 45).key(c.key).run([&c](pc::Machine&) {
        EXPECT_EQ(view_zoom, c.zoom);
        EXPECT_EQ(view_start, c.start);
    });
}

INSTANTIATE_TEST_SUITE_P(Keys, ZoomPanKey, testing::ValuesIn(KEY_CASES));

// In the two-colour mode no buttons are drawn: presses where they would be run nothing, and the
// four keys still work.
TEST(ZoomPanButtons, TheTwoColourModeHasNoneAndOnlyTheKeysWork) {
    MainScreen s{config_with([](auto& c) { c.adapter = pc::Adapter::Cga; })};
    s.then([](pc::Machine& m) {
        const uint8_t* cga = m.cga_memory().data();
        for (int y = 14; y < 48; ++y)
            for (int byte = 0; byte < 6; ++byte)
                EXPECT_EQ(cga[(y % 2) * 0x2000 + (y / 2) * 80 + byte], 0) << "pixel row " << y;
    });
    s.press(11, 24).release().press(35, 24).release();
    s.then([](pc::Machine&) {
        EXPECT_EQ(view_zoom, 100);
        EXPECT_EQ(view_start, 0);
    });
    s.keys({SHIFT_UP, SHIFT_RIGHT, SHIFT_RIGHT, SHIFT_LEFT}).run([](pc::Machine&) {
        EXPECT_EQ(view_zoom, 200);
        EXPECT_EQ(view_start, 40);
    });
}

struct AnswerCase {
    const char* what;
    pc::Adapter adapter;
    MouseSnapshot snapshot;
    uint16_t key;
    int16_t format_field, zoom_pan;  // the two handlers' answers
};

// Each handler on its own, with the mouse itself at rest: the waits for the release end at once.
const AnswerCase ANSWER_CASES[] = {
    {"nothing", pc::Adapter::Vga, {300, 150, 0, 0}, 0, 0, 0},
    {"resting on the field", pc::Adapter::Vga, {FIELD_X, FIELD_Y, 0, 0}, 0, 1, 0},
    {"a press on the field", pc::Adapter::Vga, {FIELD_X, FIELD_Y, 0, 1}, 0, 1, 0},
    {"a Shift-arrow key", pc::Adapter::Vga, {300, 150, 0, 0}, SHIFT_DOWN, 0, 1},
    {"a plain arrow key", pc::Adapter::Vga, {300, 150, 0, 0}, PLAIN_UP, 0, 0},
    {"a press on Pan Left", pc::Adapter::Vga, {35, 45, 0, 1}, 0, 0, 1},
    {"the pointer on Pan Left, no button", pc::Adapter::Vga, {35, 45, 0, 0}, 0, 0, 0},
    {"a press in the band right of the buttons", pc::Adapter::Vga, {120, 40, 0, 1}, 0, 0, 0},
    {"a press in the gap between the buttons", pc::Adapter::Vga, {24, 34, 0, 1}, 0, 0, 0},
    {"a press where Zoom In would be in mode 06h", pc::Adapter::Cga, {11, 24, 0, 1}, 0, 0, 0},
    {"a Shift-arrow key in mode 06h", pc::Adapter::Cga, {11, 24, 0, 1}, SHIFT_UP, 0, 1},
};
void PrintTo(const AnswerCase& c, std::ostream* os) {
    *os << c.what;
}

class ShortcutAnswers : public testing::TestWithParam<AnswerCase> {};

TEST_P(ShortcutAnswers, OneWhenTheHandlerUsedThePassElseZeroAndNeverTwo) {
    const AnswerCase& c = GetParam();
    test::TestMachine t(config_with([&c](auto& config) { config.adapter = c.adapter; }));
    ASSERT_NE(display_init(), 0);
    sample_store = pc::dos_alloc_far(SAMPLE_STORE_BYTES);
    sample_store_clear();
    EXPECT_EQ(format_field_handler(&c.snapshot, c.key), c.format_field) << c.what;
    EXPECT_EQ(zoom_pan_handler(&c.snapshot, c.key), c.zoom_pan) << c.what;
    pc::dos_free_far(sample_store);
    sample_store = nullptr;
}

INSTANTIATE_TEST_SUITE_P(Cases, ShortcutAnswers, testing::ValuesIn(ANSWER_CASES));

}  // namespace
