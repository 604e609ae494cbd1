/*
 * Runs the BIOS video calls on simulated machines with different display adapters and compares the
 * outcome with the BIOS data area, the interrupt vectors and video memory. The BIOS calls take no
 * machine argument: they act on the TestMachine alive at that point, so one is built before the
 * first call and the table-driven tests build a fresh one for each case. Text checks read
 * character and attribute bytes directly, while graphics checks go through colour_at, which hides
 * whether the mode is planar or interlaced. Teletype output depends on the cursor word, the font
 * vectors and the current mode, so those are set up before it is called.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pc/bios_video.h"
#include "pc/cga_memory.h"
#include "pc/ega_graphics_controller.h"
#include "pc/ega_sequencer.h"
#include "pc/fonts.h"
#include "pc/lib/bios.h"
#include "pc/lib/cpu.h"
#include "pc/lib/dos.h"
#include "pc/lib/graph.h"
#include "pc/lib/memory.h"
#include "pc/planar_memory.h"
#include "pc/speaker.h"
#include "support/test_machine.h"

namespace {

using test::with_adapter;

// The steps of a case run on one machine in order, and a refused request leaves the mode of the
// step before. On the 64 KiB EGA, 10h is refused first in mode 03h and later in mode 0Eh, so the
// expected modes are 03h, 0Eh, 0Eh. Reordering steps changes what a refusal should show.
TEST(BiosVideo, EachAdapterSetsOnlyTheModesItCanShow) {
    struct Step {
        uint8_t request, mode_after;
    };
    struct Case {
        pc::Adapter adapter;
        // The mode the machine comes up in, checked before any mode set: 7 on the MDA, 3 on the
        // others.
        uint8_t start_mode;
        std::vector<Step> steps;
        uint8_t ega_bh, ega_bl;  // EGA information asked with BH = BCh
    };
    const Case cases[] = {
        {pc::Adapter::Vga,
         0x03,
         {{0x10, 0x10}, {0x0E, 0x0E}, {0x06, 0x06}, {0x07, 0x06}, {0x03, 0x03}},
         0x00,
         3},
        {pc::Adapter::Ega, 0x03, {{0x10, 0x10}, {0x13, 0x10}}, 0x00, 3},
        {pc::Adapter::Ega64, 0x03, {{0x10, 0x03}, {0x0E, 0x0E}, {0x10, 0x0E}}, 0x00, 0},
        {pc::Adapter::Cga, 0x03, {{0x10, 0x03}, {0x0E, 0x03}, {0x06, 0x06}}, 0xBC, 0x10},
        {pc::Adapter::Mda, 0x07, {{0x06, 0x07}, {0x03, 0x07}, {0x10, 0x07}}, 0xBC, 0x10},
    };
    for (const Case& c : cases) {
        test::TestMachine t(with_adapter(c.adapter));
        EXPECT_EQ(pc::bios_get_video_mode().mode, c.start_mode);
        for (const Step& s : c.steps) {
            pc::bios_set_video_mode(s.request);
            EXPECT_EQ(pc::bios_get_video_mode().mode, s.mode_after) << "asked for " << int(s.request);
            EXPECT_EQ(t.machine.bios_video().mode(), s.mode_after);
        }
        // Without an EGA BIOS the BCh put into BH comes back unchanged, which is how a program can
        // tell that nobody answered. With one, BH is 0 here and BL gives the memory size: 3 for
        // 256 KiB, 0 for 64 KiB.
        const pc::EgaInfo info = pc::bios_ega_info(0xBC);
        EXPECT_EQ(info.bh, c.ega_bh);
        EXPECT_EQ(info.bl, c.ega_bl);
    }
}

// Each case first spoils the state a mode set has to restore, then sets the mode and looks at
// every field in turn. A mode set that skipped one of the spoiled fields would leave the old value
// to be found.
TEST(BiosVideo, ModeSetFillsTheDataAreaAndResetsTheRegisters) {
    struct Case {
        pc::Adapter adapter;
        uint8_t mode;
        uint16_t page_size, cursor_shape, crtc;
        uint8_t rows_minus_one, char_height, ega_misc;  // 0 where only an EGA BIOS writes them
        int font;  // the table vector 43h gets: 14, 8, or 0 for left alone
    };
    const Case cases[] = {
        {pc::Adapter::Vga, 0x10, 0x8000, 0x0607, 0x3D4, 24, 14, 0x60, 14},
        {pc::Adapter::Vga, 0x0E, 0x4000, 0x0607, 0x3D4, 24, 8, 0x60, 8},
        {pc::Adapter::Ega64, 0x0E, 0x4000, 0x0607, 0x3D4, 24, 8, 0x00, 8},
        {pc::Adapter::Vga, 0x06, 0x4000, 0x0607, 0x3D4, 24, 8, 0x60, 8},
        {pc::Adapter::Vga, 0x03, 0x1000, 0x0607, 0x3D4, 24, 14, 0x60, 0},
        {pc::Adapter::Cga, 0x06, 0x4000, 0x0607, 0x3D4, 0, 0, 0x00, 0},
        {pc::Adapter::Mda, 0x07, 0x1000, 0x0B0C, 0x3B4, 0, 0, 0x00, 0},
    };
    for (const Case& c : cases) {
        test::TestMachine t(with_adapter(c.adapter));
        pc::Machine& m = t.machine;
        // What a program leaves behind before the mode set.
        pc::bios_set_cursor_position(0, 12, 40);
        // Page 7 is the last of the eight cursor words, at 50h + 2 x 7 = 5Eh. Together with page 0
        // it makes the loop over 50h to 5Fh notice a mode set that clears just the first page.
        pc::bios_set_cursor_position(7, 3, 4);
        pc::bios_set_cursor_shape(pc::CURSOR_OFF);
        m.bios_data().set_word(pc::bda::VIDEO_PAGE_OFFSET, 0x1000);
        // Write mode 2, an empty bit mask and a map mask of plane 0 alone would each make an
        // ordinary write come out wrong, so the mode set must put back 0, FFh and 0Fh.
        m.graphics_controller().set(pc::GcRegister::Mode, 0x02);
        m.graphics_controller().set(pc::GcRegister::BitMask, 0x00);
        m.sequencer().set(pc::SeqRegister::MapMask, 0x01);
        pc::bios_set_video_mode(c.mode);
        // A refused mode ends the test here, since the checks below would then describe the old
        // mode.
        ASSERT_EQ(m.bios_video().mode(), c.mode);

        const uint8_t* bda = pc::bios_data();
        const std::string what = "mode " + std::to_string(c.mode);
        EXPECT_EQ(bda[0x49], c.mode) << what;
        // Words in the data area are stored low byte first, so the high byte is shifted up by 8
        // before the two are joined.
        EXPECT_EQ(bda[0x4A] | bda[0x4B] << 8, 80) << what;
        EXPECT_EQ(bda[0x4C] | bda[0x4D] << 8, c.page_size) << what;
        EXPECT_EQ(bda[0x4E] | bda[0x4F] << 8, 0) << what;
        for (int i = 0x50; i < 0x60; ++i) EXPECT_EQ(bda[i], 0) << what << " cursor byte " << i;
        EXPECT_EQ(bda[0x60] | bda[0x61] << 8, c.cursor_shape) << what;
        EXPECT_EQ(bda[0x62], 0) << what;
        EXPECT_EQ(bda[0x63] | bda[0x64] << 8, c.crtc) << what;
        EXPECT_EQ(bda[0x84], c.rows_minus_one) << what;
        EXPECT_EQ(bda[0x85] | bda[0x86] << 8, c.char_height) << what;
        EXPECT_EQ(bda[0x87], c.ega_misc) << what;

        // A font of 0 expects the vector to hold Vector::iret(), so neither the start of the
        // machine nor this mode set may have pointed it at a font.
        const pc::Vector font = c.font == 14  ? pc::Vector::data(m.fonts().glyphs_8x14())
                                : c.font == 8 ? pc::Vector::data(m.fonts().glyphs_8x8())
                                              : pc::Vector::iret();
        EXPECT_EQ(pc::dos_get_vector(0x43), font) << what;

        EXPECT_EQ(m.graphics_controller().write_mode(), 0) << what;
        EXPECT_EQ(m.graphics_controller().bit_mask(), 0xFF) << what;
        EXPECT_EQ(m.sequencer().map_mask(), 0x0F) << what;
    }
}

// The same mode is set again each time, so the memory has to be cleared even when the mode does
// not change.
TEST(BiosVideo, ModeSetClearsTheModesMemory) {
    test::TestMachine t;
    pc::Machine& m = t.machine;
    pc::bios_set_video_mode(0x10);
    // 27999 = 349 x 80 + 79 is the last byte of the 640 x 350 screen. Its lowest bit is pixel
    // (639, 349), the one read back below.
    pc::vram_write(pc::EGA_SEGMENT, 27999, 0xFF);
    pc::bios_set_video_mode(0x10);
    EXPECT_EQ(m.planar_memory().pixel(639, 349), 0);
    // The graphics library draws into the planes themselves: cleared all the same.
    pc::graph_set_color(15);
    pc::graph_rectangle(pc::Fill::Interior, 600, 340, 639, 349);
    // Makes sure the corner really was lit, so that the 0 after the next mode set can only come
    // from clearing.
    ASSERT_EQ(m.planar_memory().pixel(639, 349), 15);
    pc::bios_set_video_mode(0x10);
    EXPECT_EQ(m.planar_memory().pixel(639, 349), 0);
    pc::bios_set_video_mode(0x03);
    // 3998 = (24 x 80 + 79) x 2 is the character byte of the last cell, and 3999 is its attribute.
    pc::vram_write(pc::CGA_SEGMENT, 3998, 'x');
    pc::vram_write(pc::CGA_SEGMENT, 3999, 0x4F);
    pc::bios_set_video_mode(0x03);
    // Text is cleared to blanks in light grey on black.
    EXPECT_EQ(pc::vram_read(pc::CGA_SEGMENT, 3998), ' ');
    EXPECT_EQ(pc::vram_read(pc::CGA_SEGMENT, 3999), 0x07);
}

TEST(BiosVideo, CursorPositionIsKeptPerPageAndTheShapeRoundTrips) {
    test::TestMachine t;
    pc::bios_set_cursor_position(0, 5, 10);
    pc::bios_set_cursor_position(3, 1, 2);
    pc::bios_set_cursor_position(8, 9, 9);  // no such page: nothing changes
    pc::bios_set_cursor_shape(0x0D0E);
    // The position has the row in its high byte and the column in its low byte: row 5, column 10
    // gives 050Ah. In memory the column byte therefore comes first, at 50h.
    EXPECT_EQ(pc::bios_get_cursor(0).position, 0x050A);
    EXPECT_EQ(pc::bios_get_cursor(3).position, 0x0102);
    EXPECT_EQ(pc::bios_get_cursor(1).position, 0x0000);
    EXPECT_EQ(pc::bios_get_cursor(0).shape, 0x0D0E);
    const uint8_t* bda = pc::bios_data();
    EXPECT_EQ(bda[0x50], 10);
    EXPECT_EQ(bda[0x51], 5);
    EXPECT_EQ(bda[0x56], 2);  // page 3's word
    EXPECT_EQ(bda[0x57], 1);
    // The column byte is plain memory; the BIOS reads it back.
    pc::bios_data()[0x50] += 1;
    EXPECT_EQ(pc::bios_get_cursor(0).position, 0x050B);
    const pc::VideoModeInfo info = pc::bios_get_video_mode();
    EXPECT_EQ(info.columns, 80);
    EXPECT_EQ(info.page, 0);
}

// Rows of the text page, each one letter: row r holds 'a' + r in every column.
void fill_text_rows(pc::Machine& m) {
    // Writes the even bytes only. The attributes stay as the machine set them, and the scroll
    // checks count on that. Row 0 gets 'a' and row 24 gets 'y'.
    uint8_t* cells = m.cga_memory().data();
    for (int r = 0; r < 25; ++r) {
        for (int c = 0; c < 80; ++c) cells[(r * 80 + c) * 2] = static_cast<uint8_t>('a' + r);
    }
}

// A text cell is two bytes, the character and then its attribute. The MDA cases use the same
// memory object, so this serves both adapters.
uint8_t text_char(pc::Machine& m, int row, int col) {
    return m.cga_memory().data()[(row * 80 + col) * 2];
}
uint8_t text_attr(pc::Machine& m, int row, int col) {
    return m.cga_memory().data()[(row * 80 + col) * 2 + 1];
}

// Each string is run on a colour and a monochrome text screen with the same expectations. The
// cursor, the bell count and the cells are compared after the whole string, not after each
// character.
TEST(BiosVideo, TeletypeInTextModes) {
    struct Case {
        const char* what;
        uint8_t row, col;
        std::string text;
        uint8_t row_after, col_after;
        bool scrolled;
        unsigned bells;
    };
    const Case cases[] = {
        {"characters advance", 3, 40, "AB", 3, 42, false, 0},
        {"carriage return", 3, 40, "\r", 3, 0, false, 0},
        {"line feed keeps the column", 3, 40, "\n", 4, 40, false, 0},
        {"backspace moves left", 3, 40, "\b", 3, 39, false, 0},
        {"backspace stops at column 0", 3, 0, "\b", 3, 0, false, 0},
        {"bell rings and moves nothing", 3, 40, "\a", 3, 40, false, 1},
        {"column 80 wraps", 3, 79, "AB", 4, 1, false, 0},
        {"line feed on the last row scrolls", 24, 5, "\n", 24, 5, true, 0},
        {"wrapping on the last row scrolls", 24, 79, "A", 24, 0, true, 0},
    };
    for (const Case& c : cases) {
        for (pc::Adapter adapter : {pc::Adapter::Vga, pc::Adapter::Mda}) {
            test::TestMachine t(with_adapter(adapter));
            pc::Machine& m = t.machine;
            fill_text_rows(m);
            // Only the starting cell gets 4Eh. That shows both whether a written character leaves
            // the attribute alone and which cell a scroll takes its fill attribute from.
            m.cga_memory().data()[(c.row * 80 + c.col) * 2 + 1] = 0x4E;
            pc::bios_set_cursor_position(0, c.row, c.col);
            // The colour 0Fh is passed although the cell is expected to keep 4Eh: in text modes it
            // has no effect on the attribute.
            for (char ch : c.text) pc::bios_teletype(static_cast<uint8_t>(ch), 0, 0x0F);
            EXPECT_EQ(pc::bios_get_cursor(0).position, c.row_after << 8 | c.col_after) << c.what;
            EXPECT_EQ(m.speaker().bells(), c.bells) << c.what;
            // 'A' goes to the starting cell even when that is column 79. 'B' then lands in column
            // 0 of the next row and leaves the cursor in column 1.
            if (c.text == "AB" && !c.scrolled) {
                EXPECT_EQ(text_char(m, c.row, c.col), 'A') << c.what;
                EXPECT_EQ(text_attr(m, c.row, c.col), 0x4E) << c.what << ": the attribute stays";
            }
            if (c.scrolled) {
                // Everything moved up one row: 'b' was in row 1 and 'y' in row 24. Column 0 is
                // used because the wrapping case has overwritten column 79 with its 'A'.
                EXPECT_EQ(text_char(m, 0, 0), 'b') << c.what;
                EXPECT_EQ(text_char(m, 23, 0), 'y') << c.what;
                // The new row is blank in the attribute of the cell the cursor is on when the
                // scroll starts: after a wrap, that is column 0.
                EXPECT_EQ(text_char(m, 24, 0), ' ') << c.what;
                EXPECT_EQ(text_attr(m, 24, 79), c.text == "\n" ? 0x4E : 0x07) << c.what;
            }
        }
    }
}

// The colour of pixel (x, y) in the current graphics mode, from memory.
int colour_at(pc::Machine& m, int x, int y) {
    if (m.bios_video().is_planar_mode()) return m.planar_memory().pixel(x, y);
    // Even pixel rows start at 0 and odd ones at 2000h, with 80 bytes a row and one bit a pixel.
    // Pixel (632, 19) is in byte 2000h + 9 x 80 + 79 = 231Fh. This layout fits mode 06h, the one
    // non-planar graphics mode used here.
    const uint8_t byte = m.cga_memory().data()[(y & 1) * 0x2000 + (y >> 1) * 80 + x / 8];
    return byte >> (7 - x % 8) & 1;
}

// Sets a bit without disturbing its neighbours, past the latches and the map mask. In planar modes
// only plane 0 is touched, so the pixel reads as colour 1 if the other planes are clear there. The
// addressing must match colour_at.
void light(pc::Machine& m, int x, int y) {
    const uint8_t bit = static_cast<uint8_t>(0x80 >> (x % 8));
    if (m.bios_video().is_planar_mode()) {
        m.planar_memory().plane(0)[y * 80 + x / 8] |= bit;
    } else {
        m.cga_memory().data()[(y & 1) * 0x2000 + (y >> 1) * 80 + x / 8] |= bit;
    }
}

// Whether cell (row, col) shows `glyph` in `colour` on colour 0.
::testing::AssertionResult cell_shows(pc::Machine& m, int row, int col, const uint8_t* glyph, int colour) {
    // The height comes from the current mode, so the glyph passed in must be from a table of that
    // height.
    const int h = m.bios_video().char_height();
    for (int i = 0; i < h; ++i) {
        for (int x = 0; x < 8; ++x) {
            // Bit 7 of a glyph byte is the leftmost pixel. Pixels outside the glyph must be 0, so
            // leftovers in the cell count as a mismatch.
            const int want = (glyph[i] >> (7 - x) & 1) ? colour : 0;
            const int got = colour_at(m, col * 8 + x, row * h + i);
            if (got != want) {
                return ::testing::AssertionFailure() << "glyph row " << i << " pixel " << x << ": " << got;
            }
        }
    }
    return ::testing::AssertionSuccess();
}

TEST(BiosVideo, TeletypeInGraphicsModesDrawsTheGlyphFromTheModesTable) {
    struct Case {
        pc::Adapter adapter;
        uint8_t mode, ch, colour;
        int glyph_height;
        bool from_high_vector;
        int shown_colour;
    };
    const Case cases[] = {
        {pc::Adapter::Vga, 0x10, 'A', 0x0E, 14, false, 14},
        {pc::Adapter::Vga, 0x10, 0xC4, 0x09, 14, false, 9},
        {pc::Adapter::Ega64, 0x0E, 'g', 0x04, 8, false, 4},
        {pc::Adapter::Cga, 0x06, 'A', 0x01, 8, false, 1},
        {pc::Adapter::Cga, 0x06, 0x80, 0x01, 8, true, 1},
        {pc::Adapter::Cga, 0x06, 'A', 0x00, 8, false, 0},  // colour 0 draws an empty cell
    };
    // Holds characters 80h to FFh at 8 bytes each, so its first entry is character 80h. Only that
    // one has a shape, an X that differs from an empty cell.
    static const uint8_t HIGH_TABLE[128 * 8] = {0x81, 0x42, 0x24, 0x18, 0x18, 0x24, 0x42, 0x81};
    for (const Case& c : cases) {
        test::TestMachine t(with_adapter(c.adapter));
        pc::Machine& m = t.machine;
        pc::bios_set_video_mode(c.mode);
        // Vector 1Fh is set in every case, also where it must be ignored: C4h in mode 10h is still
        // expected from the 8x14 table, at 196 x 14 = 2744. Only the CGA case with character 80h
        // uses the table given here.
        pc::dos_set_vector(0x1F, pc::Vector::data(HIGH_TABLE));
        const uint8_t* font = c.glyph_height == 14 ? m.fonts().glyphs_8x14() : m.fonts().glyphs_8x8();
        const uint8_t* glyph = c.from_high_vector ? HIGH_TABLE : font + c.ch * c.glyph_height;
        pc::bios_set_cursor_position(0, 2, 79);
        pc::bios_teletype(c.ch, 0, c.colour);
        EXPECT_TRUE(cell_shows(m, 2, 79, glyph, c.shown_colour))
            << "mode " << int(c.mode) << " char " << int(c.ch);
        // Row 2, column 79 is the last cell of its row, so the cursor moves on to row 3, column 0.
        EXPECT_EQ(pc::bios_get_cursor(0).position, 0x0300) << "wrapped to the next row";
        // Bit 7 of the colour XORs the glyph onto the cell: twice leaves it empty.
        pc::bios_set_cursor_position(0, 2, 79);
        // The cursor had to be put back first, or the second glyph would go to the next row and
        // leave the first one standing.
        pc::bios_teletype(c.ch, 0, static_cast<uint8_t>(c.colour | 0x80));
        EXPECT_TRUE(cell_shows(m, 2, 79, glyph, 0)) << "mode " << int(c.mode) << " char " << int(c.ch);
    }
}

TEST(BiosVideo, TeletypeInGraphicsModesScrollsThePixelRows) {
    struct Case {
        pc::Adapter adapter;
        uint8_t mode;
        int cell_height;
    };
    const Case cases[] = {
        {pc::Adapter::Vga, 0x10, 14}, {pc::Adapter::Vga, 0x0E, 8}, {pc::Adapter::Cga, 0x06, 8}};
    for (const Case& c : cases) {
        test::TestMachine t(with_adapter(c.adapter));
        pc::Machine& m = t.machine;
        pc::bios_set_video_mode(c.mode);
        // Text row r: one lit pixel at x = 8r in its cell's last pixel row.
        const int h = c.cell_height;
        // Each row has its own column, so a pixel found after the scroll tells which row it came
        // from. The last pixel row of the cell is used to catch a scroll by the wrong height. In
        // mode 10h, row 3 lights (24, 55), which must end up at (24, 41).
        for (int row = 0; row < 25; ++row) light(m, row * 8, row * h + h - 1);
        pc::bios_set_cursor_position(0, 24, 0);
        pc::bios_teletype('\n', 0, 1);
        for (int row = 0; row < 24; ++row) {
            EXPECT_EQ(colour_at(m, (row + 1) * 8, row * h + h - 1), 1)
                << "mode " << int(c.mode) << " row " << row;
            // The pixel that was here before the scroll must be gone, so the rows are replaced and
            // not merged.
            EXPECT_EQ(colour_at(m, row * 8, row * h + h - 1), 0) << "mode " << int(c.mode) << " row " << row;
        }
        for (int x = 0; x < 640; ++x) ASSERT_EQ(colour_at(m, x, 24 * h + h - 1), 0) << "the new row is empty";
        EXPECT_EQ(pc::bios_get_cursor(0).position, 0x1800);
    }
}

// A program can put any bytes into the cursor word; output there wraps inside video memory.
TEST(BiosVideo, TeletypeAtACursorOffTheScreenStaysInVideoMemory) {
    for (uint8_t mode : {0x03, 0x06, 0x0E, 0x10}) {
        test::TestMachine t;
        pc::bios_set_video_mode(mode);
        pc::bios_data()[0x50] = 0xFF;
        pc::bios_data()[0x51] = 0xFF;
        // Bit 7 of the colour 8Fh selects XOR drawing in the graphics modes, so the path that
        // reads the old pixels runs at this position too.
        for (uint8_t ch : {'x', '\n', '\xDB', '\b', '\r', '\n'}) pc::bios_teletype(ch, 0, 0x8F);
        // The last carriage return clears the column and the line feed keeps it. The row stays at
        // FFh through all the line feeds, where a byte counting up would have wrapped to 0.
        EXPECT_EQ(pc::bios_get_cursor(0).position, 0xFF00) << "mode " << int(mode);
    }
}

}  // namespace
