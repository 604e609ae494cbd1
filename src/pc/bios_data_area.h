// The BIOS data area at 0040:0000, byte for byte at the real offsets.
#pragma once

#include <array>
#include <cstdint>

namespace pc {

namespace bda {
constexpr uint16_t EQUIPMENT = 0x10;
constexpr uint16_t KEYBOARD_FLAGS = 0x17;
constexpr uint16_t VIDEO_MODE = 0x49;
constexpr uint16_t VIDEO_COLUMNS = 0x4A;
constexpr uint16_t VIDEO_PAGE_SIZE = 0x4C;
constexpr uint16_t VIDEO_PAGE_OFFSET = 0x4E;
constexpr uint16_t CURSOR_POSITION = 0x50;  // eight words, one a page: low byte column, high byte row
constexpr uint16_t CURSOR_SHAPE = 0x60;     // word: end line low, start line high
constexpr uint16_t ACTIVE_PAGE = 0x62;
constexpr uint16_t CRTC_BASE = 0x63;
constexpr uint16_t TIMER_TICKS = 0x6C;  // dword
constexpr uint16_t TIMER_OVERFLOW = 0x70;
constexpr uint16_t VIDEO_ROWS = 0x84;   // rows on screen minus one
constexpr uint16_t CHAR_HEIGHT = 0x85;  // word
constexpr uint16_t EGA_MISC = 0x87;
}  // namespace bda

class BiosDataArea {
  public:
    BiosDataArea() { bytes_.fill(0); }
    uint8_t* data() { return bytes_.data(); }
    uint8_t byte(uint16_t off) const { return bytes_[off]; }
    void set_byte(uint16_t off, uint8_t v) { bytes_[off] = v; }
    uint16_t word(uint16_t off) const { return bytes_[off] | (bytes_[off + 1] << 8); }
    void set_word(uint16_t off, uint16_t v) {
        bytes_[off] = v & 0xFF;
        bytes_[off + 1] = v >> 8;
    }
    uint32_t dword(uint16_t off) const { return word(off) | (uint32_t(word(off + 2)) << 16); }
    void set_dword(uint16_t off, uint32_t v) {
        set_word(off, v & 0xFFFF);
        set_word(off + 2, v >> 16);
    }

  private:
    std::array<uint8_t, 256> bytes_;
};

}  // namespace pc
