#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <set>
#include <utility>

#include "pc/bios_video.h"
#include "pc/lib/graph.h"
#include "support/test_machine.h"
#include "support/video_memory.h"

namespace {

using Point = std::pair<int, int>;
using test::colour_at;

// The pixels of a line as the textbook walk gives them, one step at a time.
std::set<Point> stepped_line(int x0, int y0, int x1, int y1) {
    std::set<Point> pixels;
    const int dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0);
    const int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
    for (int err = dx + dy;;) {
        pixels.insert({x0, y0});
        if (x0 == x1 && y0 == y1) return pixels;
        const int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x0 += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y0 += sy;
        }
    }
}

// Steep lines are written a column run at a time: every pixel of the walk, and no other, takes
// the colour, whatever the direction and in both memory layouts.
TEST(GraphicsLines, RunsOfAColumnGiveThePixelsOfTheStepByStepWalk) {
    for (const int16_t mode : {0x10, 0x06}) {
        test::TestMachine t;
        ASSERT_EQ(pc::graph_set_mode(mode), mode);
        const int height = t.machine.bios_video().height_px();
        const int colour = mode == 0x06 ? 1 : 5;
        std::mt19937 random(mode);
        for (int n = 0; n < 300; ++n) {
            const int x0 = static_cast<int>(random() % 640), y0 = static_cast<int>(random() % height);
            // Mostly steep, as the trace at low zoom is; some shallow and some single points.
            const int x1 = std::clamp(x0 + static_cast<int>(random() % 9) - 4, 0, 639);
            const int y1 = n % 10 == 0 ? y0 : static_cast<int>(random() % height);
            pc::graph_set_color(0);
            pc::graph_rectangle(pc::Fill::Interior, 0, 0, 639, static_cast<int16_t>(height - 1));
            pc::graph_set_color(static_cast<int16_t>(colour));
            pc::graph_move_to(static_cast<int16_t>(x0), static_cast<int16_t>(y0));
            pc::graph_line_to(static_cast<int16_t>(x1), static_cast<int16_t>(y1));
            const std::set<Point> expected = stepped_line(x0, y0, x1, y1);
            for (int x = std::max(0, std::min(x0, x1) - 1); x <= std::min(639, std::max(x0, x1) + 1); ++x) {
                for (int y = 0; y < height; ++y) {
                    ASSERT_EQ(colour_at(t.machine, x, y), expected.contains({x, y}) ? colour : 0)
                        << "mode " << mode << ": line (" << x0 << "," << y0 << ")-(" << x1 << "," << y1
                        << ") at " << x << "," << y;
                }
            }
        }
    }
}

}  // namespace
