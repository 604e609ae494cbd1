// What the cell renderer and the stored windows program on the adapter directly: the Graphics
// Controller's registers and the layout of a pixel row in video memory.
#pragma once

#include <cstdint>

#include "pc/lib/cpu.h"

constexpr uint16_t VIDEO_ROW_BYTES = 80;  // a pixel row; in the planar modes, of one plane
constexpr uint16_t CGA_ODD_BANK = 0x2000;

constexpr uint16_t GC_INDEX = 0x3CE;  // its data register follows at 3CFh
constexpr uint8_t GC_ENABLE_SET_RESET = 1, GC_ROTATE_FUNCTION = 3, GC_READ_MAP = 4, GC_MODE = 5,
                  GC_BIT_MASK = 8;

// The index and the value in one word write, as the adapter's registers are meant to be set.
inline void gc_set(uint8_t reg, uint8_t value) {
    pc::port_out_word(GC_INDEX, static_cast<uint16_t>(value << 8 | reg));
}

// The next pixel row down in the interleaved CGA memory: odd rows lie in the second bank.
inline uint16_t cga_next_row(uint16_t offset) {
    return offset < CGA_ODD_BANK ? static_cast<uint16_t>(offset + CGA_ODD_BANK)
                                 : static_cast<uint16_t>(offset - (CGA_ODD_BANK - VIDEO_ROW_BYTES));
}
