/*
 * Checks panels, their text lines, message boxes and the progress bar by reading back the emulated
 * video memory, as raw pixels or as recognised characters. Each test builds a TestMachine, calls
 * start() to set the video mode, and only then draws. Panels that save what they cover are checked
 * by comparing the whole screen before opening and after closing. Message boxes block until they
 * are answered, so their keys and clicks are scheduled before the call. The variables monochrome,
 * program_state and mouse_state are shared with the drawing code and outlive a single machine.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frame/program_state.h"
#include "host/script/screen_reader.h"
#include "pc/bios_keyboard.h"
#include "pc/cga_memory.h"
#include "pc/mouse_driver.h"
#include "pc/planar_memory.h"
#include "screen/display.h"
#include "screen/input.h"
#include "screen/panels.h"
#include "support/test_machine.h"

namespace {

using test::with_adapter;

// Every pixel colour of the screen, row by row.
std::vector<uint8_t> screen_pixels(pc::Machine& m) {
    std::vector<uint8_t> out;
    for (int y = 0; y < program_state.screen.height_px; ++y) {
        for (int x = 0; x < 640; ++x) {
            // CGA graphics memory keeps even rows from offset 0 and odd rows from 0x2000, 80 bytes
            // a row, with the leftmost pixel in bit 7. Pixel (10, 3) is therefore bit 5 of byte
            // 0x2000 + 80 + 1.
            if (program_state.screen.mode == MODE_CGA)
                out.push_back(
                    (m.cga_memory().data()[(y & 1) * 0x2000 + (y >> 1) * 80 + x / 8] >> (7 - x % 8)) & 1);
            else
                out.push_back(m.planar_memory().pixel(x, y));
        }
    }
    return out;
}

// The characters of `count` cells from (row, col); '?' where no glyph matches.
std::string text_at(const host::ScreenReader& reader, int row, int col, size_t count) {
    std::string out;
    for (size_t i = 0; i < count; ++i) {
        const host::Cell cell = reader.cell(row, col + static_cast<int>(i));
        out += cell.no_match ? '?' : static_cast<char>(cell.ch);
    }
    return out;
}

// The list holds rows of 640, so (200, 150) is entry 96200; the caller must keep x below 640 and y
// below the height of the mode.
uint8_t pixel(const std::vector<uint8_t>& pixels, int x, int y) {
    return pixels[y * 640 + x];
}

// A failed ASSERT leaves only this helper, not the test that called it, so the test still runs on
// after a display that did not start.
void start() {
    ASSERT_NE(display_init(), 0);
}

// What a transfer panel (cells 8-13, 17-63) in mode 10h turns each pixel into; -1 leaves it.
int transfer_panel_pixel(int x, int y) {
    // A character cell is 8 by 14 pixels here: column 17 starts at x 136 and row 8 at y 112, while
    // column 63 ends at x 511 and row 13 at y 195. The outline stops two pixels short on the right
    // and one short at the bottom, which leaves room for the shadow inside the same cells.
    const bool outline =
        ((y == 112 || y == 194) && x >= 136 && x <= 509) || ((x == 136 || x == 509) && y >= 112 && y <= 194);
    // The shadow is the outline's bottom and right edge moved two pixels right and one down, so it
    // starts at x 138 and y 113.
    const bool shadow =
        (y == 195 && x >= 138 && x <= 511) || ((x == 510 || x == 511) && y >= 113 && y <= 195);
    if (outline || shadow) return 0;
    if (x >= 137 && x <= 508 && y >= 113 && y <= 193) return 7;
    return -1;
}

TEST(Panel, DrawsOutlineShadowAndFaceOnExactPixelsAndClosingPutsThemBack) {
    test::TestMachine t;
    start();
    const std::vector<uint8_t> before = screen_pixels(t.machine);
    const int shows = t.machine.mouse().show_count();
    PanelSave* save = panel_open(8, 17, 13, 63, 7);
    ASSERT_NE(save, nullptr);
    // The pointer must be hidden and shown equally often; an uneven count would leave it invisible
    // or on the screen while later code draws.
    EXPECT_EQ(t.machine.mouse().show_count(), shows);
    const std::vector<uint8_t> drawn = screen_pixels(t.machine);
    int wrong = 0;
    for (int y = 0; y < 350; ++y) {
        for (int x = 0; x < 640; ++x) {
            const int expected = transfer_panel_pixel(x, y);
            // Mismatches are counted rather than checked one by one, so a misplaced panel gives
            // one failure and not up to 224000.
            wrong += pixel(drawn, x, y) != (expected < 0 ? pixel(before, x, y) : expected);
        }
    }
    EXPECT_EQ(wrong, 0);
    // The corners the shadow leaves out keep the desktop.
    EXPECT_EQ(pixel(drawn, 511, 112), pixel(before, 511, 112));
    EXPECT_EQ(pixel(drawn, 137, 195), pixel(before, 137, 195));
    // Closing is given only the top left cell and the save, not the size of the panel, and the
    // full-screen comparison shows that the whole area comes back.
    panel_close(8, 17, save);
    EXPECT_EQ(screen_pixels(t.machine), before);
}

TEST(Panel, WithoutMemoryIsDrawnAndClosingRestoresNothing) {
    pc::MachineConfig config;
    config.far_memory = 1024;
    test::TestMachine t{config};
    start();
    // A null save means only that the background could not be kept: the panel is on the screen all
    // the same, and panel_close has to accept the null.
    EXPECT_EQ(panel_open(8, 17, 13, 63, 7), nullptr);
    const std::vector<uint8_t> drawn = screen_pixels(t.machine);
    EXPECT_EQ(pixel(drawn, 200, 150), 7);
    panel_close(8, 17, nullptr);
    EXPECT_EQ(screen_pixels(t.machine), drawn);
}

struct FaceCase {
    pc::Adapter adapter;
    uint8_t monochrome;
    int16_t colour;
    uint8_t face;
};

TEST(Panel, OnAMonochromeDisplayEveryFaceButBlackIsColourOne) {
    const FaceCase cases[] = {
        {pc::Adapter::Vga, 0, 4, 4}, {pc::Adapter::Vga, 1, 4, 1}, {pc::Adapter::Vga, 1, 7, 1},
        {pc::Adapter::Vga, 1, 0, 0}, {pc::Adapter::Cga, 0, 7, 1},  // the two-colour mode sets the flag
    };
    for (const FaceCase& c : cases) {
        test::TestMachine t{with_adapter(c.adapter)};
        // The flag is set before start() because starting the display can change it: the CGA case
        // goes in with 0 and still gets colour 1.
        monochrome = c.monochrome;
        start();
        panel_open(5, 18, 14, 60, c.colour);
        // Pixel (300, 100) lies in column 37, and in row 7 with 14-line rows or row 12 with 8-line
        // rows, so it is on the face in both modes.
        EXPECT_EQ(pixel(screen_pixels(t.machine), 300, 100), c.face)
            << c.colour << " mono " << int{c.monochrome};
    }
}

// Each entry is row, column, attribute and text. The attribute has the background in its high four
// bits and the text colour in its low four, so 0x71 reads back as colour 1 on 7.
const TextLine TWO_LINES[] = {{9, 20, 0x70, "SENDING"}, {12, 19, 0x71, "COMPUTER"}, END_OF_LINES};
// Nothing after the end mark is read.
const TextLine NO_LINES[] = {END_OF_LINES, {9, 20, 0x70, "NEVER"}};

TEST(PanelShow, DrawsTheTextLinesUpToTheEndMark) {
    test::TestMachine t;
    start();
    const host::ScreenReader reader(t.machine);
    const PanelDef two = {8, 17, 13, 63, 7, TWO_LINES};
    PanelSave* save = panel_show(&two);
    EXPECT_EQ(text_at(reader, 9, 20, 7), "SENDING");
    EXPECT_EQ(reader.cell(12, 19), (host::Cell{'C', false, 1, 7}));
    panel_close(8, 17, save);

    // An empty panel is drawn and photographed first; a definition whose list begins with the end
    // mark must give exactly the same picture, so a stray "NEVER" would show as a difference.
    save = panel_open(8, 17, 13, 63, 7);
    const std::vector<uint8_t> bare = screen_pixels(t.machine);
    panel_close(8, 17, save);
    const PanelDef none = {8, 17, 13, 63, 7, NO_LINES};
    panel_show(&none);
    EXPECT_EQ(screen_pixels(t.machine), bare);
}

enum class Ends { Key, Click };

TEST(PanelMessage, StaysUntilAKeyOrAFullClickThenIsGone) {
    static const TextLine lines[] = {{10, 25, 0x4E, "Drive not ready"}, END_OF_LINES};
    const PanelDef def = {9, 20, 11, 60, 4, lines};
    for (Ends ends : {Ends::Key, Ends::Click}) {
        test::TestMachine t;
        t.input.at_ms(100,
                      [](pc::Machine& m) { EXPECT_TRUE(host::ScreenReader(m).contains("Drive not ready")); });
        if (ends == Ends::Key) {
            t.input.at_ms(300, [](pc::Machine& m) { m.keyboard().press(KEY_ENTER); });
        } else {
            // The button goes down at 200 ms and up at 300 ms. As the box must still be there at
            // 300 ms, the press alone may not close it.
            t.input.at_ms(200, [](pc::Machine& m) { m.mouse().host_button(pc::MouseButton::Left, true); });
            t.input.at_ms(300, [](pc::Machine& m) { m.mouse().host_button(pc::MouseButton::Left, false); });
        }
        start();
        // Button state left by the previous round would otherwise carry over into this one, since
        // mouse_state does not belong to the machine.
        mouse_state = {};
        program_state.mouse_available = 1;
        mouse_install_handler(MOUSE_EVENT_MASK);
        const std::vector<uint8_t> before = screen_pixels(t.machine);
        panel_message(&def);
        EXPECT_GE(t.now_ms(), 300u);
        EXPECT_EQ(screen_pixels(t.machine), before);
        // The handler is taken out while its machine still exists; the next round builds a new
        // machine and installs it again.
        mouse_restore_handler();
    }
}

TEST(MessagePanelMessage, ShowsItsOwnLineFilledInAtRunTime) {
    test::TestMachine t;
    // This runs from inside the blocking call: it reads the text at the place set below and then
    // presses Esc, without which the box would stay up.
    t.input.at_ms(100, [](pc::Machine& m) {
        EXPECT_EQ(text_at(host::ScreenReader(m), 10, 30, 9), "Disk full");
        m.keyboard().press(KEY_ESC);
    });
    start();
    static MessagePanel panel = {9, 21, 11, 58, 4, {{10, 0, 0x4E, nullptr}, END_OF_LINES}};
    // The panel carries its own line array, so column and text can be filled in just before
    // showing; the text pointer starts out null and must be set first.
    panel.lines[0].col = 30;
    panel.lines[0].text = "Disk full";
    const std::vector<uint8_t> before = screen_pixels(t.machine);
    message_panel_message(&panel);
    EXPECT_GE(t.now_ms(), 100u);
    EXPECT_EQ(screen_pixels(t.machine), before);
}

struct BarCase {
    const char* name;
    // The share is cut down to whole cells and whole percent: 97 of 322 on 24 cells gives 7 cells
    // and 30%. With from_left 0 the bar ends at the right edge, so 8 of 32 fills 6 cells from
    // column 29 + 24 - 6 = 47.
    uint16_t from_left, done, total, row, col, width;
    uint8_t monochrome;
    std::string text;  // at row - 1 from text_col
    int text_col;
    int first, filled;  // the filled cells
};

TEST(ProgressBar, WritesThePercentageAboveAndFillsTheShareOfTheTrack) {
    // The percentage starts 11 columns right of the track's first cell whatever its length, so
    // "0%" and "100%" begin in the same column.
    const BarCase cases[] = {
        {"transfer, full", 1, 32, 32, 12, 29, 24, 0, "100%", 40, 29, 24},
        {"transfer, half", 1, 16, 32, 12, 29, 24, 0, "50%", 40, 29, 12},
        {"receiving grows from the right", 0, 8, 32, 12, 29, 24, 0, "25%", 40, 47, 6},
        {"nothing done", 1, 0, 32, 12, 29, 24, 0, "0%", 40, 29, 0},
        {"conversion", 1, 97, 322, 9, 28, 24, 0, "30%", 39, 28, 7},
        {"too little for a cell", 1, 3, 322, 9, 28, 24, 0, "0%", 39, 28, 0},
        {"a total of nothing is nothing done", 1, 0, 0, 9, 28, 24, 0, "0%", 39, 28, 0},
        {"done beyond the total stays in the track", 0, 40, 32, 12, 29, 24, 0, "100%", 40, 29, 24},
        {"monochrome", 1, 32, 32, 12, 29, 24, 1, "100%", 40, 29, 24},
    };
    for (const BarCase& c : cases) {
        test::TestMachine t;
        monochrome = c.monochrome;
        start();
        const host::ScreenReader reader(t.machine);
        const PanelDef bare = {8, 17, 13, 63, 7, nullptr};
        // A null line list is allowed and gives a panel without text.
        panel_show(&bare);
        const int shows = t.machine.mouse().show_count();
        progress_bar(c.from_left, c.done, c.total, c.row, c.col, c.width, 0x71);
        EXPECT_EQ(t.machine.mouse().show_count(), shows);
        const int text_row = c.row - 1;
        EXPECT_EQ(text_at(reader, text_row, c.text_col, c.text.size()), c.text) << c.name;
        const host::Cell digit = reader.cell(text_row, c.text_col);
        EXPECT_EQ(digit.fg, c.monochrome ? 0 : 1) << c.name;
        // The number keeps background 7 even on a monochrome display, where the panel's face
        // around it is colour 1.
        EXPECT_EQ(digit.bg, 7) << c.name;
        // The filled cells are blue, or black blocks; the rest of the face is as it was.
        const int face = c.monochrome ? 1 : 7;
        // Columns 18 to 62 are the inside of the panel; the frame columns 17 and 63 are left out
        // because outline and shadow run through them.
        for (int col = 18; col <= 62; ++col) {
            const bool filled = col >= c.first && col < c.first + c.filled;
            EXPECT_EQ(reader.cell(c.row, col).bg, filled ? (c.monochrome ? 0 : 1) : face)
                << c.name << " col " << col;
        }
    }
}

TEST(ProgressBar, TheTwoColourModeDrawsBlackBlocksOnTheWhiteFace) {
    test::TestMachine t{with_adapter(pc::Adapter::Cga)};
    start();
    const PanelDef bare = {8, 17, 13, 63, 7, nullptr};
    panel_show(&bare);
    progress_bar(1, 16, 32, 12, 29, 24, 0x71);
    const host::ScreenReader reader(t.machine);
    EXPECT_EQ(text_at(reader, 11, 40, 3), "50%");
    EXPECT_EQ(reader.cell(11, 40).fg, 0);  // 0x70: black on white
    // Half of 24 cells is 12, so columns 29 to 40 are black; column 28 and columns 41 and 42 show
    // that the bar does not spill over either end.
    for (int col = 28; col <= 42; ++col)
        EXPECT_EQ(reader.cell(12, col).bg, col >= 29 && col < 41 ? 0 : 15) << col;
}

}  // namespace
