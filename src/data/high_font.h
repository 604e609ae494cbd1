// The font for character codes 128-255 in the CGA graphics mode, where the ROM has glyphs for codes
// 0-127 only: 128 glyphs of 8 bytes, one a pixel row, top first, bit 7 leftmost.
#pragma once

#include <cstdint>

extern const uint8_t HIGH_FONT[1024];
