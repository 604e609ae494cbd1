/*
 * Drives the one-line text field with queued keys and checks its result, the buffer, the cursor
 * and the colours of the cells on screen. A table holds the cases, and one test runs them on a VGA
 * and on a two-colour CGA. Each run queues its keys first, then sets up the display and places the
 * cursor where the field begins, since line_edit starts there and returns only after a closing
 * key. The last test takes the inversion that marks the edit position by itself.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "frame/program_state.h"
#include "host/script/screen_reader.h"
#include "pc/bios_keyboard.h"
#include "screen/display.h"
#include "screen/input.h"
#include "screen/line_edit.h"
#include "support/test_machine.h"

namespace {

constexpr int ROW = 10, COL = 20;
constexpr uint8_t ATTR = 0x1F;  // white on blue; white on black in the two-colour mode

struct EditCase {
    const char* name;
    const char* initial;
    std::vector<KeyCode> keys;  // characters are typed as their code alone
    // 1 only for Enter on a text that is not empty; Enter on an empty field, Esc and Ctrl-C give
    // 0, yet what was typed stays in the buffer.
    int result;
    const char* text;
    // Cell within the field, from 0 to width - 1: on a full field it stays on the last cell
    // instead of moving past it.
    int pos;
    uint16_t width = 5;
};

// Editing starts behind the initial text, or on the last cell if the field is full, and in
// overwrite mode. "insert in the text" starts at 3, two Lefts lead to 1, and x goes in there:
// "axbc", position 2. Backspace on the last cell depends on what is under it: the e of "abcde" is
// removed itself and the position stays 4, while on the space of "abcd " the d before it goes and
// the position becomes 3.
const EditCase CASES[] = {
    {"Enter on an empty field", "", {KEY_ENTER}, 0, "", 0},
    {"one character", "", {'a', KEY_ENTER}, 1, "a", 1},
    {"Esc after typing", "", {'a', 'b', KEY_ESC}, 0, "ab", 2},
    {"Ctrl-C", "abc", {KEY_CTRL_C}, 0, "abc", 3},
    {"a full text starts on the last cell", "abcde", {KEY_ENTER}, 1, "abcde", 4},
    {"typing past the end replaces the last cell",
     "",
     {'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', KEY_ENTER},
     1,
     "abcdh",
     4},
    {"overwrite from the first cell", "abc", {KEY_HOME, 'x', KEY_ENTER}, 1, "xbc", 1},
    {"insert in the text", "abc", {KEY_LEFT, KEY_LEFT, KEY_INSERT, 'x', KEY_ENTER}, 1, "axbc", 2},
    {"insert at the end", "abcd", {KEY_INSERT, 'x', KEY_ENTER}, 1, "abcdx", 4},
    {"insert into a full field does nothing", "abcde", {KEY_HOME, KEY_INSERT, 'x', KEY_ENTER}, 1, "abcde", 0},
    {"insert pushes a space in the last cell out",
     "abcd ",
     {KEY_HOME, KEY_INSERT, 'x', KEY_ENTER},
     1,
     "xabcd",
     1},
    {"Insert twice is overwrite again",
     "abc",
     {KEY_HOME, KEY_INSERT, KEY_INSERT, 'x', KEY_ENTER},
     1,
     "xbc",
     1},
    {"Backspace at the first cell", "abc", {KEY_HOME, KEY_BACKSPACE, KEY_ENTER}, 1, "abc", 0},
    {"Backspace in the text", "abc", {KEY_LEFT, KEY_BACKSPACE, KEY_ENTER}, 1, "ac", 1},
    {"Backspace on the last cell of a full field removes it in place",
     "abcde",
     {KEY_BACKSPACE, KEY_ENTER},
     1,
     "abcd",
     4},
    {"Backspace on a space in the last cell takes the one before",
     "abcd ",
     {KEY_BACKSPACE, KEY_ENTER},
     1,
     "abc ",
     3},
    {"Delete at the end of the text", "abc", {KEY_DELETE, KEY_ENTER}, 1, "abc", 3},
    {"Delete in the text", "abc", {KEY_HOME, KEY_DELETE, KEY_ENTER}, 1, "bc", 0},
    {"Ctrl-Home empties the field", "abc", {KEY_LEFT, KEY_CTRL_HOME, KEY_ENTER}, 0, "", 0},
    {"typing after Ctrl-Home", "abc", {KEY_CTRL_HOME, 'x', KEY_ENTER}, 1, "x", 1},
    {"Right over the text", "abc", {KEY_HOME, KEY_RIGHT, KEY_RIGHT, KEY_ENTER}, 1, "abc", 2},
    {"Right at the end of the text", "ab", {KEY_RIGHT, KEY_ENTER}, 1, "ab", 2},
    {"Right on the last cell", "abcde", {KEY_RIGHT, KEY_ENTER}, 1, "abcde", 4},
    {"Left at the first cell", "ab", {KEY_HOME, KEY_LEFT, KEY_ENTER}, 1, "ab", 0},
    {"End", "abc", {KEY_HOME, KEY_END, KEY_ENTER}, 1, "abc", 3},
    {"End of a full field is the last cell", "abcde", {KEY_HOME, KEY_END, KEY_ENTER}, 1, "abcde", 4},
    {"codes from 80h, control characters and other keys are ignored",
     "ab",
     {0x0080, 0x00E1, 0x0F09, 0x1E01, 0x1C0A, 0x3B00, 0x007F, KEY_ENTER},
     1,
     "ab",
     2},
    {"a one-cell field", "", {'a', 'b', KEY_BACKSPACE, KEY_ENTER}, 1, "b", 0, 1},
};

using test::with_adapter;

TEST(LineEdit, KeysGiveTheResultTextAndEditPositionWithExactlyThatCellInverted) {
    for (pc::Adapter adapter : {pc::Adapter::Vga, pc::Adapter::Cga}) {
        for (const EditCase& c : CASES) {
            test::TestMachine t{with_adapter(adapter)};
            for (size_t i = 0; i < c.keys.size(); ++i)
                t.input.at_ms(10 * (i + 1), [key = c.keys[i]](pc::Machine& m) { m.keyboard().press(key); });
            // The screen mode read next is valid only after this call.
            ASSERT_NE(display_init(), 0);
            const bool cga = program_state.screen.mode == MODE_CGA;
            // Inversion flips all four background bits: 1 becomes 14 and 0 becomes 15.
            const int plain_bg = cga ? 0 : 1, inverted_bg = cga ? 15 : 14;
            const host::ScreenReader reader(t.machine);
            // Taken before the edit, to show afterwards that the cells on both sides of the field
            // were not drawn over.
            const host::Cell left = reader.cell(ROW, COL - 1), right = reader.cell(ROW, COL + c.width);

            char buffer[8];
            // The filler exposes what line_edit writes: a field of width 5 owns indexes 0 to 5
            // with its terminator, all of them zero behind the text, and index 6 must still be z.
            std::memset(buffer, 'z', sizeof buffer);
            std::memcpy(buffer, c.initial, std::strlen(c.initial) + 1);
            cursor_set(ROW, COL);
            EXPECT_EQ(line_edit(buffer, c.width, ATTR), c.result) << c.name;

            EXPECT_STREQ(buffer, c.text) << c.name;
            for (int k = static_cast<int>(std::strlen(c.text)); k <= c.width; ++k)
                EXPECT_EQ(buffer[k], 0) << c.name;
            EXPECT_EQ(buffer[c.width + 1], 'z') << c.name << ": nothing beyond the buffer";
            // Row in the high byte, column in the low byte: position 0 is 0x0A14.
            EXPECT_EQ(cursor_get(), ROW << 8 | (COL + c.pos)) << c.name;
            std::string shown, backgrounds;
            for (int k = 0; k < c.width; ++k) {
                const host::Cell cell = reader.cell(ROW, COL + k);
                shown += static_cast<char>(cell.ch);
                // A question mark stands for a background that is neither of the two expected, so
                // a wrong colour cannot pass for a plain cell.
                backgrounds += cell.bg == inverted_bg ? 'I' : cell.bg == plain_bg ? '.' : '?';
            }
            std::string text = c.text;
            // Cells behind the text must show blanks, also where deleted characters stood.
            text.resize(c.width, ' ');
            EXPECT_EQ(shown, text) << c.name;
            std::string one_inverted(c.width, '.');
            one_inverted[c.pos] = 'I';
            EXPECT_EQ(backgrounds, one_inverted) << c.name << (cga ? " (two colours)" : "");
            EXPECT_EQ(reader.cell(ROW, COL - 1), left) << c.name;
            EXPECT_EQ(reader.cell(ROW, COL + c.width), right) << c.name;
        }
    }
}

TEST(CursorCellToggle, TwiceLeavesTheCellAsItWas) {
    test::TestMachine t;
    ASSERT_NE(display_init(), 0);
    const host::ScreenReader reader(t.machine);
    cursor_set(3, 7);
    put_char('Q', 0x4E);
    // put_char moved the cursor on to column 8; the toggle works on the cell under the cursor, so
    // it has to go back first.
    cursor_back();
    EXPECT_EQ(cursor_get(), 0x0307);
    cursor_cell_toggle();
    // Attribute 0x4E with all bits flipped is 0xB1: foreground 14 becomes 1 and background 4
    // becomes 11. Flipping again restores 0x4E.
    EXPECT_EQ(reader.cell(3, 7), (host::Cell{'Q', false, 1, 11}));
    cursor_cell_toggle();
    EXPECT_EQ(reader.cell(3, 7), (host::Cell{'Q', false, 14, 4}));
}

}  // namespace
