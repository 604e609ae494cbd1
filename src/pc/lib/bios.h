// BIOS services: video (INT 10h) and keyboard (INT 16h).
#pragma once

#include <cstdint>

namespace pc {

// INT 10h
void bios_set_video_mode(uint8_t mode);  // AH=00h
struct VideoModeInfo {
    uint8_t mode;     // AL
    uint8_t columns;  // AH
    uint8_t page;     // BH
};
VideoModeInfo bios_get_video_mode();         // AH=0Fh
void bios_set_cursor_shape(uint16_t shape);  // AH=01h, CX: start line high, end line low
void bios_set_cursor_position(uint8_t page, uint8_t row, uint8_t col);  // AH=02h
struct CursorInfo {
    uint16_t shape;     // CX
    uint16_t position;  // DX: row high, column low
};
CursorInfo bios_get_cursor(uint8_t page);                      // AH=03h
void bios_teletype(uint8_t ch, uint8_t page, uint8_t colour);  // AH=0Eh
struct EgaInfo {
    uint8_t bh;  // 0 colour, 1 mono; left as preset when no EGA BIOS answers
    uint8_t bl;  // memory: 0 = 64K, 1 = 128K, 2 = 192K, 3 = 256K
    uint8_t ch, cl;
};
EgaInfo bios_ega_info(uint8_t bh_preset);  // AH=12h, BL=10h

// INT 16h
uint16_t bios_key_wait();             // AH=00h: waits for a key and takes it
bool bios_key_ready(uint16_t* code);  // AH=01h: ZF clear when a key waits; it stays in the buffer

}  // namespace pc
