// The PC's own character tables: 8x14 (256 glyphs, the EGA/VGA table for INT 43h in mode 10h and
// for text modes) and 8x8 (256 glyphs: the lower half is the ROM table at F000:FA6E, the whole is
// the INT 43h table in mode 0Eh). A glyph is one byte a pixel row, top first, bit 7 leftmost.
#pragma once

#include <cstdint>

#include "pc/machine.h"

namespace pc {

constexpr int GLYPH_COUNT = 256;

class Fonts {
  public:
    explicit Fonts(Machine& machine);
    const uint8_t* glyphs_8x14() const;  // 256 x 14 bytes
    const uint8_t* glyphs_8x8() const;   // 256 x 8 bytes
};

}  // namespace pc
