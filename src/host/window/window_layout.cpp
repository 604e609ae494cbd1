/*
 * Works out the picture's rectangle, the window's first size, the sharp scaling factors and the
 * pixel under a point, all in integers and without shared state.
 */
#include "host/window/window_layout.h"

#include <algorithm>

namespace host {

namespace {

constexpr int BASE_WIDTH = 640, BASE_HEIGHT = 480;

// Rounds up: 480 rows shown from 200 give (480 + 199) / 200 = 3.
int at_least_whole(int shown, int source) {
    return std::max(1, (shown + source - 1) / source);
}

}  // namespace

Box letterbox(int w, int h) {
    // Compares w / h with 4 / 3 without dividing: 1920 x 1080 is wider, giving width 1440 and bars
    // of 240.
    if (w * 3 > h * 4) {
        const int width = h * 4 / 3;
        return {(w - width) / 2, 0, width, h};
    }
    const int height = w * 3 / 4;
    return {0, (h - height) / 2, w, height};
}

Box starting_size(int work_w, int work_h) {
    const int multiple = std::max(1, std::min(work_w / BASE_WIDTH, work_h / BASE_HEIGHT));
    return {0, 0, BASE_WIDTH * multiple, BASE_HEIGHT * multiple};
}

Multiple sharp_multiple(int source_w, int source_h, int shown_w, int shown_h) {
    if (source_w <= 0 || source_h <= 0) return {};
    return {at_least_whole(shown_w, source_w), at_least_whole(shown_h, source_h)};
}

// The point's centre is at x + 1/2; in the picture's pixels that is (2 (x - left) + 1) w / 2 W.
std::optional<Pixel> pixel_under(int x, int y, const Box& shown, int mode_w, int mode_h) {
    if (shown.w <= 0 || shown.h <= 0) return std::nullopt;
    const int dx = x - shown.x, dy = y - shown.y;
    if (dx < 0 || dy < 0 || dx >= shown.w || dy >= shown.h) return std::nullopt;
    // Doubling keeps the half pixel in integers.
    return Pixel{(2 * dx + 1) * mode_w / (2 * shown.w), (2 * dy + 1) * mode_h / (2 * shown.h)};
}

}  // namespace host
