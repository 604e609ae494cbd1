/*
 * Drives a text terminal in both directions against an emulated PC. Bytes with escape sequences go
 * in, and the outcome is read back from the machine's text memory, BIOS cursor and speaker; BIOS
 * key codes go in, and the bytes the terminal sends are compared. Output takes two steps, feeding
 * the terminal and then drawing it on the machine, while the key tests need only the feeding, to
 * set a mode. Where a test runs a table, each case builds its own machine and terminal, so no
 * mode, colour or cursor position carries over to the next.
 */
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "host/script/screen_reader.h"
#include "host/shell/text_terminal.h"
#include "pc/bios_video.h"
#include "pc/cga_memory.h"
#include "pc/speaker.h"
#include "support/test_machine.h"

namespace {

using namespace std::string_view_literals;

// A terminal on the machine's text screen that keeps what it sends.
struct Terminal {
    // The callback holds this, so a copied or moved Terminal would go on writing to the old
    // object's string.
    Terminal() : terminal(25, 80, [this](std::string_view bytes) { sent += bytes; }) {}
    void show(const std::string& output) {
        terminal.feed(output);
        terminal.show(t.machine);
    }
    // A cell is two bytes, the character at the even offset and its attribute right after: row 1,
    // column 2 is at (80 + 2) * 2 = 164, its attribute at 165.
    uint8_t character(int row, int col) { return t.machine.cga_memory().read((row * 80 + col) * 2); }
    uint8_t attribute(int row, int col) { return t.machine.cga_memory().read((row * 80 + col) * 2 + 1); }

    test::TestMachine t;
    std::string sent;
    // Declared last, so it is built after the string its callback appends to and destroyed before
    // it.
    host::TextTerminal terminal;
};

struct CellCase {
    const char* output;
    int col;
    uint8_t ch, attribute;
};

// The attribute holds the background in its high four bits and the foreground in the low four.
// Terminal and PC number colours differently: 34;43 is blue on yellow, PC colours 1 and 6, hence
// 0x61. Reverse video swaps the halves, so 33;7 gives 0x60. Palette entry 196 is pure red, nearer
// to the PC's 4 (AA0000) than to its 12 (FF5555).
TEST(TextTerminal, CellsAreCodePage437CharactersWithTheNearestOfTheSixteenColours) {
    const CellCase cases[] = {
        {"A", 0, 'A', 0x07},
        {"\x1b[31mA", 0, 'A', 0x04},  // the terminal's red is the PC's colour 4
        {"\x1b[34;43mA", 0, 'A', 0x61},
        {"\x1b[1;31mA", 0, 'A', 0x0C},  // bold brightens the foreground
        {"\x1b[1mA", 0, 'A', 0x0F},
        {"\x1b[93;102mA", 0, 'A', 0xAE},
        {"\x1b[33;7mA", 0, 'A', 0x60},
        {"\x1b[7mA", 0, 'A', 0x70},
        {"\x1b[31m\x1b[0mA", 0, 'A', 0x07},
        {"\x1b[38;5;196mA", 0, 'A', 0x04},
        {"\x1b[38;2;255;255;85;48;5;21mA", 0, 'A', 0x1E},
        {"\xc3\xa9", 0, 0x82, 0x07},
        {"\xe2\x94\x80\xe2\x95\x94", 1, 0xC9, 0x07},
        {"\xe2\x82\xac", 0, '?', 0x07},   // no such character in the code page
        {"\xe6\xbc\xa2!", 1, ' ', 0x07},  // the right half of a double-width character
        {"\xe6\xbc\xa2!", 2, '!', 0x07},
    };
    for (const CellCase& c : cases) {
        Terminal term;
        term.show(c.output);
        EXPECT_EQ(term.character(0, c.col), c.ch) << c.output;
        EXPECT_EQ(term.attribute(0, c.col), c.attribute) << c.output;
    }
}

// Rows and columns here count from 0, those in the escape sequences from 1, so 5;10 is expected at
// 4, 9.
struct CursorCase {
    const char* output;
    uint8_t row, col;
    uint16_t shape;
};

TEST(TextTerminal, TheBiosCursorFollowsTheTerminalsAndHidesWhenItIsHidden) {
    // A shape is the first scan line in the high byte and the last in the low one. Hiding sets bit
    // 5 of the high byte, turning 0x0506 into 0x2506. A position past the edge is held to the last
    // row and column.
    const CursorCase cases[] = {
        {"ab", 0, 2, 0x0506},
        {"\x1b[5;10H", 4, 9, 0x0506},
        {"\x1b[40;100H", 24, 79, 0x0506},
        {"\x1b[?25l", 0, 0, 0x2506},
        {"\x1b[?25l\x1b[?25h", 0, 0, 0x0506},
        // A bar (inserting) is the lower half of the cell; the other shapes are the PC's own.
        {"\x1b[5 q", 0, 0, 0x0306},
        {"\x1b[6 q\x1b[0 q", 0, 0, 0x0506},
        {"\x1b[4 q", 0, 0, 0x0506},
        {"\x1b[2 q", 0, 0, 0x0506},
        {"\x1b[5 q\x1b[?25l", 0, 0, 0x2506},
    };
    for (const CursorCase& c : cases) {
        Terminal term;
        // Set before the terminal takes the screen, so that 0x0506 is the shape it finds there and
        // the one the cases expect back.
        term.t.machine.bios_video().set_cursor_shape(0x0506);
        term.terminal.take_screen(term.t.machine);
        term.show(c.output);
        const pc::CursorInfo cursor = term.t.machine.bios_video().cursor(0);
        // The BIOS packs the row in the high byte and the column in the low: 4, 9 is 0x0409.
        EXPECT_EQ(cursor.position, c.row << 8 | c.col) << c.output;
        EXPECT_EQ(cursor.shape, c.shape) << c.output;
    }
}

struct RowCase {
    // A std::string, since many cases are joined at run time and a pointer into such a temporary
    // would dangle.
    std::string output;
    int row;
    const char* text;  // how the row starts
};

// One output appears in several cases because each checks a single row. With the region at rows
// 2-4 and the cursor on row 4, a line feed drops b and leaves a, c, d, blank, e: rows 1 and 5 lie
// outside and must not move.
TEST(TextTerminal, WrapsAtColumn80AndScrollsItsRegionsOn25Rows) {
    // The carriage return is needed because a bare line feed keeps the column, and the letters
    // would step to the right.
    const std::string five_lines = "a\r\nb\r\nc\r\nd\r\ne";
    const RowCase cases[] = {
        {std::string(85, 'x'), 0,
         "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx"},
        {std::string(85, 'x'), 1, "xxxxx "},
        {std::string(80, 'x') + "\ry", 0, "yx"},  // at the margin the wrap waits for the next character
        {"\x1b[?7l" + std::string(79, 'x') + "yz", 0,
         "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxz"},
        {"\x1b[?7l" + std::string(79, 'x') + "yz", 1, " "},
        {"\x1b[99;1Hbottom", 24, "bottom"},
        {std::string(30, '\n') + "last", 24, "last"},
        {five_lines + "\x1b[2;4r\x1b[4;1H\n", 0, "a "},  // the region, rows 2-4, scrolls up
        {five_lines + "\x1b[2;4r\x1b[4;1H\n", 1, "c "},
        {five_lines + "\x1b[2;4r\x1b[4;1H\n", 3, " "},
        {five_lines + "\x1b[2;4r\x1b[4;1H\n", 4, "e "},
        {five_lines + "\x1b[2;4r\x1b[2;1H\x1bM", 1, " "},  // reverse index at its top scrolls down
        {five_lines + "\x1b[2;4r\x1b[2;1H\x1bM", 2, "b "},
        {five_lines + "\x1b[2;4r\x1b[2;1H\x1bM", 4, "e "},
        {five_lines + "\x1b[2;1H\x1b[2L", 3, "b "},
        {five_lines + "\x1b[1;1H\x1b[M", 0, "b "},
        {five_lines + "\x1b[3;1H\x1b[J", 1, "b "},
        {five_lines + "\x1b[3;1H\x1b[J", 2, " "},
        {"\x1b(0lqk\x1b(B", 0, "\xe2\x94\x8c\xe2\x94\x80\xe2\x94\x90"},  // line drawing
    };
    for (const RowCase& c : cases) {
        Terminal term;
        term.show(c.output);
        // The text is UTF-8 and only its start is compared, so a trailing space in an expectation
        // proves that the next cell is blank.
        EXPECT_TRUE(host::ScreenReader(term.t.machine).text(c.row).starts_with(c.text))
            << c.output << " row " << c.row << ": " << host::ScreenReader(term.t.machine).text(c.row);
    }
}

TEST(TextTerminal, ItsBellIsThePcsBell) {
    Terminal term;
    // Both spellings are the same byte, 7. A bell takes up no cell, so b lands in column 1.
    term.show("a\ab\x07");
    EXPECT_EQ(term.t.machine.speaker().bells(), 2u);
    EXPECT_EQ(term.character(0, 1), 'b');
}

TEST(TextTerminal, StartsFromTheTextScreenAndGetsItBackAfterAFullScreenProgram) {
    Terminal term;
    pc::Machine& m = term.t.machine;
    for (char ch : std::string("Hello \x01 there")) m.bios_video().teletype(static_cast<uint8_t>(ch), 0, 7);
    // The cursor goes to row 3 before the terminal takes the screen; the prompt can land there
    // only if the cursor is taken over along with the text.
    m.bios_video().set_cursor_position(0, 3, 0);
    term.terminal.take_screen(m);
    term.show("$ ls");
    // One reader serves the whole test: it reads the screen at each call, so it sees what later
    // output draws.
    const host::ScreenReader screen(m);
    // The length is in bytes: character 1 is a smiling face that takes three in UTF-8, so 6 + 3 +
    // 6 = 15.
    EXPECT_EQ(screen.text(0).substr(0, 15), "Hello \xe2\x98\xba there");
    EXPECT_EQ(screen.text(3).substr(0, 5), "$ ls ");
    // Mode 1049 switches to the alternate screen and keeps the cursor; leaving it must bring back
    // both the old text and column 4, just after the prompt.
    term.show("\x1b[?1049h\x1b[H\x1b[2Jfull screen");
    EXPECT_EQ(screen.text(0).substr(0, 11), "full screen");
    term.show("\x1b[?1049l");
    EXPECT_EQ(screen.text(0).substr(0, 15), "Hello \xe2\x98\xba there");
    EXPECT_EQ(m.bios_video().cursor(0).position, 3 << 8 | 4);
}

struct KeyCase {
    uint16_t code;
    // A string_view carries its length, so the single zero byte of Ctrl-2 differs from sending
    // nothing.
    std::string_view sent;
    const char* mode = "";  // what the program on the terminal asked for first
};

// A code is the scan code in the high byte and the character in the low one. Ctrl-H and Backspace
// share character 8 and differ only in scan code, 0x23 against 0x0E. A low byte of 0 or 0xE0
// leaves the scan code to name the key, but with scan code 0, 0xE0 is the character alpha. The
// modifier in a sequence is 1 plus Shift 1, Alt 2 and Ctrl 4, so Ctrl-Up carries 5 and Alt-Up 3.
TEST(TerminalKeys, BiosKeysSendWhatATerminalSendsForThem) {
    const KeyCase cases[] = {
        {0x1E61, "a"},
        {0x1E41, "A"},
        {0x3920, " "},
        {0x0231, "1"},
        {0x352F, "/"},
        {0xE02F, "/"},  // the keypad's grey slash
        {0x1C0D, "\r"},
        {0xE00D, "\r"},                // the keypad's Enter
        {0x1C0A, "\n"},                // Ctrl-Enter
        {0x1C0D, "\r\n", "\x1b[20h"},  // Enter in newline mode
        {0x0E08, "\x7f"},
        {0x0E7F, "\x08"},  // Ctrl-Backspace
        {0x2308, "\x08"},  // Ctrl-H is not Backspace
        {0x2E03, "\x03"},
        {0x1E01, "\x01"},
        {0x2C1A, "\x1a"},
        {0x1A1B, "\x1b"},  // Ctrl-[
        {0x2B1C, "\x1c"},
        {0x071E, "\x1e"},  // Ctrl-6
        {0x0C1F, "\x1f"},  // Ctrl-minus
        {0x0300, "\0"sv},  // Ctrl-2
        {0x0000, "\x03"},  // Ctrl-Break
        {0x011B, "\x1b"},
        {0x0F09, "\t"},
        {0x0F00, "\x1b[Z"},
        {0x9400, "\t"},  // Ctrl-Tab
        {0x4800, "\x1b[A"},
        {0x5000, "\x1b[B"},
        {0x4D00, "\x1b[C"},
        {0x4B00, "\x1b[D"},
        {0x48E0, "\x1b[A"},
        {0x4800, "\x1bOA", "\x1b[?1h"},  // cursor keys in application mode
        {0x4700, "\x1bOH", "\x1b[?1h"},
        {0x8D00, "\x1b[1;5A"},
        {0x7300, "\x1b[1;5D"},
        {0x74E0, "\x1b[1;5C"},
        {0x9800, "\x1b[1;3A"},  // Alt-Up
        {0x4700, "\x1b[H"},
        {0x4F00, "\x1b[F"},
        {0x7700, "\x1b[1;5H"},
        {0x5200, "\x1b[2~"},
        {0x5300, "\x1b[3~"},
        {0x53E0, "\x1b[3~"},
        {0x9300, "\x1b[3;5~"},
        {0xA300, "\x1b[3;3~"},
        {0x4900, "\x1b[5~"},
        {0x5100, "\x1b[6~"},
        {0x8400, "\x1b[5;5~"},
        {0x3B00, "\x1bOP"},
        {0x3E00, "\x1bOS"},
        {0x3F00, "\x1b[15~"},
        {0x4400, "\x1b[21~"},
        {0x8500, "\x1b[23~"},
        {0x8600, "\x1b[24~"},
        {0x5400, "\x1b[1;2P"},
        {0x5E00, "\x1b[1;5P"},
        {0x6700, "\x1b[21;5~"},
        {0x6800, "\x1b[1;3P"},
        {0x1E00,
         "\x1b"
         "a"},  // Alt with a key that types: ESC first
        {0x1000, "\x1bq"},
        {0x1900, "\x1bp"},
        {0x2D00, "\x1bx"},
        {0x3200, "\x1bm"},
        {0x1A00, "\x1b["},
        {0x2700, "\x1b;"},
        {0x2900, "\x1b`"},
        {0x2B00, "\x1b\\"},
        {0x3500, "\x1b/"},
        {0x7800,
         "\x1b"
         "1"},
        {0x8100,
         "\x1b"
         "0"},
        {0x8200, "\x1b-"},
        {0x8300, "\x1b="},
        {0x4A00, "\x1b-"},  // Alt with the keypad's minus
        {0x0100, "\x1b\x1b"},
        {0x0E00, "\x1b\x7f"},
        {0x1C00, "\x1b\r"},
        {0xA500, "\x1b\t"},
        {0x0082, "\xc3\xa9"},
        {0x2882, "\xc3\xa9"},
        {0x00E0, "\xce\xb1"},  // scan code 0: a character typed on the keypad, not a key
        {0x00B3, "\xe2\x94\x82"},
        {0xFF00, ""},
    };
    for (const KeyCase& c : cases) {
        Terminal term;
        // The mode must be in force before the key, as it changes what the key sends: Up is ESC [
        // A, but ESC O A in application mode.
        term.terminal.feed(c.mode);
        term.terminal.key(c.code);
        EXPECT_EQ(term.sent, c.sent) << std::hex << c.code << " after " << c.mode;
    }
}

}  // namespace
