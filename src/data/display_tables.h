// Constant data of the text-cell renderer.
#pragma once

#include <cstdint>

// Mode 06h has two colours: bit (15 - f) of word b set means a cell with background b and
// foreground f is drawn as a black glyph on white instead of a white glyph on black.
extern const uint16_t MONO_INVERT[16];

// The desktop's 8x8 fill mask: a fine checkerboard of 2 x 1 pixel blocks, bit 7 leftmost.
extern const uint8_t DESKTOP_PATTERN[8];
