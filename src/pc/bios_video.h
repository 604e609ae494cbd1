// The video BIOS (INT 10h) for the configured adapter: mode set and query, cursor position and
// shape in the BIOS data area, teletype output in text and graphics modes, EGA information.
#pragma once

#include <cstdint>
#include <functional>

#include "pc/lib/bios.h"
#include "pc/machine.h"

namespace pc {

namespace bda {
constexpr uint16_t EGA_SWITCHES = 0x88;  // low nibble: configuration switches, high: feature bits
}  // namespace bda

constexpr uint8_t MODE_COLOUR_TEXT = 0x03;  // 80 x 25, 16 colours, B800h
constexpr uint8_t MODE_CGA_640 = 0x06;      // 640 x 200, 2 colours, B800h interleaved
constexpr uint8_t MODE_MONO_TEXT = 0x07;    // 80 x 25 on the monochrome card, B000h
constexpr uint8_t MODE_EGA_640x200 = 0x0E;  // 16 colours, A000h planar
constexpr uint8_t MODE_EGA_640x350 = 0x10;  // 16 colours, A000h planar

constexpr uint8_t HIGH_FONT_VECTOR = 0x1F;      // 8x8 glyphs of codes 80h-FFh in mode 06h
constexpr uint8_t GRAPHICS_FONT_VECTOR = 0x43;  // the whole table of the EGA graphics modes
constexpr uint16_t CURSOR_OFF = 0x2000;         // start-line bit 5: no cursor
constexpr uint8_t TEXT_COLUMNS = 80;
constexpr uint8_t TEXT_ROWS = 25;
constexpr int CURSOR_PAGES = 8;

// The facts of one video mode as this BIOS sets it up.
struct VideoModeFacts {
    uint8_t mode;
    bool graphics;
    bool planar;
    int height_px;    // of the picture the monitor shows
    int char_height;  // pixel rows of a text row
    uint16_t page_bytes;
    uint16_t crtc_base;
};

// What the CRT controller was last told about the cursor: where it is and which lines it covers.
struct HardwareCursor {
    uint8_t row = 0, col = 0;
    uint16_t shape = 0;  // start line high, end line low, in pixel rows of the picture's cells
    bool visible() const { return (shape & CURSOR_OFF) == 0 && (shape >> 8 & 0x1F) <= (shape & 0xFF); }
};

class BiosVideo {
  public:
    explicit BiosVideo(Machine& machine);

    // AH=00h. A mode the adapter cannot show leaves the current mode as it was.
    void set_mode(uint8_t mode);
    uint8_t mode() const { return facts_->mode; }
    // How many times a mode was set: the screen was cleared that often.
    unsigned mode_sets() const { return mode_sets_; }
    // Called as a good mode set begins, while the old screen still shows; with the new mode's facts.
    using ModeSetWatch = std::function<void(const VideoModeFacts& next)>;
    void watch_mode_sets(ModeSetWatch watch) { watch_ = std::move(watch); }
    bool is_graphics_mode() const { return facts_->graphics; }
    bool is_planar_mode() const { return facts_->planar; }  // 0Dh-10h
    int width_px() const { return 640; }                    // of the current mode; text modes too
    int height_px() const { return facts_->height_px; }     // 200 or 350
    int char_height() const { return facts_->char_height; }

    VideoModeInfo mode_info() const;                                   // AH=0Fh
    void set_cursor_shape(uint16_t shape);                             // AH=01h
    void set_cursor_position(uint8_t page, uint8_t row, uint8_t col);  // AH=02h
    CursorInfo cursor(uint8_t page) const;                             // AH=03h
    void teletype(uint8_t ch, uint8_t page, uint8_t colour);           // AH=0Eh
    EgaInfo ega_info(uint8_t bh_preset) const;                         // AH=12h, BL=10h

    const HardwareCursor& hardware_cursor() const { return cursor_; }

  private:
    void fill_bios_data();
    void clear_memory();
    void set_font_vector();
    void update_hardware_cursor(uint8_t page);
    void put_character(uint8_t ch, uint8_t page, uint8_t row, uint8_t col, uint8_t colour);
    void put_graphics_glyph(uint8_t ch, uint8_t row, uint8_t col, uint8_t colour);
    const uint8_t* graphics_glyph(uint8_t ch) const;
    void scroll_up(uint8_t page, uint8_t row, uint8_t col);
    uint32_t text_cell(uint8_t page, uint8_t row, uint8_t col) const;

    Machine& machine_;
    const VideoModeFacts* facts_;
    unsigned mode_sets_ = 0;
    ModeSetWatch watch_;
    HardwareCursor cursor_;
};

}  // namespace pc
