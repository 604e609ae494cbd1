#include "pc/fonts.h"

#include "pc/font_tables.h"
#include "pc/lib/memory.h"

namespace pc {

Fonts::Fonts(Machine&) {}

const uint8_t* Fonts::glyphs_8x14() const {
    return FONT_8X14.data();
}
const uint8_t* Fonts::glyphs_8x8() const {
    return FONT_8X8.data();
}

// F000:FA6E holds the glyphs of codes 0-127: the lower half of the 8x8 table.
const uint8_t* rom_font_8x8() {
    return platform_call().fonts().glyphs_8x8();
}

}  // namespace pc
