#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frame/program_state.h"
#include "pc/lib/graph.h"
#include "pc/lib/memory.h"
#include "pc/planar_memory.h"
#include "program/main_screen.h"
#include "sample/sample_store.h"
#include "sample/waveform_view.h"
#include "screen/display.h"
#include "support/test_machine.h"

namespace {

struct StepCase {
    const char* command_name;
    int16_t (*command)();
    int32_t zoom, start;
    int32_t zoom_after, start_after;
    bool redrawn;
};
void PrintTo(const StepCase& c, std::ostream* os) {
    *os << c.command_name << " at zoom " << c.zoom << ", start " << c.start;
}

// Pan step: 32256 / (4 x zoom), 8064 at zoom 1, 2688 at 3, 80 at 100, 8 at 1000.
const StepCase STEP_CASES[] = {
    {"zoom_in", zoom_in, 100, 0, 200, 0, true},
    {"zoom_in", zoom_in, 500, 0, 1000, 0, true},
    {"zoom_in", zoom_in, 501, 0, 1000, 0, true},
    {"zoom_in", zoom_in, 800, 0, 1000, 0, true},
    {"zoom_in", zoom_in, 1000, 0, 1000, 0, false},
    {"zoom_in", zoom_in, 100, 500, 200, 500, true},  // the left edge stays put
    {"zoom_out", zoom_out, 100, 0, 50, 0, true},
    {"zoom_out", zoom_out, 1000, 0, 500, 0, true},
    {"zoom_out", zoom_out, 15, 0, 7, 0, true},
    {"zoom_out", zoom_out, 3, 0, 1, 0, true},
    {"zoom_out", zoom_out, 2, 0, 1, 0, true},
    {"zoom_out", zoom_out, 1, 0, 1, 0, false},
    {"pan_left", pan_left, 100, 0, 100, 0, false},
    {"pan_left", pan_left, 100, 50, 100, 0, true},
    {"pan_left", pan_left, 100, 200, 100, 120, true},
    {"pan_left", pan_left, 3, 3000, 3, 312, true},
    {"pan_left", pan_left, 1, 8064, 1, 0, true},
    {"pan_left", pan_left, 1000, 9, 1000, 1, true},
    {"pan_right", pan_right, 1, 0, 1, 8064, true},
    {"pan_right", pan_right, 3, 0, 3, 2688, true},
    {"pan_right", pan_right, 1000, 0, 1000, 8, true},
    {"pan_right", pan_right, 100, 32200, 100, 32280, true},  // past the end of the store
    // Mended: the start stops at six digits, which the status line holds within its row.
    {"pan_right", pan_right, 1, 991935, 1, 999999, true},
    {"pan_right", pan_right, 1, 991936, 1, 991936, false},
    {"pan_right", pan_right, 1000, 999992, 1000, 999992, false},
};

class WaveformCommand : public testing::TestWithParam<StepCase> {};

// A redraw clears the band: a pixel put there before the command tells whether one happened.
TEST_P(WaveformCommand, StepsTheViewAndRedrawsOnlyWhenItChanged) {
    const StepCase& c = GetParam();
    test::TestMachine t;
    display_init();
    sample_store = pc::dos_alloc_far(SAMPLE_STORE_BYTES);
    sample_store_clear();
    view_zoom = c.zoom;
    view_start = c.start;
    waveform_draw();
    pc::graph_set_color(3);
    pc::graph_set_pixel(320, 100);
    EXPECT_EQ(c.command(), 0);
    EXPECT_EQ(view_zoom, c.zoom_after);
    EXPECT_EQ(view_start, c.start_after);
    EXPECT_EQ(t.machine.planar_memory().pixel(320, 100), c.redrawn ? 0 : 3);
    const std::string zoom = std::to_string(c.zoom_after), start = std::to_string(c.start_after);
    EXPECT_EQ(test::cells_text(t.machine, 23, 64, 8 + static_cast<int>(zoom.size())), "  Zoom: " + zoom);
    EXPECT_EQ(test::cells_text(t.machine, 24, 64, 8 + static_cast<int>(start.size())), " Start: " + start);
    pc::dos_free_far(sample_store);
    sample_store = nullptr;
}

INSTANTIATE_TEST_SUITE_P(Steps, WaveformCommand, testing::ValuesIn(STEP_CASES));

// From 100 in: 200, 400, 800, 1000; from 1000 out: 500, 250, 125, 62, 31, 15, 7, 3, 1.
TEST(WaveformZoom, StepsInAndOutAsFarAsTheyGo) {
    test::TestMachine t;
    display_init();
    sample_store = pc::dos_alloc_far(SAMPLE_STORE_BYTES);
    sample_store_clear();
    std::string steps;
    for (int i = 0; i < 5; ++i) steps += std::to_string((zoom_in(), view_zoom)) + " ";
    for (int i = 0; i < 11; ++i) steps += std::to_string((zoom_out(), view_zoom)) + " ";
    EXPECT_EQ(steps, "200 400 800 1000 1000 500 250 125 62 31 15 7 3 1 1 1 ");
    pc::dos_free_far(sample_store);
    sample_store = nullptr;
}

// A redraw clears the band: a mark put in it before each key, and found gone after it, counts
// one. The mark is put straight into the planes, as the program would never draw it.
constexpr int MARK_X = 320, MARK_Y = 100, MARK_COLOUR = 3;

void put_mark(pc::Machine& m) {
    for (int p = 0; p < 4; ++p) {
        uint8_t& byte = m.planar_memory().plane(p)[MARK_Y * 80 + MARK_X / 8];
        const auto bit = static_cast<uint8_t>(0x80 >> (MARK_X % 8));
        byte = (MARK_COLOUR >> p & 1) ? byte | bit : byte & ~bit;
    }
}

constexpr uint16_t SHIFT_UP = 0x4838, SHIFT_DOWN = 0x5032, SHIFT_RIGHT = 0x4D36, SHIFT_LEFT = 0x4B34;

struct RedrawCase {
    const char* what;
    std::vector<uint16_t> keys;
    int redraws;
    int32_t zoom, start;
};
void PrintTo(const RedrawCase& c, std::ostream* os) {
    *os << c.what;
}

const RedrawCase REDRAW_CASES[] = {
    {"zooming in stops at 1000", {SHIFT_UP, SHIFT_UP, SHIFT_UP, SHIFT_UP, SHIFT_UP, SHIFT_UP}, 4, 1000, 0},
    {"zooming out stops at 1",
     {SHIFT_DOWN, SHIFT_DOWN, SHIFT_DOWN, SHIFT_DOWN, SHIFT_DOWN, SHIFT_DOWN, SHIFT_DOWN, SHIFT_DOWN},
     6,
     1,
     0},
    {"panning left stops at the start", {SHIFT_LEFT, SHIFT_RIGHT, SHIFT_LEFT, SHIFT_LEFT}, 2, 100, 0},
};

class WaveformRedraws : public testing::TestWithParam<RedrawCase> {};

// Through the main loop: each command that changes the view redraws it once, and one at its end
// draws nothing.
TEST_P(WaveformRedraws, OnlyACommandThatChangesTheViewRedrawsIt) {
    const RedrawCase& c = GetParam();
    test::MainScreen s;
    int redraws = 0;
    const auto count = [&redraws](pc::Machine& m) {
        if (m.planar_memory().pixel(MARK_X, MARK_Y) != MARK_COLOUR) ++redraws;
    };
    s.then(put_mark);
    for (const uint16_t key : c.keys) {
        s.key(key).then([&count](pc::Machine& m) {
            count(m);
            put_mark(m);
        });
    }
    s.run([&](pc::Machine&) {
        EXPECT_EQ(redraws, c.redraws) << c.what;
        EXPECT_EQ(view_zoom, c.zoom) << c.what;
        EXPECT_EQ(view_start, c.start) << c.what;
    });
}

INSTANTIATE_TEST_SUITE_P(Keys, WaveformRedraws, testing::ValuesIn(REDRAW_CASES));

}  // namespace
