/*
 * Checks mode choice, cell drawing, cursor handling and the desktop fill against an emulated PC. A
 * test builds a TestMachine for some adapter, calls the program's own screen routines, then reads
 * the result back from video memory, the BIOS state or the ScreenReader. The drawing routines take
 * no machine argument. What display_init finds goes into program_state.screen and monochrome,
 * globals that outlive one case, so the drawing tests call it before they draw or measure a cell.
 */
#include <gtest/gtest.h>

#include <vector>

#include "data/display_tables.h"
#include "data/high_font.h"
#include "frame/program_state.h"
#include "host/script/screen_reader.h"
#include "pc/cga_memory.h"
#include "pc/lib/bios.h"
#include "pc/lib/dos.h"
#include "pc/lib/graph.h"
#include "pc/lib/memory.h"
#include "pc/mouse_driver.h"
#include "pc/planar_memory.h"
#include "screen/display.h"
#include "support/test_machine.h"

namespace {

// Bit 5 of the start-line byte, the high one, switches the BIOS text cursor off.
constexpr uint16_t CURSOR_INVISIBLE = 0x2000;

using test::with_adapter;

// 350 / 25 gives 14 lines, 200 / 25 gives 8. Needs a successful display_init first: a cleared
// screen state has text_rows 0 and would divide by zero.
int cell_height() {
    return program_state.screen.height_px / program_state.screen.text_rows;
}

// The colours of a cell's pixels, row by row.
std::vector<uint8_t> cell_pixels(pc::Machine& m, int row, int col) {
    std::vector<uint8_t> out;
    const int h = cell_height();
    for (int y = row * h; y < (row + 1) * h; ++y) {
        for (int x = col * 8; x < col * 8 + 8; ++x) {
            if (program_state.screen.mode == MODE_CGA)
                out.push_back((m.cga_memory().data()[(y & 1) * 0x2000 + (y >> 1) * 80 + col] >> (7 - x % 8)) &
                              1);
            else
                out.push_back(m.planar_memory().pixel(x, y));
        }
    }
    return out;
}

struct ModeCase {
    pc::Adapter adapter;
    uint16_t mode;
    uint16_t height_px;
    // What the global monochrome must hold after display_init, having been 0 before it.
    uint8_t monochrome;
};

TEST(DisplayInit, ChoosesTheGraphicsModeTheAdapterCanShow) {
    const ModeCase cases[] = {
        {pc::Adapter::Vga, 0x10, 350, 0},
        {pc::Adapter::Ega, 0x10, 350, 0},
        {pc::Adapter::Ega64, 0x0E, 200, 0},  // refuses 10h
        {pc::Adapter::Cga, 0x06, 200, 1},    // two colours: monochrome even without -M
    };
    for (const ModeCase& c : cases) {
        test::TestMachine t{with_adapter(c.adapter)};
        // Cleared for each adapter, so values left by the case before cannot satisfy the checks.
        program_state.screen = {};
        monochrome = 0;
        EXPECT_EQ(display_init(), c.mode);
        // Asks the BIOS as well, since the return value alone would not prove that the mode was
        // set.
        EXPECT_EQ(pc::bios_get_video_mode().mode, c.mode);
        const ScreenMetrics& s = program_state.screen;
        EXPECT_EQ(s.mode, c.mode);
        EXPECT_EQ(s.width_px, 640);
        EXPECT_EQ(s.height_px, c.height_px);
        EXPECT_EQ(s.text_cols, 80);
        EXPECT_EQ(s.text_rows, 25);
        EXPECT_EQ(monochrome, c.monochrome);
        EXPECT_EQ(cursor_shape_get(), CURSOR_INVISIBLE);
        // In CGA graphics modes the BIOS draws codes 80h to FFh from the table that vector 1Fh
        // points to.
        if (c.mode == MODE_CGA) {
            EXPECT_EQ(pc::dos_get_vector(0x1F), pc::Vector::data(HIGH_FONT));
        }
    }
}

TEST(DisplayInit, WithoutAGraphicsAdapterFailsAndTouchesNothing) {
    test::TestMachine t{with_adapter(pc::Adapter::Mda)};
    program_state.screen = {};
    monochrome = 0;
    // Read before the call, so the check below holds whatever shape the machine starts with.
    const uint16_t shape = cursor_shape_get();
    EXPECT_EQ(display_init(), 0);
    EXPECT_EQ(program_state.screen.mode, 0);
    EXPECT_EQ(program_state.screen.text_rows, 0);
    EXPECT_EQ(cursor_shape_get(), shape);
    EXPECT_EQ(monochrome, 0);
}

struct MonoCase {
    uint8_t ch, attr;
    bool inverted;  // drawn black on white
};

TEST(DrawGlyph, TwoColourModeInvertsTheCellsTheTableNames) {
    const MonoCase cases[] = {
        {'A', 0x1F, false},  // white on blue: a highlighted item stands out on the black-glyph bar
        {'A', 0x17, true},
        {'A', 0x70, true},
        {'A', 0x71, false},
        {'A', 0x4F, false},
        {'A', 0x00, true},
        {'A', 0x07, true},
        {'A', 0xFF, true},
        {0xC4, 0x1F, false},  // codes from 80h come from the program's
                              // own font
        {0xDB, 0x30, true},
    };
    test::TestMachine t{with_adapter(pc::Adapter::Cga)};
    ASSERT_EQ(display_init(), MODE_CGA);
    const host::ScreenReader reader(t.machine);
    for (const MonoCase& c : cases) {
        const uint8_t cell[] = {c.ch, c.attr};
        put_cells(cell, sizeof cell, 3, 5);
        // Both fonts hold 8 bytes a glyph, but HIGH_FONT starts at code 80h: C4h lies at 44h * 8 =
        // 544.
        const uint8_t* glyph = c.ch < 0x80 ? pc::rom_font_8x8() + c.ch * 8 : HIGH_FONT + (c.ch - 0x80) * 8;
        for (int i = 0; i < 8; ++i) {
            const int y = 3 * 8 + i;
            // The ~ works on an int and sets the upper bits too; without the cast no inverted byte
            // would match.
            const uint8_t expected = c.inverted ? static_cast<uint8_t>(~glyph[i]) : glyph[i];
            EXPECT_EQ(t.machine.cga_memory().data()[(y & 1) * 0x2000 + (y >> 1) * 80 + 5], expected)
                << std::hex << int{c.ch} << " " << int{c.attr} << " row " << i;
        }
        if (c.ch == 0xDB) continue;  // a block reads as a blank
        EXPECT_EQ(reader.cell(3, 5).ch, c.ch);
        EXPECT_EQ(reader.cell(3, 5).fg, c.inverted ? 0 : 15) << std::hex << int{c.attr};
    }
}

TEST(DrawGlyph, ACellDrawnTwiceShowsOnlyTheSecond) {
    for (pc::Adapter adapter : {pc::Adapter::Vga, pc::Adapter::Ega64, pc::Adapter::Cga}) {
        test::TestMachine t{with_adapter(adapter)};
        ASSERT_NE(display_init(), 0);
        const uint8_t white[] = {' ', 0xFF}, first[] = {'W', 0x1E}, second[] = {'i', 0x42};
        // Attribute FFh makes a blank solid white, so its bytes have every plane bit set for the
        // latches to pick up.
        put_cells(white, sizeof white, 0, 20);
        put_cells(first, sizeof first, 0, 10);
        put_cells(second, sizeof second, 0, 12);  // the same glyph on a fresh cell
        // Latches full of set bits, as a read of the white cell leaves them.
        pc::vram_read(program_state.screen.mode == MODE_CGA ? pc::CGA_SEGMENT : pc::EGA_SEGMENT,
                      cell_address(0, 20));
        // Drawn over the W with the latches full: any bit kept from either would make this cell
        // differ from the one at column 12.
        put_cells(second, sizeof second, 0, 10);
        EXPECT_EQ(cell_pixels(t.machine, 0, 10), cell_pixels(t.machine, 0, 12)) << static_cast<int>(adapter);
        // One bit a pixel cannot hold colours 2 and 4, so the attribute 42h is read back only in
        // the planar modes.
        if (adapter != pc::Adapter::Cga) {
            const host::Cell cell = host::ScreenReader(t.machine).cell(0, 10);
            EXPECT_EQ(cell, (host::Cell{'i', false, 2, 4}));
        }
    }
}

TEST(TextCells, LandAtTheCursorAndOnlyCharactersAndStringsMoveIt) {
    test::TestMachine t;
    ASSERT_EQ(display_init(), MODE_EGA_HI);
    const host::ScreenReader reader(t.machine);
    cursor_set(0, 2);
    put_string("Files", 0x17);
    // Row in the high byte, column in the low one: from column 2, five characters end at column 7.
    EXPECT_EQ(cursor_get(), 0x0007);
    put_char('!', 0x1F);
    EXPECT_EQ(cursor_get(), 0x0008);
    const uint8_t cells[] = {'O', 0x4F, 'K', 0x4E};
    // The last two cells of the screen, written as character and attribute pairs; the cursor must
    // stay at column 8.
    put_cells(cells, sizeof cells, 24, 78);
    EXPECT_EQ(cursor_get(), 0x0008);
    EXPECT_EQ(reader.text(0).substr(0, 9), "  Files! ");
    EXPECT_EQ(reader.cell(0, 6), (host::Cell{'s', false, 7, 1}));
    EXPECT_EQ(reader.cell(0, 7), (host::Cell{'!', false, 15, 1}));
    EXPECT_EQ(reader.cell(24, 78), (host::Cell{'O', false, 15, 4}));
    EXPECT_EQ(reader.cell(24, 79), (host::Cell{'K', false, 14, 4}));
}

TEST(TextCells, AnEmptyStringDrawsNothingAndLeavesTheCursor) {
    test::TestMachine t;
    ASSERT_EQ(display_init(), MODE_EGA_HI);
    cursor_set(5, 40);
    // Attribute 4Fh has a red background, so even one blank drawn by mistake would change these
    // pixels.
    const std::vector<uint8_t> before = cell_pixels(t.machine, 5, 40);
    put_string("", 0x4F);
    // Row 5, column 28h = 40, as set above.
    EXPECT_EQ(cursor_get(), 0x0528);
    EXPECT_EQ(cell_pixels(t.machine, 5, 40), before);
}

struct ShapeCase {
    pc::Adapter adapter;
    uint16_t shape;
};

TEST(CursorShape, NormalFollowsTheBiosMode) {
    for (const ShapeCase& c : {ShapeCase{pc::Adapter::Mda, 0x0B0C}, ShapeCase{pc::Adapter::Vga, 0x0607},
                               ShapeCase{pc::Adapter::Cga, 0x0607}}) {
        test::TestMachine t{with_adapter(c.adapter)};
        // Hidden first, so that the shape checked afterwards must come from cursor_shape_normal
        // and not from the start state.
        cursor_hide();
        EXPECT_EQ(cursor_shape_get(), CURSOR_INVISIBLE);
        cursor_shape_normal();
        EXPECT_EQ(cursor_shape_get(), c.shape);
    }
}

TEST(DesktopPaint, FillsBelowTheMenuBarWithThePatternAndGivesTheFillMaskBack) {
    for (pc::Adapter adapter : {pc::Adapter::Vga, pc::Adapter::Ega64}) {
        test::TestMachine t{with_adapter(adapter)};
        ASSERT_NE(display_init(), 0);
        // Eight different bytes, so a mask given back only in part or out of order is noticed.
        const uint8_t mask[8] = {1, 2, 3, 4, 5, 6, 7, 8};
        pc::graph_set_fill_mask(mask);
        const int shows = t.machine.mouse().show_count();
        desktop_paint(9);
        // Each hiding of the pointer during the paint must be matched by a showing.
        EXPECT_EQ(t.machine.mouse().show_count(), shows);
        uint8_t after[8];
        pc::graph_get_fill_mask(after);
        EXPECT_EQ(std::vector<uint8_t>(after, after + 8), std::vector<uint8_t>(mask, mask + 8));
        // Counted rather than expected one by one: a broken fill would otherwise report up to
        // 224,000 pixels.
        int wrong = 0;
        for (int y = 0; y < program_state.screen.height_px; ++y) {
            for (int x = 0; x < 640; ++x) {
                // The pattern is anchored to the top of the screen, not to the bar's lower edge:
                // with 14-line cells the first painted line uses pattern row 14 % 8 = 6, with
                // 8-line cells row 0.
                const bool ink = y >= cell_height() && (DESKTOP_PATTERN[y % 8] >> (7 - x % 8)) & 1;
                wrong += t.machine.planar_memory().pixel(x, y) != (ink ? 9 : 0);
            }
        }
        EXPECT_EQ(wrong, 0) << static_cast<int>(adapter);
        // The loop takes its expectation from DESKTOP_PATTERN itself; these two fixed pixels would
        // also catch a wrong table.
        EXPECT_EQ(t.machine.planar_memory().pixel(0, cell_height()), 9);  // CC: the first pixel is ink
        EXPECT_EQ(t.machine.planar_memory().pixel(0, cell_height() + 1), 0);
    }
}

TEST(DesktopPaint, TheStartUpDesktopIsBlackInTheTwoColourMode) {
    test::TestMachine t{with_adapter(pc::Adapter::Cga)};
    ASSERT_EQ(display_init(), MODE_CGA);
    const uint8_t* cga = t.machine.cga_memory().data();
    // 4000h bytes cover both line banks, including the bytes past the 8000 that each bank shows.
    EXPECT_EQ(std::vector<uint8_t>(cga, cga + 0x4000), std::vector<uint8_t>(0x4000, 0));
}

}  // namespace
