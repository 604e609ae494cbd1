/*
 * Checks that screen contents can be turned back into characters and colours. The helpers draw
 * glyphs straight into planar or CGA memory, bypassing any text output, and a ScreenReader built
 * on the machine afterwards must name the character, foreground and background of each cell. Text
 * mode, where the bytes can be read directly, the printed dump and a plain RGB picture are covered
 * too. Drawing needs the mode set first, because the planar helpers take the character height from
 * the BIOS state.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "host/script/screen_reader.h"
#include "pc/bios_video.h"
#include "pc/cga_memory.h"
#include "pc/fonts.h"
#include "pc/planar_memory.h"
#include "support/test_machine.h"

namespace {

using host::Cell;
using host::ScreenReader;

constexpr int UNKNOWN = host::UNKNOWN_COLOUR;

// Draws a cell straight into the planes, glyph bits in the foreground colour, as the program does.
void draw_planar(pc::Machine& m, int row, int col, uint8_t ch, uint8_t attribute) {
    // Asking for the height lets the same code draw in the 350-line and the 200-line mode, whose
    // glyphs differ in size.
    const int h = m.bios_video().char_height();
    const uint8_t* glyph = m.vectors().get(pc::GRAPHICS_FONT_VECTOR).table + ch * h;
    for (int y = 0; y < h; ++y) {
        const int at = (row * h + y) * 80 + col;
        for (int p = 0; p < pc::PLANE_COUNT; ++p) {
            // Each plane holds one bit of the colour. With attribute 0x17 (7 on 1), plane 0 is set
            // in both colours and gets 0xFF, planes 1 and 2 get the glyph, and plane 3 gets 0. Bit
            // 7 of the attribute counts as background intensity, not blinking.
            const uint8_t fg = (attribute >> p & 1) ? glyph[y] : 0;
            const uint8_t bg = (attribute >> (4 + p) & 1) ? static_cast<uint8_t>(~glyph[y]) : 0;
            m.planar_memory().plane(p)[at] = fg | bg;
        }
    }
}

// Mode 06h: set bits are white; `inverted` draws a black glyph on white.
void draw_cga(pc::Machine& m, int row, int col, uint8_t ch, bool inverted) {
    // The table behind the vector starts at character 80h, hence the subtraction: 0xB3 is its
    // entry 0x33.
    const uint8_t* glyph = ch < 0x80 ? m.fonts().glyphs_8x8() + ch * 8
                                     : m.vectors().get(pc::HIGH_FONT_VECTOR).table + (ch - 0x80) * 8;
    for (int y = 0; y < 8; ++y) {
        const int line = row * 8 + y;
        const int at = (line & 1) * pc::CGA_ODD_BANK + (line >> 1) * 80 + col;
        m.cga_memory().data()[at] = inverted ? static_cast<uint8_t>(~glyph[y]) : glyph[y];
    }
}

// Fills a cell's pixel rows: plane 0 from `plane0_rows` (repeated), plane 1 with `plane1`.
void paint_cell(pc::Machine& m, int row, int col, const std::vector<uint8_t>& plane0_rows, uint8_t plane1) {
    const int h = m.bios_video().char_height();
    for (int y = 0; y < h; ++y) {
        const int at = (row * h + y) * 80 + col;
        m.planar_memory().plane(0)[at] = plane0_rows[y % plane0_rows.size()];
        m.planar_memory().plane(1)[at] = plane1;
    }
}

// The expected cell gives the character, the no-match flag, then foreground and background, so
// attribute 0x17 reads as 7, 1.
struct PlanarCase {
    const char* what;
    uint8_t ch, attribute;
    Cell read;
};

// A row of the title window: ▌ at column 5 and ▐ at 33 between blanks of the same colours.
void check_planar_mode(uint8_t mode) {
    test::TestMachine t;
    t.machine.bios_video().set_mode(mode);
    ASSERT_EQ(t.machine.bios_video().mode(), mode);
    // A blank has no ink, so its foreground cannot be known, and a full block shows nothing but
    // its foreground, so it reads as a blank on that colour. A half block is ambiguous: 0xDD in 0
    // on 7 has the same pixels as 0xDE in 7 on 0. The expected reading is the one whose background
    // matches the grey blanks on either side.
    const PlanarCase cases[] = {
        {"letter", 'K', 0x17, {'K', false, 7, 1}},
        {"white on red", '%', 0x4F, {'%', false, 15, 4}},
        {"box drawing", 0xC4, 0x30, {0xC4, false, 0, 3}},
        {"blank: foreground unknown", ' ', 0x10, {' ', false, UNKNOWN, 1}},
        {"blank 00h reads as a space", 0x00, 0x4E, {' ', false, UNKNOWN, 4}},
        {"full block reads as a space on its colour", 0xDB, 0x70, {' ', false, UNKNOWN, 0}},
        {"left half block beside grey", 0xDD, 0x70, {0xDD, false, 0, 7}},
        {"right half block beside grey", 0xDE, 0x70, {0xDE, false, 0, 7}},
    };
    int col = 0;
    for (const PlanarCase& c : cases) {
        // The grey blanks left and right are the surroundings that the half-block rows rely on.
        draw_planar(t.machine, 3, col, ' ', 0x70);
        draw_planar(t.machine, 3, col + 1, c.ch, c.attribute);
        draw_planar(t.machine, 3, col + 2, ' ', 0x70);
        EXPECT_EQ(ScreenReader(t.machine).cell(3, col + 1), c.read) << c.what << " in mode " << int(mode);
        // Three cells are drawn per row and the fourth stays untouched, so one row's blanks never
        // touch the next row's.
        col += 4;
    }
    // Bits 0F in plane 0 and 33 in plane 1 combine to colours 0, 2, 1 and 3, two pixels each. No
    // glyph can give that, as it has only ink and paper.
    paint_cell(t.machine, 5, 0, {0x0F}, 0x33);        // four colours
    paint_cell(t.machine, 5, 1, {0x81, 0x18}, 0x00);  // two colours, but no glyph
    EXPECT_TRUE(ScreenReader(t.machine).cell(5, 0).no_match) << int(mode);
    EXPECT_TRUE(ScreenReader(t.machine).cell(5, 1).no_match) << int(mode);
}

TEST(ScreenReader, ReadsTheCellsOfMode10h) {
    check_planar_mode(pc::MODE_EGA_640x350);
}

TEST(ScreenReader, ReadsTheCellsOfMode0Eh) {
    check_planar_mode(pc::MODE_EGA_640x200);
}

TEST(ScreenReader, ReadsMode06hWithTheRomFontBelow80hAndTheInt1FhTableAbove) {
    test::TestMachine t;
    t.machine.bios_video().set_mode(pc::MODE_CGA_640);
    // The program's table for 80h-FFh; any table will do for the reader.
    t.machine.vectors().set(pc::HIGH_FONT_VECTOR,
                            pc::Vector::data(t.machine.fonts().glyphs_8x8() + 0x80 * 8));
    draw_cga(t.machine, 0, 0, 'K', false);
    draw_cga(t.machine, 0, 1, 'K', true);
    // The last cell of the screen, with a character that has to come from the high table.
    draw_cga(t.machine, 24, 79, 0xB3, false);
    draw_cga(t.machine, 12, 40, ' ', true);
    const ScreenReader screen(t.machine);
    EXPECT_EQ(screen.cell(0, 0), (Cell{'K', false, 15, 0}));
    EXPECT_EQ(screen.cell(0, 1), (Cell{'K', false, 0, 15}));
    EXPECT_EQ(screen.cell(24, 79), (Cell{0xB3, false, 15, 0}));
    // With no ink in the cell only the paper is certain: white for the inverted blank, black for
    // the untouched cell after it.
    EXPECT_EQ(screen.cell(12, 40), (Cell{' ', false, UNKNOWN, 15}));
    EXPECT_EQ(screen.cell(12, 41), (Cell{' ', false, UNKNOWN, 0}));
}

TEST(ScreenReader, ReadsTheTextModeBytesAsTheyAre) {
    test::TestMachine t;
    ASSERT_EQ(t.machine.bios_video().mode(), pc::MODE_COLOUR_TEXT);
    const std::string hello = "Hello";
    for (size_t i = 0; i < hello.size(); ++i) {
        // A cell is two bytes, the character at the even address and its attribute right after it.
        t.machine.cga_memory().write(static_cast<uint16_t>((2 * 80 + 10 + i) * 2), hello[i]);
        t.machine.cga_memory().write(static_cast<uint16_t>((2 * 80 + 10 + i) * 2 + 1), 0x1F);
    }
    // Only the character is written, so the attribute stays what the mode set left there, 7 on 0.
    t.machine.cga_memory().write((2 * 80 + 15) * 2, 0xDB);
    const ScreenReader screen(t.machine);
    EXPECT_EQ(screen.cell(2, 10), (Cell{'H', false, 15, 1}));
    EXPECT_EQ(screen.cell(2, 15), (Cell{0xDB, false, 7, 0}));
    EXPECT_EQ(screen.cell(0, 0), (Cell{' ', false, 7, 0}));
    // The text is UTF-8 and substr counts bytes: 10 blanks, 5 letters, 3 bytes for the block and 2
    // blanks make 20.
    EXPECT_EQ(screen.text(2).substr(0, 20), "          Hello\u2588  ");
    EXPECT_TRUE(screen.contains("Hello\u2588"));
    // In text mode a full block stays a full block; it is not turned into a space as in the
    // graphics modes.
    EXPECT_FALSE(screen.contains("Hello "));
}

TEST(ScreenReader, DumpsTextThenAttributesWithUnknownsMarked) {
    test::TestMachine t;
    t.machine.bios_video().set_mode(pc::MODE_EGA_640x350);
    const std::string title = "Korvanta, V 2.00";
    for (size_t i = 0; i < title.size(); ++i) draw_planar(t.machine, 0, static_cast<int>(i), title[i], 0x17);
    draw_planar(t.machine, 0, 16, 0x18, 0x31);  // ↑
    paint_cell(t.machine, 24, 79, {0x81, 0x18}, 0x00);
    std::istringstream dump(ScreenReader(t.machine).dump());
    std::vector<std::string> lines;
    for (std::string line; std::getline(dump, line);) lines.push_back(line);
    // 25 lines of text, the separator and 25 lines of attributes.
    ASSERT_EQ(lines.size(), 51u);
    // 16 characters of title, the arrow and 63 blanks fill the 80 columns.
    EXPECT_EQ(lines[0], title + "\u2191" + std::string(63, ' '));
    EXPECT_EQ(lines[24], std::string(79, ' ') + "\uFFFD");
    EXPECT_EQ(lines[25], "--");
    // The blanks in the title have no foreground to show.
    EXPECT_EQ(
        lines[26], std::string("1717171717171717171.171.17171717") + "31" + [] {
            std::string rest;
            for (int i = 0; i < 63; ++i) rest += "0.";
            return rest;
        }());
    // Attributes take two characters a cell, background first, so column 78 starts at 156. It is
    // an untouched blank, and the unreadable cell after it gives two question marks.
    EXPECT_EQ(lines[50].substr(156), "0.??");
    EXPECT_EQ(lines[50].size(), 160u);
}

TEST(ScreenReader, ReadsAPictureInTheStandardColours) {
    test::TestMachine t;
    const uint8_t* font = t.machine.fonts().glyphs_8x14();
    // The paper is 0000AA, colour 1, and the ink below is AAAAAA, colour 7.
    pc::Frame picture{640, 350, std::vector<uint32_t>(640 * 350, 0x0000AA)};
    const std::string word = "Korvanta";
    for (size_t i = 0; i < word.size(); ++i) {
        for (int y = 0; y < 14; ++y) {
            for (int x = 0; x < 8; ++x) {
                // The top bit of a glyph row is its leftmost pixel. The cast keeps a character
                // from becoming a negative index where char is signed.
                const bool ink = font[uint8_t(word[i]) * 14 + y] & (0x80 >> x);
                if (ink) picture.pixels[(1 * 14 + y) * 640 + (44 + i) * 8 + x] = 0xAAAAAA;
            }
        }
    }
    // A picture brings no machine state, so the fonts come along: the glyphs below 80h, those from
    // 80h on, and the height.
    const ScreenReader screen(picture, {font, font + 0x80 * 14, 14});
    EXPECT_TRUE(screen.contains("Korvanta"));
    EXPECT_EQ(screen.cell(1, 44), (Cell{'K', false, 7, 1}));
}

}  // namespace
