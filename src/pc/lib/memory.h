// Far memory as the program sees it: DOS memory blocks, the BIOS data area, the ROM font and the
// video memory segments (whose accesses go through the adapter's registers).
#pragma once

#include <cstdint>

namespace pc {

constexpr uint16_t CGA_SEGMENT = 0xB800;
constexpr uint16_t EGA_SEGMENT = 0xA000;

// A DOS memory block of up to 64 KiB (function 48h), or null when the budget is spent.
[[nodiscard]] uint8_t* dos_alloc_far(uint32_t bytes);
void dos_free_far(uint8_t* block);  // function 49h; null does nothing

// 0040:0000. Plain memory: "add 1 to the column byte" is a plain write.
uint8_t* bios_data();

// The ROM's 8x8 glyphs for codes 0-127 at F000:FA6E.
const uint8_t* rom_font_8x8();

// One byte of video memory at segment:offset, through the Graphics Controller and Sequencer in
// the planar modes (a read loads the latches).
uint8_t vram_read(uint16_t segment, uint16_t offset);
void vram_write(uint16_t segment, uint16_t offset, uint8_t value);
// Block moves, one access a byte as REP MOVSB makes them.
void vram_read_block(uint16_t segment, uint16_t offset, uint8_t* dst, uint16_t count);
void vram_write_block(uint16_t segment, uint16_t offset, const uint8_t* src, uint16_t count);

}  // namespace pc
