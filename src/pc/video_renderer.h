// What the monitor shows: the memory of the current mode turned into pixels. 640 x 350 for the
// text modes (80 x 25 cells of the 8x14 font, blink off, the hardware cursor) and mode 10h;
// 640 x 200 for modes 06h (black and white) and 0Eh.
#pragma once

#include <array>
#include <cstdint>

#include "pc/machine.h"

namespace pc {

// The sixteen colours of the default palette, 0x00RRGGBB.
constexpr std::array<uint32_t, 16> IBM_COLOURS = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF,
};

class VideoRenderer {
  public:
    explicit VideoRenderer(Machine& machine) : machine_(machine) {}
    void render(Frame& frame) const;

  private:
    void render_planar(Frame& frame) const;
    void render_cga(Frame& frame) const;
    void render_text(Frame& frame) const;
    void render_cursor(Frame& frame) const;

    Machine& machine_;
};

}  // namespace pc
