/*
 * Selects the video mode and draws text as pixels in it. display_set_mode must succeed before
 * anything is drawn, since it fills the shared renderer from which glyph lookup, cell addresses
 * and the two drawing routines take their mode, segment and glyph height. Text calls turn a row
 * and column into a video address and pass it to draw_glyph, which picks the CGA or the planar
 * routine. The text position lives in the BIOS data area, not here.
 */
#include "screen/display.h"

#include "data/display_tables.h"
#include "data/high_font.h"
#include "frame/program_load.h"
#include "frame/program_state.h"
#include "pc/lib/bios.h"
#include "pc/lib/cpu.h"
#include "pc/lib/dos.h"
#include "pc/lib/graph.h"
#include "pc/lib/memory.h"
#include "screen/input.h"
#include "screen/video_registers.h"

namespace {

constexpr uint8_t GLYPH_TABLE_VECTOR = 0x43;
// Preset in BH for the EGA information call: still there afterwards when no EGA BIOS answered.
constexpr uint8_t NO_EGA_ANSWER = 0xBC;
constexpr uint8_t MODE_MONO_TEXT = 0x07;

constexpr uint8_t BDA_CURSOR_COL = 0x50;  // page 0's cursor word: column, then row
constexpr uint8_t BDA_CURSOR_ROW = 0x51;

constexpr uint16_t CURSOR_INVISIBLE = 0x2000;
constexpr uint16_t CURSOR_NORMAL = 0x0607;
constexpr uint16_t CURSOR_NORMAL_MONO = 0x0B0C;

constexpr uint16_t CGA_CELL_ROW_BYTES = 320;  // four even pixel rows of a cell row in the first bank

constexpr uint8_t GC_WRITE_MODE_0 = 0x00, GC_WRITE_MODE_2 = 0x02;

struct ModeFacts {
    uint16_t mode;
    uint16_t height_px;
    uint16_t glyph_height;
    uint16_t segment;
};

constexpr ModeFacts CGA_FACTS = {MODE_CGA, 200, 8, pc::CGA_SEGMENT};
constexpr ModeFacts EGA_HI_FACTS = {MODE_EGA_HI, 350, 14, pc::EGA_SEGMENT};
constexpr ModeFacts EGA_LO_FACTS = {MODE_EGA_LO, 200, 8, pc::EGA_SEGMENT};

// Set once by mode selection.
struct Renderer {
    uint16_t mode;
    uint16_t segment;
    uint16_t glyph_height;
    const uint8_t* rom_font;  // codes 0-127 in mode 06h
};
Renderer renderer;

bool mode_taken(uint8_t mode) {
    pc::bios_set_video_mode(mode);
    // The mode is read back because the BIOS call reports no failure; a mode the adapter lacks
    // shows up as a different current mode.
    return pc::bios_get_video_mode().mode == mode;
}

const ModeFacts* mode_select() {
    // Without an EGA BIOS only the CGA mode is tried; with one, 350 lines come before 200.
    if (pc::bios_ega_info(NO_EGA_ANSWER).bh == NO_EGA_ANSWER)
        return mode_taken(MODE_CGA) ? &CGA_FACTS : nullptr;
    if (mode_taken(MODE_EGA_HI)) return &EGA_HI_FACTS;
    if (mode_taken(MODE_EGA_LO)) return &EGA_LO_FACTS;
    return nullptr;
}

// Fonts are plain arrays of glyph_height bytes a character: with 14 rows, 'A' (65) starts at byte
// 910. In the CGA mode the font is in two halves, so code 0x85 is the sixth glyph of the upper
// one, 40 bytes in.
const uint8_t* glyph_of(uint8_t ch) {
    if (renderer.mode != MODE_CGA)
        return pc::dos_get_vector(GLYPH_TABLE_VECTOR).table + ch * renderer.glyph_height;
    if (ch < 0x80) return renderer.rom_font + ch * 8;
    return pc::dos_get_vector(HIGH_FONT_VECTOR).table + (ch - 0x80) * 8;
}

void draw_glyph_cga(const uint8_t* glyph, uint8_t attr, uint16_t offset) {
    // The background nibble picks a 16-bit word and the foreground counts from its top bit:
    // attribute 0x1F tests the lowest bit of word 1.
    const bool invert = (MONO_INVERT[attr >> 4] >> (15 - (attr & 0x0F))) & 1;
    for (int i = 0; i < 8; ++i) {
        pc::vram_write(renderer.segment, offset, invert ? static_cast<uint8_t>(~glyph[i]) : glyph[i]);
        offset = cga_next_row(offset);
    }
}

// Write mode 2: the colour written goes to every pixel the bit mask lets through. The foreground
// write loads the latches through the read after it, so the background write replaces the rest
// of the row whatever the latches held before.
void draw_glyph_planar(const uint8_t* glyph, uint8_t attr, uint16_t offset) {
    for (int i = 0; i < renderer.glyph_height; ++i, offset += VIDEO_ROW_BYTES) {
        gc_set(GC_ROTATE_FUNCTION, 0x00);
        gc_set(GC_MODE, GC_WRITE_MODE_2);
        // An interrupt handler that touched the graphics controller or video memory here would
        // spoil the mask or the latches. Restoring the saved flags, instead of simply enabling
        // interrupts, keeps them off for a caller that had them off.
        const uint16_t flags = pc::cpu_save_flags();
        pc::cpu_disable_interrupts();
        gc_set(GC_BIT_MASK, glyph[i]);
        pc::vram_write(renderer.segment, offset, attr & 0x0F);
        pc::vram_read(renderer.segment, offset);
        // For glyph row 0x18 and attribute 0x50, the first write puts colour 0 in the two middle
        // pixels and this mask, 0xE7, lets colour 5 into the other six.
        gc_set(GC_BIT_MASK, static_cast<uint8_t>(~glyph[i]));
        pc::vram_write(renderer.segment, offset, attr >> 4);
        pc::cpu_restore_flags(flags);
        // Later drawing that expects the full mask and write mode 0 would otherwise lose pixels.
        gc_set(GC_BIT_MASK, 0xFF);
        gc_set(GC_MODE, GC_WRITE_MODE_0);
    }
}

}  // namespace

uint16_t display_set_mode(ScreenMetrics* metrics) {
    const ModeFacts* facts = mode_select();
    // On failure neither the metrics nor the renderer has been changed.
    if (!facts) return 0;
    renderer = {facts->mode, facts->segment, facts->glyph_height, pc::rom_font_8x8()};
    // glyph_of reads codes from 0x80 up through this vector, so it must be set before such a
    // character is drawn in the CGA mode.
    if (facts->mode == MODE_CGA) pc::dos_set_vector(HIGH_FONT_VECTOR, pc::Vector::data(HIGH_FONT));
    *metrics = {facts->mode, 640, facts->height_px, 80, 25};
    pc::graph_set_mode(static_cast<int16_t>(facts->mode));
    if (metrics->mode == MODE_CGA) monochrome = 1;
    return metrics->mode;
}

uint16_t display_init() {
    const uint16_t mode = display_set_mode(&program_state.screen);
    if (mode) {
        desktop_paint(8);
        cursor_hide();
    }
    return mode;
}

// Row 2, column 5 is 645 in the CGA mode. The column is not limited to 79: in the planar modes
// each further 80 moves the address down one pixel row, which callers can use to shift a glyph.
uint16_t cell_address(uint16_t row, uint16_t col) {
    if (renderer.mode == MODE_CGA) return static_cast<uint16_t>(row * CGA_CELL_ROW_BYTES + col);
    return static_cast<uint16_t>(row * VIDEO_ROW_BYTES * renderer.glyph_height + col);
}

void draw_glyph(uint8_t ch, uint8_t attr, uint16_t address) {
    const uint8_t* glyph = glyph_of(ch);
    if (renderer.mode == MODE_CGA)
        draw_glyph_cga(glyph, attr, address);
    else
        draw_glyph_planar(glyph, attr, address);
}

void put_char(uint8_t ch, uint8_t attr) {
    uint8_t* bda = pc::bios_data();
    draw_glyph(ch, attr, cell_address(bda[BDA_CURSOR_ROW], bda[BDA_CURSOR_COL]));
    ++bda[BDA_CURSOR_COL];
}

void put_string(const char* text, uint8_t attr) {
    uint8_t* bda = pc::bios_data();
    // The address is worked out once and then stepped by one, as neighbouring cells lie one byte
    // apart; the stored column is advanced alongside so that later text follows on.
    for (uint16_t address = cell_address(bda[BDA_CURSOR_ROW], bda[BDA_CURSOR_COL]); *text;
         ++text, ++address) {
        draw_glyph(static_cast<uint8_t>(*text), attr, address);
        ++bda[BDA_CURSOR_COL];
    }
}

void put_cells(const uint8_t* cells, uint16_t byte_count, uint16_t row, uint16_t col) {
    uint16_t address = cell_address(row, col);
    // Cells are pairs of character and attribute. A last unpaired byte is ignored, a count of zero
    // draws nothing, and the cursor stays where it was.
    for (uint16_t i = 0; i + 1 < byte_count; i += 2, ++address) draw_glyph(cells[i], cells[i + 1], address);
}

uint16_t cursor_get() {
    const uint8_t* bda = pc::bios_data();
    return static_cast<uint16_t>(bda[BDA_CURSOR_ROW] << 8 | bda[BDA_CURSOR_COL]);
}

void cursor_set(uint16_t row, uint16_t col) {
    pc::bios_set_cursor_position(pc::bios_get_video_mode().page, static_cast<uint8_t>(row),
                                 static_cast<uint8_t>(col));
}

uint16_t cursor_shape_get() {
    return pc::bios_get_cursor(0).shape;
}

void cursor_hide() {
    pc::bios_set_cursor_shape(CURSOR_INVISIBLE);
}

void cursor_shape_normal() {
    cursor_shape_set(pc::bios_get_video_mode().mode == MODE_MONO_TEXT ? CURSOR_NORMAL_MONO : CURSOR_NORMAL);
}

void cursor_shape_set(uint16_t shape) {
    pc::bios_set_cursor_shape(shape);
}

void desktop_paint(uint16_t colour) {
    const ScreenMetrics& s = program_state.screen;
    uint8_t saved_mask[8];
    pc::graph_get_fill_mask(saved_mask);
    // Two colours leave only the lowest bit, so the 8 that display_init passes becomes 0 in the
    // CGA mode.
    pc::graph_set_color(static_cast<int16_t>(s.mode == MODE_CGA ? colour & 1 : colour));
    pc::graph_set_fill_mask(DESKTOP_PATTERN);
    mouse_hide();
    // Painting starts below the first text row, which keeps its contents.
    pc::graph_rectangle(pc::Fill::Interior, 0, static_cast<int16_t>(s.cell_height()),
                        static_cast<int16_t>(s.width_px - 1), static_cast<int16_t>(s.height_px - 1));
    mouse_show();
    pc::graph_set_fill_mask(saved_mask);
}

void display_load() {
    // With a glyph height of 0 the planar routine draws no rows until a mode is set again.
    renderer = {};
}
