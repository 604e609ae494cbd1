#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "frame/program_state.h"
#include "host/script/screen_reader.h"
#include "pc/bios_video.h"
#include "pc/cga_memory.h"
#include "pc/fonts.h"
#include "pc/lib/graph.h"
#include "pc/lib/memory.h"
#include "pc/planar_memory.h"
#include "program/config_with.h"
#include "program/main_screen.h"
#include "sample/sample_store.h"
#include "sample/waveform_view.h"
#include "screen/display.h"
#include "support/test_machine.h"

namespace {

// The display set up for the adapter and a cleared store, as after start-up.
struct View {
    explicit View(pc::Adapter adapter = pc::Adapter::Vga)
        : t(config_with([=](auto& c) { c.adapter = adapter; })) {
        display_init();
        sample_store = pc::dos_alloc_far(SAMPLE_STORE_BYTES);
        sample_store_clear();
    }
    ~View() {
        pc::dos_free_far(sample_store);
        sample_store = nullptr;
    }
    void fill(uint16_t value) {
        for (uint16_t i = 0; i < SAMPLE_COUNT; ++i) sample_set(i, value);
    }
    int colour(int x, int y) {
        if (program_state.screen.mode == MODE_CGA)
            return t.machine.cga_memory().data()[(y % 2) * 0x2000 + (y / 2) * 80 + x / 8] >> (7 - x % 8) & 1;
        return t.machine.planar_memory().pixel(x, y);
    }
    std::vector<int> whites_on_row(int y) {
        std::vector<int> xs;
        for (int x = 0; x < 640; ++x)
            if (colour(x, y) == 15) xs.push_back(x);
        return xs;
    }
    test::TestMachine t;
};

struct RowCase {
    pc::Adapter adapter;
    uint16_t sample;
    int y;
    int white, frame;  // colours of a trace point and of the frame lines
    int top, middle, bottom, band_top, band_bottom;
};
void PrintTo(const RowCase& c, std::ostream* os) {
    *os << "sample " << std::hex << c.sample
        << (c.adapter == pc::Adapter::Cga ? " in mode 06h" : " in mode 10h");
}

const RowCase ROW_CASES[] = {
    {pc::Adapter::Vga, 0x000, 317, 15, 4, 62, 189, 317, 56, 323},
    {pc::Adapter::Vga, 0x800, 189, 15, 4, 62, 189, 317, 56, 323},
    {pc::Adapter::Vga, 0xFFF, 62, 15, 4, 62, 189, 317, 56, 323},
    {pc::Adapter::Cga, 0x000, 181, 1, 1, 54, 117, 181, 48, 187},
    {pc::Adapter::Cga, 0x800, 117, 1, 1, 54, 117, 181, 48, 187},
    {pc::Adapter::Cga, 0xFFF, 54, 1, 1, 54, 117, 181, 48, 187},
};

class WaveformRows : public testing::TestWithParam<RowCase> {};

// A store of one value at zoom 1 is one run along its row from x 0 to 638; x 639 keeps the frame.
TEST_P(WaveformRows, ASampleValueLandsOnItsRowAndTheBandHoldsOnlyTheFrameBesides) {
    const RowCase& c = GetParam();
    View v(c.adapter);
    v.fill(c.sample);
    view_zoom = 1;
    waveform_draw();
    for (const int x : {0, 300, 638}) EXPECT_EQ(v.colour(x, c.y), c.white) << x;
    EXPECT_EQ(v.colour(639, c.y), c.frame);
    for (int y = c.band_top; y <= c.band_bottom; ++y) {
        if (y == c.y) continue;
        const bool frame_line = y == c.top || y == c.middle || y == c.bottom;
        EXPECT_EQ(v.colour(300, y), frame_line ? c.frame : 0) << "row " << y;
    }
}

INSTANTIATE_TEST_SUITE_P(Values, WaveformRows, testing::ValuesIn(ROW_CASES));

struct SpanCase {
    int32_t zoom, start;
    uint16_t offset;          // of a spike to the top line from the start
    std::vector<int> whites;  // where the spike's point shows on the top line
};
void PrintTo(const SpanCase& c, std::ostream* os) {
    *os << "zoom " << c.zoom << ", start " << c.start << ", spike at +" << c.offset;
}

// x = zoom * i * 639 / 32256: the span ends at the last sample left of x 640 or at the store's end.
const SpanCase SPAN_CASES[] = {
    {1, 0, 32255, {638}},   {100, 0, 323, {639}}, {100, 0, 324, {}},       {100, 5000, 323, {639}},
    {1000, 500, 32, {633}}, {1000, 500, 33, {}},  {100, 32200, 55, {108}},
};

class WaveformSpan : public testing::TestWithParam<SpanCase> {};

TEST_P(WaveformSpan, ShowsTheSamplesThatFallLeftOfTheRightEdge) {
    const SpanCase& c = GetParam();
    View v;
    sample_set(static_cast<uint16_t>(c.start + c.offset), 0xFFF);
    view_zoom = c.zoom;
    view_start = c.start;
    waveform_draw();
    EXPECT_EQ(v.whites_on_row(62), c.whites);
}

INSTANTIATE_TEST_SUITE_P(Spans, WaveformSpan, testing::ValuesIn(SPAN_CASES));

// The walk as written out step by step: for every changed point a magenta line from the point
// before, then both points white.
void literal_trace(int32_t zoom, int32_t start, int bottom, int shift) {
    int previous_x = 0, previous_y = 0;
    for (int32_t i = 0; start + i < SAMPLE_COUNT; ++i) {
        const int32_t x = zoom * i * 639 / SAMPLE_COUNT;
        if (x >= 640) break;
        const int y = bottom - (sample_get(static_cast<uint16_t>(start + i)) >> shift);
        const auto px = static_cast<int16_t>(x), py = static_cast<int16_t>(y);
        if (i == 0) {
            pc::graph_set_color(15);
            pc::graph_move_to(px, py);
            pc::graph_set_pixel(px, py);
        } else if (x != previous_x || y != previous_y) {
            pc::graph_set_color(5);
            pc::graph_line_to(px, py);
            pc::graph_set_color(15);
            pc::graph_set_pixel(static_cast<int16_t>(previous_x), static_cast<int16_t>(previous_y));
            pc::graph_set_pixel(px, py);
        }
        previous_x = px;
        previous_y = py;
    }
}

struct PictureCase {
    pc::Adapter adapter;
    bool white_noise;  // else a tone with hiss
    int32_t zoom, start;
};
void PrintTo(const PictureCase& c, std::ostream* os) {
    *os << (c.adapter == pc::Adapter::Cga ? "mode 06h" : "mode 10h") << (c.white_noise ? ", noise" : ", tone")
        << ", zoom " << c.zoom << ", start " << c.start;
}

const PictureCase PICTURE_CASES[] = {
    {pc::Adapter::Vga, true, 1, 0},         {pc::Adapter::Vga, false, 1, 0},
    {pc::Adapter::Vga, true, 3, 100},       {pc::Adapter::Vga, true, 100, 5000},
    {pc::Adapter::Vga, false, 1000, 32240}, {pc::Adapter::Cga, true, 1, 0},
    {pc::Adapter::Cga, false, 100, 32200},
};

class WaveformPicture : public testing::TestWithParam<PictureCase> {};

// Where lines cross points drawn before them, the order of the drawing decides the colours; the
// trace must come out pixel for pixel as the walk written out draws it.
TEST_P(WaveformPicture, IsThePictureOfTheWalkWrittenOut) {
    const PictureCase& c = GetParam();
    View v(c.adapter);
    std::mt19937 random(5);
    for (uint16_t i = 0; i < SAMPLE_COUNT; ++i) {
        const int tone =
            static_cast<int>(SAMPLE_ZERO + 1500 * std::sin(i / 11.6)) + static_cast<int>(random() % 129) - 64;
        sample_set(i, c.white_noise ? static_cast<uint16_t>(random() & 0xFFF) : static_cast<uint16_t>(tone));
    }
    const bool cga = c.adapter == pc::Adapter::Cga;
    const int first_row = cga ? 48 : 56, last_row = cga ? 183 : 321;  // the band above the status lines
    view_zoom = c.zoom;
    view_start = c.start;
    waveform_draw();
    std::vector<int> drawn;
    for (int y = first_row; y <= last_row; ++y)
        for (int x = 0; x < 640; ++x) drawn.push_back(v.colour(x, y));
    view_start = SAMPLE_COUNT;  // the frame alone
    waveform_draw();
    literal_trace(c.zoom, c.start, cga ? 181 : 317, cga ? 5 : 4);
    size_t at = 0;
    for (int y = first_row; y <= last_row; ++y)
        for (int x = 0; x < 640; ++x) ASSERT_EQ(drawn[at++], v.colour(x, y)) << x << "," << y;
}

INSTANTIATE_TEST_SUITE_P(Pictures, WaveformPicture, testing::ValuesIn(PICTURE_CASES));

TEST(WaveformView, PastTheEndOfTheStoreTheFrameAndStatusAreDrawnButNoTrace) {
    for (const int32_t start : {32256, 40000}) {
        View v;
        view_start = start;
        waveform_draw();
        for (int y = 56; y <= 323; ++y) {
            for (int x = 0; x < 640; x += 7) {
                const bool frame_line = y == 62 || y == 189 || y == 317;
                ASSERT_EQ(v.colour(x, y), frame_line ? 4 : 0) << start << ": " << x << "," << y;
            }
        }
        EXPECT_EQ(test::cells_text(v.t.machine, 24, 64, 14), " Start: " + std::to_string(start) + " ");
    }
}

// The status lines go through standard output at the text cursor, in the console's grey on black.
TEST(WaveformView, StatusLinesShowZoomAndStartLeftJustified) {
    View v;
    cursor_set(0, 0);
    put_string("MARK", 0x1F);
    const host::ScreenReader screen(v.t.machine);
    const struct {
        int32_t zoom, start;
        const char *zoom_line, *start_line;
    } cases[] = {
        {100, 0, "  Zoom: 100   ", " Start: 0     "},
        {1, 32255, "  Zoom: 1     ", " Start: 32255 "},
        {1000, 999999, "  Zoom: 1000  ", " Start: 999999 "},
    };
    for (const auto& c : cases) {
        view_zoom = c.zoom;
        view_start = c.start;
        waveform_draw();
        EXPECT_EQ(test::cells_text(v.t.machine, 23, 64, static_cast<int>(std::strlen(c.zoom_line))),
                  c.zoom_line);
        EXPECT_EQ(test::cells_text(v.t.machine, 24, 64, static_cast<int>(std::strlen(c.start_line))),
                  c.start_line);
        EXPECT_EQ(screen.cell(23, 66), (host::Cell{'Z', false, 7, 0}));
        EXPECT_EQ(test::cells_text(v.t.machine, 0, 0, 4), "MARK") << "the screen never scrolls";
    }
}

// Each button: the face in magenta, an outline in black one pixel outside it, and its glyph black
// on magenta. Zoom In's and Pan Right's glyphs sit three pixel rows into text row 1, where columns
// 241 and 244 lead.
TEST(ZoomPanButtonsDraw, FacesOutlinesAndGlyphsLandOnTheirPixels) {
    View v;
    zoom_pan_buttons_draw();
    const uint8_t* font = v.t.machine.fonts().glyphs_8x14();
    const struct {
        uint8_t glyph;
        int x, y, rows;  // the glyph's top-left pixel; rows drawn before the outline
    } glyphs[] = {{'Z', 8, 17, 14}, {0x1A, 32, 17, 14}, {'z', 8, 42, 13}, {0x1B, 32, 42, 13}};
    for (const auto& g : glyphs) {
        for (int r = 0; r < g.rows; ++r)
            for (int b = 0; b < 8; ++b)
                EXPECT_EQ(v.colour(g.x + b, g.y + r), (font[g.glyph * 14 + r] >> (7 - b) & 1) ? 0 : 5)
                    << "glyph " << int(g.glyph) << " at " << g.x + b << "," << g.y + r;
    }
    const struct {
        int x, y, colour;
    } pixels[] = {
        {1, 15, 5},  {22, 33, 5}, {25, 15, 5}, {46, 54, 5}, {3, 50, 5},  // faces
        {0, 14, 0},  {23, 34, 0}, {24, 35, 0}, {23, 20, 0}, {24, 20, 0},
        {10, 34, 0}, {10, 35, 0}, {47, 14, 0}, {47, 55, 0}, {0, 55, 0},  // outlines and gaps
    };
    for (const auto& p : pixels) EXPECT_EQ(v.colour(p.x, p.y), p.colour) << p.x << "," << p.y;
}

TEST(ZoomPanButtonsDraw, TheTwoColourModeDrawsNone) {
    View v(pc::Adapter::Cga);
    const std::vector<uint8_t> before(v.t.machine.cga_memory().data(),
                                      v.t.machine.cga_memory().data() + 0x4000);
    zoom_pan_buttons_draw();
    EXPECT_EQ(std::vector<uint8_t>(v.t.machine.cga_memory().data(), v.t.machine.cga_memory().data() + 0x4000),
              before);
}

}  // namespace
