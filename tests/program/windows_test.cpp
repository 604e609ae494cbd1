/*
 * Checks that windows land on the expected cells of a graphics screen and that closing them puts
 * video memory back byte for byte. A test builds its machine first, because the display calls act
 * on the bound machine, then sets the screen, opens blank windows and compares snapshots of video
 * memory. Where a box's place matters it is red, so single corner pixels show where it lies.
 */
#include <gtest/gtest.h>

#include <vector>

#include "frame/program_state.h"
#include "pc/bios_keyboard.h"
#include "pc/cga_memory.h"
#include "pc/lib/bios.h"
#include "pc/mouse_driver.h"
#include "pc/planar_memory.h"
#include "program/config_with.h"
#include "screen/display.h"
#include "screen/windows.h"
#include "support/test_machine.h"

namespace {

constexpr uint8_t WINDOW_ATTRIBUTE = 0x4E;  // yellow on red: no desktop pixel is red

// A window of blanks in one attribute.
struct BlankWindow {
    BlankWindow(uint16_t width, uint16_t rows, uint8_t attribute = WINDOW_ATTRIBUTE)
        : cells(width * rows * 2) {
        for (size_t i = 0; i < cells.size(); i += 2) {
            cells[i] = ' ';
            cells[i + 1] = attribute;
        }
        // The image points into this object's own buffer, so the object must outlive its use; 79
        // by 10 cells take 1580 bytes.
        image = {width, static_cast<uint16_t>(cells.size()), cells.data()};
    }
    std::vector<uint8_t> cells;
    WindowImage image;
};

void start_display() {
    ASSERT_NE(display_init(), 0);
}

// The colour of the top-left pixel of a cell in the planar modes.
uint8_t cell_colour(pc::Machine& m, int row, int col) {
    const int cell_height = program_state.screen.height_px / 25;
    return m.planar_memory().pixel(col * 8, row * cell_height);
}

// Video memory as the adapter holds it: the four planes, or the CGA bytes.
std::vector<uint8_t> video_memory(pc::Machine& m) {
    // The two pointers form an iterator range, so this copies 0x4000 bytes.
    if (program_state.screen.mode == 0x06) return {m.cga_memory().data(), m.cga_memory().data() + 0x4000};
    std::vector<uint8_t> all;
    for (int p = 0; p < pc::PLANE_COUNT; ++p)
        all.insert(all.end(), m.planar_memory().plane(p), m.planar_memory().plane(p) + 80 * 350);
    return all;
}

struct BoxCase {
    uint16_t width, rows;
    int row, col;
};

TEST(MessageBox, IsCentredOnTheGridAndRemovedByAKey) {
    // Expected columns are (80 - width) / 2, so 39 gives 20; expected rows are 11 - rows / 2 in
    // whole numbers, so 10 gives 6 and 7 gives 8.
    const BoxCase cases[] = {{79, 10, 6, 0}, {39, 5, 9, 20}, {39, 7, 8, 20}, {39, 8, 7, 20}};
    for (const BoxCase& c : cases) {
        test::TestMachine t;
        // message_box returns only after a key, so the checks must be scheduled beforehand and run
        // while it waits; the press at their end releases it.
        t.input.at_ms(500, [&c](pc::Machine& m) {
            const int last_row = c.row + c.rows - 1, last_col = c.col + c.width - 1;
            // A blank shows only its background, the high half of the attribute: 0x4E gives 4.
            EXPECT_EQ(cell_colour(m, c.row, c.col), 4);
            EXPECT_EQ(cell_colour(m, last_row, last_col), 4);
            EXPECT_NE(cell_colour(m, c.row - 1, c.col), 4);
            EXPECT_NE(cell_colour(m, last_row + 1, last_col), 4);
            if (c.col > 0) {
                EXPECT_NE(cell_colour(m, c.row, c.col - 1), 4);
            }
            if (last_col < 79) {
                EXPECT_NE(cell_colour(m, last_row, last_col + 1), 4);
            }
            m.keyboard().press(0x1C0D);
        });
        start_display();
        const uint16_t shape = pc::bios_get_cursor(0).shape;
        const std::vector<uint8_t> before = video_memory(t.machine);
        BlankWindow w(c.width, c.rows);
        message_box(&w.image);
        EXPECT_GE(t.now_ms(), 500u);
        EXPECT_EQ(video_memory(t.machine), before) << c.width << "x" << c.rows;
        EXPECT_EQ(pc::bios_get_cursor(0).shape, shape);
    }
}

TEST(Windows, NestedWindowsClosedInReverseOrderLeaveTheScreenAsItWas) {
    for (pc::Adapter adapter : {pc::Adapter::Vga, pc::Adapter::Ega64, pc::Adapter::Cga}) {
        test::TestMachine t{config_with([=](auto& c) { c.adapter = adapter; })};
        start_display();
        cursor_set(0, 2);
        put_string("Files  Edit  MIDI", 0x17);
        const std::vector<uint8_t> before = video_memory(t.machine);
        // The inner window covers rows 5 to 11 and the outer one rows 0 to 9, so closing the inner
        // must bring back both outer window and desktop.
        BlankWindow outer(79, 10, 0x10), inner(39, 7, 0x4E);
        SavedArea* a = window_open(&outer.image, 0, 0);
        SavedArea* b = window_open(&inner.image, 5, 30);
        ASSERT_NE(a, nullptr);
        ASSERT_NE(b, nullptr);
        // Text drawn over a window goes with it.
        const uint8_t text[] = {'O', 0x1F, 'K', 0x1F};
        put_cells(text, sizeof text, 6, 35);
        put_cells(text, sizeof text, 2, 70);
        EXPECT_NE(video_memory(t.machine), before);
        // The inner window's saved area holds pixels of the outer one, so it has to be put back
        // first.
        window_close(b);
        window_close(a);
        EXPECT_EQ(video_memory(t.machine), before) << static_cast<int>(adapter);
    }
}

TEST(Windows, WithoutMemoryTheWindowIsDrawnAndClosingItChangesNothing) {
    test::TestMachine t{config_with([](auto& c) { c.far_memory = 4096; })};
    start_display();
    BlankWindow w(79, 10);
    // 79 x 10 cells of 14 lines in 4 planes make the 44240 bytes.
    EXPECT_EQ(area_size(w.image.byte_count), 6u + 44240u);
    EXPECT_EQ(window_open(&w.image, 6, 0), nullptr);
    const std::vector<uint8_t> drawn = video_memory(t.machine);
    EXPECT_EQ(cell_colour(t.machine, 6, 0), 4);
    // An unpaired hide or show of the mouse pointer while closing would shift this count.
    const int shows = t.machine.mouse().show_count();
    window_close(nullptr);
    EXPECT_EQ(video_memory(t.machine), drawn);
    EXPECT_EQ(t.machine.mouse().show_count(), shows);
}

}  // namespace
