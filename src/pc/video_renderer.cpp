#include "pc/video_renderer.h"

#include <algorithm>

#include "pc/bios_video.h"
#include "pc/cga_memory.h"
#include "pc/fonts.h"
#include "pc/planar_memory.h"

namespace pc {

namespace {

constexpr int WIDTH = 640;
constexpr int BYTES_PER_ROW = WIDTH / 8;
constexpr int CELL_WIDTH = 8;
constexpr int TEXT_GLYPH_ROWS = 14;
constexpr uint32_t BLACK = IBM_COLOURS[0];
constexpr uint32_t WHITE = IBM_COLOURS[15];

// For each byte of a plane: its eight bits, leftmost first, one to a byte of the answer.
constexpr std::array<uint64_t, 256> SPREAD = [] {
    std::array<uint64_t, 256> t{};
    for (int v = 0; v < 256; ++v) {
        for (int k = 0; k < 8; ++k) t[v] |= uint64_t((v >> (7 - k)) & 1) << (8 * k);
    }
    return t;
}();

// Eight pixels of a glyph row: bits 1 in `fg`, bits 0 in `bg`.
void put_row(uint32_t* out, uint8_t bits, uint32_t fg, uint32_t bg) {
    for (int k = 0; k < 8; ++k) out[k] = (bits >> (7 - k) & 1) ? fg : bg;
}

}  // namespace

void VideoRenderer::render(Frame& frame) const {
    const BiosVideo& video = machine_.bios_video();
    frame.width = WIDTH;
    frame.height = video.height_px();
    frame.pixels.resize(static_cast<size_t>(frame.width) * frame.height);
    if (video.is_planar_mode()) {
        render_planar(frame);
    } else if (video.is_graphics_mode()) {
        render_cga(frame);
    } else {
        render_text(frame);
        render_cursor(frame);
    }
}

void VideoRenderer::render_planar(Frame& frame) const {
    const PlanarMemory& planes = machine_.planar_memory();
    const uint8_t* p0 = planes.plane(0);
    const uint8_t* p1 = planes.plane(1);
    const uint8_t* p2 = planes.plane(2);
    const uint8_t* p3 = planes.plane(3);
    uint32_t* out = frame.pixels.data();
    const int bytes = BYTES_PER_ROW * frame.height;
    for (int i = 0; i < bytes; ++i, out += 8) {
        const uint64_t colours = SPREAD[p0[i]] | SPREAD[p1[i]] << 1 | SPREAD[p2[i]] << 2 | SPREAD[p3[i]] << 3;
        for (int k = 0; k < 8; ++k) out[k] = IBM_COLOURS[colours >> (8 * k) & 0x0F];
    }
}

// Even pixel rows in the first bank, odd rows in the second.
void VideoRenderer::render_cga(Frame& frame) const {
    const uint8_t* memory = machine_.cga_memory().data();
    for (int y = 0; y < frame.height; ++y) {
        const uint8_t* row = memory + (y & 1) * CGA_ODD_BANK + (y >> 1) * BYTES_PER_ROW;
        uint32_t* out = frame.pixels.data() + y * WIDTH;
        for (int i = 0; i < BYTES_PER_ROW; ++i) put_row(out + i * 8, row[i], WHITE, BLACK);
    }
}

// Character and attribute a cell; the attribute's high nibble is the background (blink off).
void VideoRenderer::render_text(Frame& frame) const {
    const uint8_t* cells = machine_.cga_memory().data();
    const uint8_t* font = machine_.fonts().glyphs_8x14();
    for (int row = 0; row < TEXT_ROWS; ++row) {
        for (int col = 0; col < TEXT_COLUMNS; ++col) {
            const uint8_t* cell = cells + (row * TEXT_COLUMNS + col) * 2;
            const uint8_t* glyph = font + cell[0] * TEXT_GLYPH_ROWS;
            const uint32_t fg = IBM_COLOURS[cell[1] & 0x0F];
            const uint32_t bg = IBM_COLOURS[cell[1] >> 4];
            uint32_t* out = frame.pixels.data() + row * TEXT_GLYPH_ROWS * WIDTH + col * CELL_WIDTH;
            for (int i = 0; i < TEXT_GLYPH_ROWS; ++i) put_row(out + i * WIDTH, glyph[i], fg, bg);
        }
    }
}

// The cursor's lines across its cell, in the cell's foreground colour; it does not blink here.
void VideoRenderer::render_cursor(Frame& frame) const {
    const HardwareCursor& cursor = machine_.bios_video().hardware_cursor();
    if (!cursor.visible() || cursor.row >= TEXT_ROWS || cursor.col >= TEXT_COLUMNS) return;
    const uint8_t attribute = machine_.cga_memory().data()[(cursor.row * TEXT_COLUMNS + cursor.col) * 2 + 1];
    const uint32_t colour = IBM_COLOURS[attribute & 0x0F];
    const int last = std::min<int>(cursor.shape & 0xFF, TEXT_GLYPH_ROWS - 1);
    for (int line = (cursor.shape >> 8) & 0x1F; line <= last; ++line) {
        uint32_t* out =
            frame.pixels.data() + (cursor.row * TEXT_GLYPH_ROWS + line) * WIDTH + cursor.col * CELL_WIDTH;
        std::fill(out, out + CELL_WIDTH, colour);
    }
}

}  // namespace pc
