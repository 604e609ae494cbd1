// The 32 KiB of display memory at segment B800h: text pages (character, attribute) in modes 03h,
// and the two interleaved banks of the 640 x 200 mode 06h (even rows at 0000h, odd rows at 2000h).
// The monochrome card has 4 KiB of its own at B000h; this memory stands in for it there.
#pragma once

#include <array>
#include <cstdint>

#include "pc/machine.h"

namespace pc {

constexpr uint32_t CGA_MEMORY_BYTES = 0x8000;
constexpr uint16_t CGA_ODD_BANK = 0x2000;

class CgaMemory {
  public:
    explicit CgaMemory(Machine& machine) : machine_(machine) {}

    uint8_t read(uint16_t offset) const { return bytes_[offset % CGA_MEMORY_BYTES]; }
    void write(uint16_t offset, uint8_t value);
    void clear();
    // Raw access for the renderer, the graphics library and the screen reader.
    const uint8_t* data() const { return bytes_.data(); }
    uint8_t* data() { return bytes_.data(); }

  private:
    Machine& machine_;
    std::array<uint8_t, CGA_MEMORY_BYTES> bytes_{};
};

}  // namespace pc
