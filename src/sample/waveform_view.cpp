#include "sample/waveform_view.h"

#include <cstdio>

#include "frame/program_load.h"
#include "frame/program_state.h"
#include "pc/lib/dos.h"
#include "pc/lib/graph.h"
#include "sample/sample_store.h"
#include "screen/display.h"
#include "screen/input.h"
#include "screen/panels.h"

int32_t view_zoom = 100;
int32_t view_start = 0;

void waveform_view_load() {
    view_zoom = 100;
    view_start = 0;
}

namespace {

constexpr int16_t SCREEN_RIGHT = 639;
constexpr int32_t MAX_ZOOM = 1000;
// NOTE: the start line is written through the teletype from column 64: a start of seven digits
// would reach the last cell of the screen, and the teletype would scroll the whole screen up.
// Panning stops short of that, far past the end of the store.
constexpr int32_t MAX_VIEW_START = 999999;

constexpr int16_t TRACE_LINE_COLOUR = 5;  // magenta
constexpr int16_t TRACE_POINT_COLOUR = 15;
constexpr int16_t BUTTON_COLOUR = 5;
constexpr int16_t OUTLINE_COLOUR = 0;
constexpr uint8_t BUTTON_GLYPH_ATTRIBUTE = 0x50;  // black on magenta

struct ViewGeometry {
    int16_t top, middle, bottom;    // the frame lines
    int16_t band_top, band_bottom;  // the rows cleared before drawing
    uint8_t sample_shift;           // 12-bit samples to the band's levels
    int16_t frame_colour;
};

constexpr ViewGeometry TWO_COLOUR_GEOMETRY = {54, 117, 181, 48, 187, 5, 1};
// Laid out for 350 lines; in the 200-line mode the screen cuts off the part below.
constexpr ViewGeometry GEOMETRY = {62, 189, 317, 56, 323, 4, 4};

struct ButtonFace {
    int16_t x1, y1, x2, y2;
    uint8_t glyph;
    uint16_t row, col;  // text cursor for the glyph
};

// NOTE: columns 241 and 244 lie past the end of text row 1; the cell address they give is that
// of columns 1 and 4 three pixel rows further down, where the glyphs belong.
constexpr ButtonFace BUTTON_FACES[] = {
    {1, 15, 22, 33, 'Z', 1, 241},    // Zoom In
    {1, 36, 22, 54, 'z', 3, 1},      // Zoom Out
    {25, 15, 46, 33, 0x1A, 1, 244},  // Pan Right
    {25, 36, 46, 54, 0x1B, 3, 4},    // Pan Left
};
constexpr int16_t BUTTONS_X1 = 0, BUTTONS_Y1 = 14, BUTTONS_X2 = 46, BUTTONS_Y2 = 55;

bool two_colour_mode() {
    return program_state.screen.mode == MODE_CGA;
}

const ViewGeometry& geometry() {
    return two_colour_mode() ? TWO_COLOUR_GEOMETRY : GEOMETRY;
}

void frame_draw(const ViewGeometry& g) {
    fill_mask_solid();
    pc::graph_set_color(0);
    pc::graph_rectangle(pc::Fill::Interior, 0, g.band_top, SCREEN_RIGHT, g.band_bottom);
    pc::graph_set_color(g.frame_colour);
    for (const int16_t y : {g.top, g.middle, g.bottom}) {
        pc::graph_move_to(0, y);
        pc::graph_line_to(SCREEN_RIGHT, y);
    }
}

// Every sample of the visible span is walked, also where many fall on one column: the lines
// between them show the column's whole range. A point equal to the one before draws nothing.
// NOTE: each line is drawn over its start point, which is set white again right after; the white
// of its end point is left to the next line's turn, and only the last point is set white at once.
void trace_draw(const ViewGeometry& g) {
    int16_t previous_x = 0, previous_y = 0;
    bool line_drawn = false;
    for (int32_t i = 0; view_start + i < SAMPLE_COUNT; ++i) {
        const int32_t x = view_zoom * i * SCREEN_RIGHT / SAMPLE_COUNT;
        if (x > SCREEN_RIGHT) break;
        const auto px = static_cast<int16_t>(x);
        const auto py = static_cast<int16_t>(
            g.bottom - (sample_get(static_cast<uint16_t>(view_start + i)) >> g.sample_shift));
        if (i == 0) {
            pc::graph_set_color(TRACE_POINT_COLOUR);
            pc::graph_move_to(px, py);
            pc::graph_set_pixel(px, py);
        } else if (px != previous_x || py != previous_y) {
            pc::graph_set_color(TRACE_LINE_COLOUR);
            pc::graph_line_to(px, py);
            pc::graph_set_color(TRACE_POINT_COLOUR);
            pc::graph_set_pixel(previous_x, previous_y);
            line_drawn = true;
        }
        previous_x = px;
        previous_y = py;
    }
    if (line_drawn) pc::graph_set_pixel(previous_x, previous_y);
}

void status_line(uint16_t row, const char* format, int32_t value) {
    char text[24];
    std::snprintf(text, sizeof text, format, static_cast<long>(value));
    cursor_set(row, 64);
    pc::dos_write_stdout(text);
}

void button_draw(const ButtonFace& b) {
    pc::graph_set_color(BUTTON_COLOUR);
    pc::graph_rectangle(pc::Fill::Interior, b.x1, b.y1, b.x2, b.y2);
    cursor_set(b.row, b.col);
    put_char(b.glyph, BUTTON_GLYPH_ATTRIBUTE);
    pc::graph_set_color(OUTLINE_COLOUR);
    pc::graph_rectangle(pc::Fill::Border, static_cast<int16_t>(b.x1 - 1), static_cast<int16_t>(b.y1 - 1),
                        static_cast<int16_t>(b.x2 + 1), static_cast<int16_t>(b.y2 + 1));
}

// About a quarter of the visible span.
int32_t pan_step() {
    return SAMPLE_COUNT / (4 * view_zoom);
}

int16_t redrawn() {
    waveform_draw();
    return 0;
}

}  // namespace

void waveform_draw() {
    const ViewGeometry& g = geometry();
    mouse_hide();
    frame_draw(g);
    view_status_draw();
    trace_draw(g);
    mouse_show();
}

void view_status_draw() {
    mouse_hide();
    status_line(23, "  Zoom: %-5ld ", view_zoom);
    status_line(24, " Start: %-5ld ", view_start);
    mouse_show();
}

void zoom_pan_buttons_draw() {
    if (two_colour_mode()) return;
    mouse_hide();
    fill_mask_solid();
    pc::graph_set_color(BUTTON_COLOUR);
    pc::graph_rectangle(pc::Fill::Interior, BUTTONS_X1, BUTTONS_Y1, BUTTONS_X2, BUTTONS_Y2);
    pc::graph_set_color(OUTLINE_COLOUR);
    pc::graph_rectangle(pc::Fill::Border, BUTTONS_X1, BUTTONS_Y1, BUTTONS_X2, BUTTONS_Y2);
    for (const ButtonFace& b : BUTTON_FACES) button_draw(b);
    mouse_show();
}

// From 100: 200, 400, 800, 1000.
int16_t zoom_in() {
    if (view_zoom == MAX_ZOOM) return 0;
    view_zoom = view_zoom <= MAX_ZOOM / 2 ? view_zoom * 2 : MAX_ZOOM;
    return redrawn();
}

int16_t zoom_out() {
    if (view_zoom < 2) return 0;
    view_zoom /= 2;
    return redrawn();
}

int16_t pan_left() {
    if (view_start == 0) return 0;
    const int32_t step = pan_step();
    view_start = view_start >= step ? view_start - step : 0;
    return redrawn();
}

int16_t pan_right() {
    const int32_t step = pan_step();
    if (view_start > MAX_VIEW_START - step) return 0;
    view_start += step;
    return redrawn();
}

void waveform_band(int16_t* top, int16_t* bottom) {
    *top = geometry().band_top;
    *bottom = geometry().band_bottom;
}
