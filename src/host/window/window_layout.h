// Where the picture sits in the window, how big the window starts, and how a point of the window
// maps to a pixel of the screen: plain arithmetic, no window needed.
#pragma once

#include <optional>

namespace host {

struct Box {
    int x = 0, y = 0, w = 0, h = 0;
};

// The largest 4:3 rectangle in the middle of a w x h area.
Box letterbox(int w, int h);

// The window's first size: the largest whole multiple of 640 x 480 that fits the desktop's work
// area of w x h (so the picture's columns are whole), 640 x 480 at least.
Box starting_size(int work_w, int work_h);

// Sharp scaling's step through a texture: each pixel repeated to the next whole multiple at or
// above the shown size, along each axis, so the smooth step after it only ever shrinks and blends
// at most one row (or column) where two source pixels meet, none where the factor is whole.
struct Multiple {
    int x = 1, y = 1;
};
Multiple sharp_multiple(int source_w, int source_h, int shown_w, int shown_h);

// The pixel of a mode_w x mode_h screen under the point (x, y) of `shown`, the picture's rectangle,
// taken at the point's centre; nothing outside the picture.
struct Pixel {
    int x = 0, y = 0;
};
std::optional<Pixel> pixel_under(int x, int y, const Box& shown, int mode_w, int mode_h);

}  // namespace host
