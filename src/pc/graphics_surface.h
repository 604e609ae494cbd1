// The video memory of the current graphics mode as the graphics library sees it: bit planes of one
// bit a pixel, bit 7 the leftmost, reached directly rather than through the adapter's registers.
#pragma once

#include <array>
#include <cstdint>

#include "pc/cga_memory.h"
#include "pc/machine.h"
#include "pc/planar_memory.h"

namespace pc {

struct Surface {
    std::array<uint8_t*, PLANE_COUNT> planes{};
    int plane_count = 0;  // 0 where nothing can be drawn (text modes); the size is then 0 x 0
    int width = 0;
    int height = 0;
    int bytes_per_row = 0;
    bool interleaved = false;  // CGA: odd rows in the second bank

    uint8_t colour_mask() const { return static_cast<uint8_t>((1u << plane_count) - 1); }
    bool contains(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height; }
    uint32_t row_offset(int y) const {
        if (interleaved) return (y & 1) * CGA_ODD_BANK + (y >> 1) * bytes_per_row;
        return y * bytes_per_row;
    }
    // One pixel's bit in plane p; (x, y) on the screen.
    bool bit(int p, int x, int y) const {
        return (planes[p][row_offset(y) + (x >> 3)] >> (7 - (x & 7)) & 1) != 0;
    }
    void set_bit(int p, int x, int y, bool on) const {
        uint8_t& b = planes[p][row_offset(y) + (x >> 3)];
        const uint8_t mask = static_cast<uint8_t>(0x80 >> (x & 7));
        b = on ? b | mask : b & ~mask;
    }
};

Surface surface_of(Machine& machine);

// Bresenham from (x0, y0) to (x1, y1), both ends drawn; pixels off the screen are skipped.
void draw_line(const Surface& s, uint8_t colour, int x0, int y0, int x1, int y1);
// One pixel, skipped when off the screen.
void draw_pixel(const Surface& s, uint8_t colour, int x, int y);

// Fills (x1, y1)-(x2, y2), all on the screen and in order: pixels whose bit in the pattern is 1 take
// the colour, the others keep theirs. Row y uses pattern[y % 8], bit 7 - x % 8: the pattern is
// aligned to the screen, so neighbouring fills line up.
void fill_area(const Surface& s, uint8_t colour, int x1, int y1, int x2, int y2,
               const std::array<uint8_t, 8>& pattern);

}  // namespace pc
