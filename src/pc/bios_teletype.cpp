// Teletype output (INT 10h, AH=0Eh): the character at the cursor of a page, then the cursor moves
// on; carriage return, line feed, backspace and bell act instead of being drawn.
#include <cstring>

#include "pc/bios_video.h"
#include "pc/cga_memory.h"
#include "pc/fonts.h"
#include "pc/planar_memory.h"
#include "pc/speaker.h"

namespace pc {

namespace {

constexpr uint8_t BEL = 0x07, BS = 0x08, LF = 0x0A, CR = 0x0D;
constexpr uint8_t XOR_COLOUR = 0x80;  // graphics modes: the glyph is XORed onto the screen
constexpr uint8_t BLANK = ' ';
constexpr int BYTES_PER_PIXEL_ROW = 80;
constexpr int CGA_GLYPH_ROWS = 8;
constexpr uint32_t CGA_ROWS_PER_BANK = CGA_GLYPH_ROWS / 2 * BYTES_PER_PIXEL_ROW;  // a text row's bytes
constexpr uint8_t ZERO_GLYPH[14] = {};

void put_bits(uint8_t& at, uint8_t bits, bool xor_on) {
    at = xor_on ? at ^ bits : bits;
}

// Moves text rows 1 to 24 of a bank or plane up by one and blanks the last with `fill`.
void scroll_rows(uint8_t* base, uint32_t row_bytes, uint8_t fill) {
    std::memmove(base, base + row_bytes, row_bytes * (TEXT_ROWS - 1));
    std::memset(base + row_bytes * (TEXT_ROWS - 1), fill, row_bytes);
}

}  // namespace

void BiosVideo::teletype(uint8_t ch, uint8_t page, uint8_t colour) {
    if (page >= CURSOR_PAGES) return;
    if (ch == BEL) {
        machine_.speaker().bell();
        return;
    }
    const uint16_t position = machine_.bios_data().word(bda::CURSOR_POSITION + 2 * page);
    uint8_t row = position >> 8, col = position & 0xFF;
    bool line_feed = false;
    if (ch == BS) {
        if (col > 0) --col;
    } else if (ch == CR) {
        col = 0;
    } else if (ch == LF) {
        line_feed = true;
    } else {
        put_character(ch, page, row, col, colour);
        if (++col >= TEXT_COLUMNS) {
            col = 0;
            line_feed = true;
        }
    }
    if (line_feed) {
        if (row < TEXT_ROWS - 1) {
            ++row;
        } else {
            scroll_up(page, row, col);
        }
    }
    set_cursor_position(page, row, col);
}

// A cursor off the screen still addresses memory, wrapped as the address lines wrap it.
uint32_t BiosVideo::text_cell(uint8_t page, uint8_t row, uint8_t col) const {
    return (page * uint32_t{facts_->page_bytes} + (row * TEXT_COLUMNS + col) * 2u) % CGA_MEMORY_BYTES;
}

// Text modes write the character and keep the cell's attribute; graphics modes draw the glyph.
void BiosVideo::put_character(uint8_t ch, uint8_t page, uint8_t row, uint8_t col, uint8_t colour) {
    if (facts_->graphics) {
        put_graphics_glyph(ch, row, col, colour);
    } else {
        machine_.cga_memory().write(static_cast<uint16_t>(text_cell(page, row, col)), ch);
    }
}

// Mode 06h: codes below 80h from the ROM, the others from the table at vector 1Fh. The EGA modes:
// the table at vector 43h. A vector that holds no table gives an empty cell.
const uint8_t* BiosVideo::graphics_glyph(uint8_t ch) const {
    uint8_t vector = GRAPHICS_FONT_VECTOR;
    int index = ch;
    if (!facts_->planar) {
        if (ch < 0x80) return machine_.fonts().glyphs_8x8() + ch * CGA_GLYPH_ROWS;
        vector = HIGH_FONT_VECTOR;
        index = ch - 0x80;
    }
    const Vector& v = machine_.vectors().get(vector);
    if (v.kind != Vector::Kind::Table || !v.table) return ZERO_GLYPH;
    return v.table + index * facts_->char_height;
}

// Glyph bits take the colour, the rest of the cell colour 0; with bit 7 of the colour set the
// glyph is XORed onto what is there.
void BiosVideo::put_graphics_glyph(uint8_t ch, uint8_t row, uint8_t col, uint8_t colour) {
    const uint8_t* glyph = graphics_glyph(ch);
    const bool xor_on = (colour & XOR_COLOUR) != 0;
    const int h = facts_->char_height;
    for (int i = 0; i < h; ++i) {
        const int y = row * h + i;
        if (facts_->planar) {
            const uint32_t at = static_cast<uint32_t>(y * BYTES_PER_PIXEL_ROW + col) % PLANE_BYTES;
            for (int p = 0; p < PLANE_COUNT; ++p) {
                put_bits(machine_.planar_memory().plane(p)[at], (colour >> p & 1) ? glyph[i] : 0, xor_on);
            }
        } else {
            const uint32_t at =
                ((y & 1) * CGA_ODD_BANK + (y >> 1) * BYTES_PER_PIXEL_ROW + col) % CGA_MEMORY_BYTES;
            put_bits(machine_.cga_memory().data()[at], (colour & 1) ? glyph[i] : 0, xor_on);
        }
    }
    machine_.mark_dirty();
}

// The whole screen moves up one text row. Text modes give the new row the attribute of the cell
// at the cursor; graphics modes give it colour 0.
void BiosVideo::scroll_up(uint8_t page, uint8_t row, uint8_t col) {
    CgaMemory& cga = machine_.cga_memory();
    if (facts_->planar) {
        const uint32_t row_bytes = static_cast<uint32_t>(facts_->char_height * BYTES_PER_PIXEL_ROW);
        for (int p = 0; p < PLANE_COUNT; ++p) scroll_rows(machine_.planar_memory().plane(p), row_bytes, 0);
    } else if (facts_->graphics) {
        scroll_rows(cga.data(), CGA_ROWS_PER_BANK, 0);
        scroll_rows(cga.data() + CGA_ODD_BANK, CGA_ROWS_PER_BANK, 0);
    } else {
        const uint8_t attribute = cga.read(static_cast<uint16_t>(text_cell(page, row, col) + 1));
        const uint32_t first = text_cell(page, 0, 0);
        const uint32_t row_bytes = TEXT_COLUMNS * 2;
        std::memmove(cga.data() + first, cga.data() + first + row_bytes, row_bytes * (TEXT_ROWS - 1));
        for (uint32_t i = 0; i < TEXT_COLUMNS; ++i) {
            cga.data()[first + row_bytes * (TEXT_ROWS - 1) + 2 * i] = BLANK;
            cga.data()[first + row_bytes * (TEXT_ROWS - 1) + 2 * i + 1] = attribute;
        }
    }
    machine_.mark_dirty();
}

}  // namespace pc
