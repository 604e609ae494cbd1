/*
 * Draws panels in pixels from cell coordinates and puts the old picture back when they close. The
 * saved image block itself travels to the caller as an opaque PanelSave pointer, and panel_close
 * turns it back and frees it. Overlapping panels must close in reverse order of opening, since
 * each block holds the screen as it was just before its panel. Drawing and saving happen with the
 * mouse pointer hidden, so that it neither gets into a saved image nor is drawn over.
 */
#include "screen/panels.h"

#include <algorithm>
#include <cstdio>

#include "frame/program_state.h"
#include "pc/lib/graph.h"
#include "pc/lib/memory.h"
#include "screen/display.h"
#include "screen/input.h"

namespace {

constexpr uint8_t SOLID[8] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};

constexpr uint8_t PERCENT_MONO_ATTR = 0x70;
constexpr uint8_t FULL_BLOCK = 0xDB;
constexpr uint8_t BAR_MONO_ATTR = 0x00;  // black full blocks
constexpr uint8_t BAR_ATTR = 0x10;       // blue spaces

// Both corners belong to the rectangle.
struct PixelRect {
    int16_t x1, y1, x2, y2;
};

// The far corner is the last pixel of the last cell. With 8 x 14 cells, (2, 3)-(4, 10) gives x 24
// to 87 and y 28 to 69.
PixelRect pixels_of(int16_t row1, int16_t col1, int16_t row2, int16_t col2) {
    const auto cw = static_cast<int16_t>(program_state.screen.cell_width());
    const auto ch = static_cast<int16_t>(program_state.screen.cell_height());
    return {static_cast<int16_t>(cw * col1), static_cast<int16_t>(ch * row1),
            static_cast<int16_t>(cw * (col2 + 1) - 1), static_cast<int16_t>(ch * (row2 + 1) - 1)};
}

// Outline one pixel in from the right and bottom edges, the shadow in the pixels left over: one
// row under the panel from two pixels in, two columns at its right from one pixel down.
void panel_draw(const PixelRect& r, int16_t colour) {
    // The face is filled through the current fill mask, so a pattern left there would show in it.
    // For x 24-87 and y 28-69 the outline ends at 85 and 68, the face covers 25-84 and 29-67, and
    // the shadow takes columns 86-87 and row 69.
    fill_mask_solid();
    pc::graph_set_color(0);
    pc::graph_rectangle(pc::Fill::Border, r.x1, r.y1, static_cast<int16_t>(r.x2 - 2),
                        static_cast<int16_t>(r.y2 - 1));
    pc::graph_move_to(static_cast<int16_t>(r.x1 + 2), r.y2);
    pc::graph_line_to(r.x2, r.y2);
    pc::graph_line_to(r.x2, static_cast<int16_t>(r.y1 + 1));
    pc::graph_move_to(static_cast<int16_t>(r.x2 - 1), static_cast<int16_t>(r.y1 + 1));
    pc::graph_line_to(static_cast<int16_t>(r.x2 - 1), r.y2);
    pc::graph_set_color(colour);
    pc::graph_rectangle(pc::Fill::Interior, static_cast<int16_t>(r.x1 + 1), static_cast<int16_t>(r.y1 + 1),
                        static_cast<int16_t>(r.x2 - 3), static_cast<int16_t>(r.y2 - 2));
}

void text_lines_draw(const TextLine* line) {
    mouse_hide();
    // Rows and columns are screen cells, not offsets within the panel, so moving a panel means
    // changing its lines too.
    for (; line && line->row >= 0; ++line) {
        cursor_set(static_cast<uint16_t>(line->row), static_cast<uint16_t>(line->col));
        put_string(line->text, line->attribute);
    }
    mouse_show();
}

// A total of 0 has nothing to show progress of: it reads as 0 %. A done beyond the total counts
// as the total, so the bar never leaves its track.
int32_t percent_of(uint16_t done, uint16_t total) {
    if (total == 0) return 0;
    // Rounds down, so 100 appears only when done reaches the total; 1 of 3 gives 33. The product
    // needs 32 bits, as done can be 65535.
    return 100 * int32_t{std::min(done, total)} / total;
}

}  // namespace

void fill_mask_solid() {
    pc::graph_set_fill_mask(SOLID);
}

PanelSave* panel_open(int16_t row1, int16_t col1, int16_t row2, int16_t col2, int16_t colour) {
    const PixelRect r = pixels_of(row1, col1, row2, col2);
    // In monochrome a black face stays black and every other colour becomes 1.
    if (monochrome && colour != 0) colour = 1;
    const uint32_t size = pc::graph_image_size(r.x1, r.y1, r.x2, r.y2);
    mouse_hide();
    uint8_t* block = pc::dos_alloc_far(size);
    // Must precede panel_draw, or the panel would be saved instead of what lies under it.
    if (block) pc::graph_get_image(r.x1, r.y1, r.x2, r.y2, block);
    panel_draw(r, colour);
    mouse_show();
    return reinterpret_cast<PanelSave*>(block);
}

void panel_close(int16_t row1, int16_t col1, PanelSave* save) {
    if (!save) return;
    uint8_t* block = reinterpret_cast<uint8_t*>(save);
    mouse_hide();
    const ScreenMetrics& s = program_state.screen;
    // Only the top-left cell is needed because the image carries its own size; it must be the cell
    // given to panel_open.
    pc::graph_put_image(static_cast<int16_t>(s.cell_width() * col1),
                        static_cast<int16_t>(s.cell_height() * row1), block, pc::PutAction::Copy);
    mouse_show();
    pc::dos_free_far(block);
}

PanelSave* panel_show(const PanelDef* def) {
    PanelSave* save = panel_open(def->row1, def->col1, def->row2, def->col2, def->colour);
    text_lines_draw(def->lines);
    return save;
}

void panel_message(const PanelDef* def) {
    PanelSave* save = panel_show(def);
    wait_key_or_click();
    panel_close(def->row1, def->col1, save);
}

void message_panel_message(const MessagePanel* panel) {
    // The temporary record borrows the panel's lines, which is enough because panel_message
    // returns only after the panel is closed.
    const PanelDef def = {panel->row1, panel->col1, panel->row2, panel->col2, panel->colour, panel->lines};
    panel_message(&def);
}

void progress_bar(uint16_t from_left, uint16_t done, uint16_t total, uint16_t row, uint16_t col,
                  uint16_t width, uint8_t attr) {
    const int32_t percent = percent_of(done, total);
    // Whole cells, taken from the rounded percentage: 33 % of 40 cells is 13.
    const int32_t filled = percent * width / 100;
    mouse_hide();
    cursor_set(static_cast<uint16_t>(row - 1), static_cast<uint16_t>(col + width / 2 - 1));
    char text[16];
    std::snprintf(text, sizeof text, "%d%%", static_cast<int>(percent));
    put_string(text, monochrome ? PERCENT_MONO_ATTR : attr);
    if (filled > 0) {
        // Cells are written left to right in both cases; growing from the right only moves the
        // start. With col 20, width 40 and 13 filled, it starts at 47 and ends at 59.
        cursor_set(row, static_cast<uint16_t>(from_left ? col : col + width - filled));
        const bool mono = monochrome || program_state.screen.mode == MODE_CGA;
        for (int32_t i = 0; i < filled; ++i)
            put_char(mono ? FULL_BLOCK : ' ', mono ? BAR_MONO_ATTR : BAR_ATTR);
    }
    mouse_show();
}
