#include "pc/graphics_surface.h"

#include <algorithm>
#include <cstdlib>

#include "pc/bios_video.h"

namespace pc {

namespace {

// The two layouts of video memory: four planes of `bytes_per_row` a row, or the CGA's one plane with
// the odd rows in the second bank.
enum class Layout { Planar, Cga };

// Draws in one colour in one layout, holding copies of all it needs. Made as a local of the drawing
// loop (never copied nor passed in), the compiler knows that no store into the planes changes it.
template <Layout L>
class Brush {
  public:
    static constexpr int PLANES = L == Layout::Planar ? PLANE_COUNT : 1;

    Brush(const Surface& s, uint8_t colour)
        : width_(s.width), height_(s.height), bytes_per_row_(s.bytes_per_row) {
        for (int p = 0; p < PLANES; ++p) {
            planes_[p] = s.planes[p];
            ink_[p] = (colour >> p & 1) ? 0xFF : 0x00;
        }
    }

    bool contains(int x, int y) const { return x >= 0 && y >= 0 && x < width_ && y < height_; }
    uint32_t row_offset(int y) const {
        if (L == Layout::Cga) return (y & 1) * CGA_ODD_BANK + (y >> 1) * bytes_per_row_;
        return y * bytes_per_row_;
    }
    // The pixels picked by `bits` in the byte at `at` take the colour, in every plane.
    // NOTE: the planes lie 64 KiB apart; loading every plane's byte before storing any keeps a load
    // from waiting on a store to another plane at the same low address bits.
    void write(uint32_t at, uint8_t bits) const {
        std::array<uint8_t, PLANES> b;
        for (int p = 0; p < PLANES; ++p) b[p] = planes_[p][at];
        for (int p = 0; p < PLANES; ++p)
            planes_[p][at] = static_cast<uint8_t>((b[p] & ~bits) | (ink_[p] & bits));
    }
    void plot(int x, int y) const { write(row_offset(y) + (x >> 3), static_cast<uint8_t>(0x80 >> (x & 7))); }
    // The same for `count` bytes from `at`, the same bits in each: a plane at a time, as a run.
    void span(uint32_t at, int count, uint8_t bits) const {
        for (int p = 0; p < PLANES; ++p) {
            uint8_t* const run = planes_[p] + at;
            const uint8_t ink = ink_[p] & bits, keep = static_cast<uint8_t>(~bits);
            for (int i = 0; i < count; ++i) run[i] = static_cast<uint8_t>((run[i] & keep) | ink);
        }
    }
    // Pixels (x, y1) to (x, y2), y1 <= y2.
    // A plane at a time: each walks down one plane with a constant stride, and no load waits on a
    // store into another plane.
    void column(int x, int y1, int y2) const {
        const uint8_t bits = static_cast<uint8_t>(0x80 >> (x & 7));
        for (int p = 0; p < PLANES; ++p) {
            uint8_t* const plane = planes_[p] + (x >> 3);
            if (ink_[p]) {
                for (int y = y1; y <= y2; ++y) plane[row_offset(y)] |= bits;
            } else {
                for (int y = y1; y <= y2; ++y) plane[row_offset(y)] &= static_cast<uint8_t>(~bits);
            }
        }
    }

  private:
    std::array<uint8_t*, PLANES> planes_;
    std::array<uint8_t, PLANES> ink_;
    int width_, height_, bytes_per_row_;
};

// CLIP tests every pixel; a line with both ends on the screen has no pixel off it.
template <Layout L, bool CLIP>
void walk_line(const Surface& s, uint8_t colour, int x0, int y0, int x1, int y1) {
    const Brush<L> brush(s, colour);
    const int dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0);
    const int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
    int err = dx + dy;
    for (;;) {
        if (!CLIP || brush.contains(x0, y0)) brush.plot(x0, y0);
        if (x0 == x1 && y0 == y1) return;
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

// The same walk for a line with both ends on the screen, its pixels gathered into the runs of one
// column that a steep line is made of and written a run at a time.
template <Layout L>
void walk_columns(const Surface& s, uint8_t colour, int x0, int y0, int x1, int y1) {
    const Brush<L> brush(s, colour);
    const int dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0);
    const int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
    int err = dx + dy;
    int run_y = y0;  // where the run of column x0 began
    while (x0 != x1 || y0 != y1) {
        const int e2 = 2 * err;
        if (e2 >= dy) {
            brush.column(x0, std::min(run_y, y0), std::max(run_y, y0));
            err += dy;
            x0 += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y0 += sy;
        }
        if (e2 >= dy) run_y = y0;
    }
    brush.column(x0, std::min(run_y, y0), std::max(run_y, y0));
}

template <Layout L>
void walk_line(const Surface& s, uint8_t colour, int x0, int y0, int x1, int y1) {
    if (s.contains(x0, y0) && s.contains(x1, y1)) {
        if (x0 == x1) return Brush<L>(s, colour).column(x0, std::min(y0, y1), std::max(y0, y1));
        if (std::abs(y1 - y0) > std::abs(x1 - x0)) return walk_columns<L>(s, colour, x0, y0, x1, y1);
        walk_line<L, false>(s, colour, x0, y0, x1, y1);
    } else {
        walk_line<L, true>(s, colour, x0, y0, x1, y1);
    }
}

template <Layout L>
void fill_rows(const Surface& s, uint8_t colour, int x1, int y1, int x2, int y2,
               const std::array<uint8_t, 8>& pattern) {
    const Brush<L> brush(s, colour);
    const int first = x1 >> 3, last = x2 >> 3;
    const uint8_t left = 0xFF >> (x1 & 7), right = static_cast<uint8_t>(0xFF << (7 - (x2 & 7)));
    for (int y = y1; y <= y2; ++y) {
        const uint32_t row = brush.row_offset(y);
        const uint8_t bits = pattern[y & 7];
        if (first == last) {
            brush.write(row + first, bits & left & right);
            continue;
        }
        brush.write(row + first, bits & left);
        brush.span(row + first + 1, last - first - 1, bits);
        brush.write(row + last, bits & right);
    }
}

}  // namespace

Surface surface_of(Machine& machine) {
    BiosVideo& video = machine.bios_video();
    Surface s;
    if (video.is_planar_mode()) {
        s.plane_count = PLANE_COUNT;
        for (int p = 0; p < PLANE_COUNT; ++p) s.planes[p] = machine.planar_memory().plane(p);
    } else if (video.mode() == MODE_CGA_640) {
        s.plane_count = 1;
        s.planes[0] = machine.cga_memory().data();
        s.interleaved = true;
    } else {
        return s;
    }
    s.width = video.width_px();
    s.height = video.height_px();
    s.bytes_per_row = s.width / 8;
    return s;
}

void draw_line(const Surface& s, uint8_t colour, int x0, int y0, int x1, int y1) {
    if (s.plane_count == PLANE_COUNT) walk_line<Layout::Planar>(s, colour, x0, y0, x1, y1);
    if (s.interleaved) walk_line<Layout::Cga>(s, colour, x0, y0, x1, y1);
}

void draw_pixel(const Surface& s, uint8_t colour, int x, int y) {
    if (!s.contains(x, y)) return;
    if (s.plane_count == PLANE_COUNT) Brush<Layout::Planar>(s, colour).plot(x, y);
    if (s.interleaved) Brush<Layout::Cga>(s, colour).plot(x, y);
}

void fill_area(const Surface& s, uint8_t colour, int x1, int y1, int x2, int y2,
               const std::array<uint8_t, 8>& pattern) {
    if (s.plane_count == PLANE_COUNT) fill_rows<Layout::Planar>(s, colour, x1, y1, x2, y2, pattern);
    if (s.interleaved) fill_rows<Layout::Cga>(s, colour, x1, y1, x2, y2, pattern);
}

}  // namespace pc
