#include "data/display_tables.h"

// clang-format off
const uint16_t MONO_INVERT[16] = {
    0xFFFF, 0xFF80, 0x353F, 0xD9D3,  // black, blue, green, cyan
    0xBE7E, 0x377F, 0x3F7F, 0xBFFF,  // red, magenta, brown, light grey
    0x7FFF, 0x3F7F, 0x153F, 0x0113,  // dark grey, light blue, light green, light cyan
    0x377F, 0x337F, 0x0103, 0x0001,  // light red, light magenta, yellow, white
};
// clang-format on

const uint8_t DESKTOP_PATTERN[8] = {0xCC, 0x33, 0xCC, 0x33, 0xCC, 0x33, 0xCC, 0x33};
