// The graphics library's state and primitives: drawing colour, 8x8 fill mask, pen, and the mode to
// return to. It draws straight into the planes (modes 0Dh-10h) or the CGA memory (mode 06h) and
// never touches the Graphics Controller or the Sequencer, so whatever the program left in those
// registers stays as it was. Text modes draw nothing. Every coordinate is clipped to the screen.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "pc/graphics_surface.h"
#include "pc/lib/graph.h"
#include "pc/machine.h"

namespace pc {

using FillMask = std::array<uint8_t, 8>;
constexpr FillMask SOLID_FILL = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};

// Image header: five little-endian words (width, height, columns and rows clipped off at the left
// and top when it was taken, planes), then per pixel row and plane (width + 7) / 8 bytes, bit 7 the
// leftmost pixel.
constexpr uint32_t IMAGE_HEADER_BYTES = 10;

class Graphics {
  public:
    explicit Graphics(Machine& machine) : machine_(machine) {}

    // Answers the mode now in effect, or 0 when `mode` could not be set.
    int16_t set_mode(int16_t mode);
    VideoConfig config() const;

    void set_colour(int16_t colour) { colour_ = colour; }
    int16_t colour() const { return colour_; }
    void set_fill_mask(const FillMask& mask) { fill_mask_ = mask; }
    const FillMask& fill_mask() const { return fill_mask_; }

    void rectangle(Fill fill, int x1, int y1, int x2, int y2);
    void move_to(int x, int y);
    void line_to(int x, int y);
    void set_pixel(int x, int y);

    uint32_t image_size(int x1, int y1, int x2, int y2) const;
    void get_image(int x1, int y1, int x2, int y2, uint8_t* image) const;
    void put_image(int x, int y, const uint8_t* image, PutAction action);

  private:
    // The surface depends on the mode alone; drawing a pixel at a time, it is taken from here
    // rather than made afresh for every call.
    const Surface& surface() const;

    Machine& machine_;
    mutable Surface surface_;
    mutable int surface_mode_ = -1;
    int16_t colour_ = 15;
    FillMask fill_mask_ = SOLID_FILL;
    int pen_x_ = 0;
    int pen_y_ = 0;
    std::optional<uint8_t> default_mode_;  // in effect when the library was first asked for a mode
};

}  // namespace pc
