#include "pc/bios_video.h"

#include <algorithm>

#include "pc/cga_memory.h"
#include "pc/ega_graphics_controller.h"
#include "pc/ega_sequencer.h"
#include "pc/fonts.h"
#include "pc/planar_memory.h"
#include "pc/video_adapter.h"

namespace pc {

namespace {

constexpr uint16_t COLOUR_CRTC = 0x3D4;
constexpr uint16_t MONO_CRTC = 0x3B4;

constexpr VideoModeFacts MODES[] = {
    {MODE_COLOUR_TEXT, false, false, 350, 14, 0x1000, COLOUR_CRTC},
    {MODE_CGA_640, true, false, 200, 8, 0x4000, COLOUR_CRTC},
    {MODE_MONO_TEXT, false, false, 350, 14, 0x1000, MONO_CRTC},
    {MODE_EGA_640x200, true, true, 200, 8, 0x4000, COLOUR_CRTC},
    {MODE_EGA_640x350, true, true, 350, 14, 0x8000, COLOUR_CRTC},
};

constexpr uint16_t BLANK_CELL = 0x0720;  // a space in light grey on black
constexpr uint16_t COLOUR_CURSOR = 0x0607;
constexpr uint16_t MONO_CURSOR = 0x0B0C;
constexpr uint8_t CGA_LINES = 8;  // the cell a shape below line 8 was made for

// The switches of an EGA set for the enhanced colour display; no feature bits.
constexpr uint8_t SWITCHES_ENHANCED_COLOUR = 0x09;
constexpr uint16_t EQUIPMENT_VIDEO_BITS = 0x30;
constexpr uint16_t EQUIPMENT_COLOUR_80 = 0x20;
constexpr uint16_t EQUIPMENT_MONO = 0x30;

bool adapter_shows(Adapter a, uint8_t mode) {
    switch (a) {
        case Adapter::Mda:
            return mode == MODE_MONO_TEXT;
        case Adapter::Cga:
            return mode == MODE_COLOUR_TEXT || mode == MODE_CGA_640;
        case Adapter::Ega64:
            return mode != MODE_MONO_TEXT && mode != MODE_EGA_640x350;
        case Adapter::Ega:
        case Adapter::Vga:
            return mode != MODE_MONO_TEXT;
    }
    return false;
}

const VideoModeFacts* facts_of(uint8_t mode) {
    const auto* it = std::find_if(std::begin(MODES), std::end(MODES),
                                  [mode](const VideoModeFacts& f) { return f.mode == mode; });
    return it == std::end(MODES) ? nullptr : it;
}

// The EGA's memory size code: 0 for 64 KiB up to 3 for 256 KiB.
uint8_t memory_code(Adapter a) {
    return a == Adapter::Ega64 ? 0 : 3;
}

// NOTE: a shape below line 8 counts in the colour card's 8-line cell, but the text cells shown
// here are 14 lines tall. Lines in its lower half keep their distance from the bottom of the cell,
// so the usual 0607h underline stays at the bottom.
uint16_t emulated_shape(uint16_t shape, int char_height) {
    uint8_t start = shape >> 8, end = shape & 0xFF;
    if ((start & 0x1F) >= CGA_LINES || end >= CGA_LINES) return shape;
    const int shift = char_height - CGA_LINES;
    if ((start & 0x1F) >= CGA_LINES / 2) start = static_cast<uint8_t>(start + shift);
    if (end >= CGA_LINES / 2) end = static_cast<uint8_t>(end + shift);
    return static_cast<uint16_t>(start << 8 | end);
}

}  // namespace

BiosVideo::BiosVideo(Machine& machine) : machine_(machine), facts_(&MODES[0]) {
    const bool mono = machine_.config().adapter == Adapter::Mda;
    BiosDataArea& bda = machine_.bios_data();
    const uint16_t equipment = bda.word(bda::EQUIPMENT) & ~EQUIPMENT_VIDEO_BITS;
    bda.set_word(bda::EQUIPMENT, equipment | (mono ? EQUIPMENT_MONO : EQUIPMENT_COLOUR_80));
    set_mode(mono ? MODE_MONO_TEXT : MODE_COLOUR_TEXT);
}

void BiosVideo::set_mode(uint8_t mode) {
    const VideoModeFacts* facts = facts_of(mode);
    if (!facts || !adapter_shows(machine_.config().adapter, mode)) return;
    if (watch_) watch_(*facts);
    facts_ = facts;
    ++mode_sets_;
    fill_bios_data();
    clear_memory();
    machine_.graphics_controller().reset();
    machine_.sequencer().reset();
    set_font_vector();
    cursor_ = {};
    cursor_.shape = emulated_shape(machine_.bios_data().word(bda::CURSOR_SHAPE), facts_->char_height);
    machine_.mark_dirty();
}

void BiosVideo::fill_bios_data() {
    BiosDataArea& bda = machine_.bios_data();
    bda.set_byte(bda::VIDEO_MODE, facts_->mode);
    bda.set_word(bda::VIDEO_COLUMNS, TEXT_COLUMNS);
    bda.set_word(bda::VIDEO_PAGE_SIZE, facts_->page_bytes);
    bda.set_word(bda::VIDEO_PAGE_OFFSET, 0);
    for (int page = 0; page < CURSOR_PAGES; ++page) bda.set_word(bda::CURSOR_POSITION + 2 * page, 0);
    bda.set_word(bda::CURSOR_SHAPE, facts_->mode == MODE_MONO_TEXT ? MONO_CURSOR : COLOUR_CURSOR);
    bda.set_byte(bda::ACTIVE_PAGE, 0);
    bda.set_word(bda::CRTC_BASE, facts_->crtc_base);
    // The rows, character height and EGA fields belong to the EGA BIOS; older cards leave them.
    const Adapter adapter = machine_.config().adapter;
    if (!has_ega(adapter)) return;
    bda.set_byte(bda::VIDEO_ROWS, TEXT_ROWS - 1);
    bda.set_word(bda::CHAR_HEIGHT, static_cast<uint16_t>(facts_->char_height));
    // Bits 5-6 memory size; bit 3 clear: this adapter is the active display.
    bda.set_byte(bda::EGA_MISC, static_cast<uint8_t>(memory_code(adapter) << 5));
    bda.set_byte(bda::EGA_SWITCHES, SWITCHES_ENHANCED_COLOUR);
}

void BiosVideo::clear_memory() {
    if (facts_->planar) {
        machine_.planar_memory().clear();
        return;
    }
    CgaMemory& cga = machine_.cga_memory();
    if (facts_->graphics) {
        cga.clear();
        return;
    }
    uint8_t* cells = cga.data();
    for (uint32_t i = 0; i < CGA_MEMORY_BYTES; i += 2) {
        cells[i] = BLANK_CELL & 0xFF;
        cells[i + 1] = BLANK_CELL >> 8;
    }
}

// The EGA BIOS points vector 43h at the table its graphics text output uses.
void BiosVideo::set_font_vector() {
    if (!has_ega(machine_.config().adapter) || !facts_->graphics) return;
    const Fonts& fonts = machine_.fonts();
    const uint8_t* table = facts_->char_height == 14 ? fonts.glyphs_8x14() : fonts.glyphs_8x8();
    machine_.vectors().set(GRAPHICS_FONT_VECTOR, Vector::data(table));
}

VideoModeInfo BiosVideo::mode_info() const {
    const BiosDataArea& bda = machine_.bios_data();
    return {bda.byte(bda::VIDEO_MODE), bda.byte(bda::VIDEO_COLUMNS), bda.byte(bda::ACTIVE_PAGE)};
}

void BiosVideo::set_cursor_shape(uint16_t shape) {
    machine_.bios_data().set_word(bda::CURSOR_SHAPE, shape);
    cursor_.shape = emulated_shape(shape, facts_->char_height);
    machine_.mark_dirty();
}

void BiosVideo::set_cursor_position(uint8_t page, uint8_t row, uint8_t col) {
    if (page >= CURSOR_PAGES) return;
    machine_.bios_data().set_word(bda::CURSOR_POSITION + 2 * page, static_cast<uint16_t>(row << 8 | col));
    update_hardware_cursor(page);
}

CursorInfo BiosVideo::cursor(uint8_t page) const {
    const BiosDataArea& bda = machine_.bios_data();
    const uint16_t position = page < CURSOR_PAGES ? bda.word(bda::CURSOR_POSITION + 2 * page) : 0;
    return {bda.word(bda::CURSOR_SHAPE), position};
}

// The CRT controller shows the cursor of the active page only.
void BiosVideo::update_hardware_cursor(uint8_t page) {
    const BiosDataArea& bda = machine_.bios_data();
    if (page != bda.byte(bda::ACTIVE_PAGE)) return;
    const uint16_t position = bda.word(bda::CURSOR_POSITION + 2 * page);
    cursor_.row = position >> 8;
    cursor_.col = position & 0xFF;
    machine_.mark_dirty();
}

EgaInfo BiosVideo::ega_info(uint8_t bh_preset) const {
    const Adapter adapter = machine_.config().adapter;
    // Without an EGA BIOS nobody answers: the registers keep what the caller put in them.
    if (!has_ega(adapter)) return {bh_preset, 0x10, 0, 0};
    const uint8_t switches = machine_.bios_data().byte(bda::EGA_SWITCHES);
    return {0, memory_code(adapter), static_cast<uint8_t>(switches >> 4),
            static_cast<uint8_t>(switches & 0x0F)};
}

}  // namespace pc
