// The glyph tables behind pc::Fonts: one byte a pixel row, top first, bit 7 leftmost.
#pragma once

#include <array>
#include <cstdint>

#include "pc/fonts.h"

namespace pc {

extern const std::array<uint8_t, GLYPH_COUNT * 14> FONT_8X14;
extern const std::array<uint8_t, GLYPH_COUNT * 8> FONT_8X8;

}  // namespace pc
