/*
 * Draws ready-made windows over the screen and puts back what they covered. Opening copies the
 * pixels beneath into a far block and then draws the cells; closing writes the block back and
 * frees it. The screen mode picks the CGA or the planar pair of copy routines, and each restore
 * walks the block in the order its save filled it. The mode is read afresh at the restore, so it
 * must not change while a window is open.
 */
#include "screen/windows.h"

#include "frame/program_state.h"
#include "pc/lib/cpu.h"
#include "pc/lib/memory.h"
#include "screen/display.h"
#include "screen/input.h"
#include "screen/video_registers.h"

namespace {

constexpr int PLANES = 4;
constexpr int TEXT_COLUMNS = 80;
constexpr int TEXT_ROWS = 25;

constexpr uint16_t SEQ_INDEX = 0x3C4;  // its data register follows at 3C5h
constexpr uint8_t SEQ_MAP_MASK = 2;
constexpr uint8_t ALL_PLANES = 0x0F;

void map_mask_set(uint8_t mask) {
    pc::port_out_word(SEQ_INDEX, static_cast<uint16_t>(mask << 8 | SEQ_MAP_MASK));
}

bool cga_mode() {
    return program_state.screen.mode == MODE_CGA;
}

// Adding one to the pointer steps over the whole header, so the pixels start right behind it.
uint8_t* pixels_of(SavedArea* block) {
    return reinterpret_cast<uint8_t*>(block + 1);
}
const uint8_t* pixels_of(const SavedArea* block) {
    return reinterpret_cast<const uint8_t*>(block + 1);
}

void cga_save(const SavedArea& h, uint8_t* dst) {
    uint16_t offset = h.offset;
    // Rows alternate between the two banks: from offset 0 the next ones are 2000h, 50h and 2050h.
    for (uint16_t y = 0; y < h.pixel_rows; ++y, dst += h.width) {
        pc::vram_read_block(pc::CGA_SEGMENT, offset, dst, h.width);
        offset = cga_next_row(offset);
    }
}

void cga_restore(const SavedArea& h, const uint8_t* src) {
    uint16_t offset = h.offset;
    for (uint16_t y = 0; y < h.pixel_rows; ++y, src += h.width) {
        pc::vram_write_block(pc::CGA_SEGMENT, offset, src, h.width);
        offset = cga_next_row(offset);
    }
}

void planar_save(const SavedArea& h, uint8_t* dst) {
    gc_set(GC_MODE, 0x00);  // read mode 0: a read answers the plane that Read Map Select names
    gc_set(GC_BIT_MASK, 0xFF);
    uint16_t offset = h.offset;
    for (uint16_t y = 0; y < h.pixel_rows; ++y, offset += VIDEO_ROW_BYTES) {
        for (uint8_t p = 0; p < PLANES; ++p, dst += h.width) {
            // Read Map Select takes a plane number, 0 to 3, unlike the write mask in
            // planar_restore, which has a bit for each plane.
            gc_set(GC_READ_MAP, p);
            pc::vram_read_block(pc::EGA_SEGMENT, offset, dst, h.width);
        }
    }
}

void planar_restore(const SavedArea& h, const uint8_t* src) {
    // Write mode 0, no rotation, replace, no set/reset: each byte lands as written.
    gc_set(GC_MODE, 0x00);
    gc_set(GC_ROTATE_FUNCTION, 0x00);
    gc_set(GC_ENABLE_SET_RESET, 0x00);
    gc_set(GC_BIT_MASK, 0xFF);
    uint16_t offset = h.offset;
    for (uint16_t y = 0; y < h.pixel_rows; ++y, offset += VIDEO_ROW_BYTES) {
        // The masks 1, 2, 4 and 8 select planes 0 to 3, the order in which planar_save stored
        // them.
        for (uint8_t mask = 1; mask <= 8; mask <<= 1, src += h.width) {
            map_mask_set(mask);
            pc::vram_write_block(pc::EGA_SEGMENT, offset, src, h.width);
        }
    }
    // The loop ends with only plane 3 writable, so later drawing would miss the other three
    // without this.
    map_mask_set(ALL_PLANES);
}

}  // namespace

// Reserves four planes in either mode; the CGA copy fills a quarter of that. A 20 by 5 window has
// byte_count 200, so with 14-pixel cells it takes 4 x 100 x 14 = 5600 bytes and the header. The
// product is formed in 32 bits because a full screen passes 65535.
uint32_t area_size(uint16_t byte_count) {
    return sizeof(SavedArea) + uint32_t{PLANES} * (byte_count / 2) * program_state.screen.cell_height();
}

void area_save(SavedArea* block, uint16_t row, uint16_t col, uint16_t width, uint16_t byte_count) {
    block->offset = cell_address(row, col);
    block->width = width;
    // Cells divided by width gives the text rows, so width must not be zero.
    block->pixel_rows =
        static_cast<uint16_t>(((byte_count / 2) / width) * program_state.screen.cell_height());
    if (cga_mode())
        cga_save(*block, pixels_of(block));
    else
        planar_save(*block, pixels_of(block));
}

void area_restore(const SavedArea* block) {
    if (cga_mode())
        cga_restore(*block, pixels_of(block));
    else
        planar_restore(*block, pixels_of(block));
}

SavedArea* window_open(const WindowImage* image, uint16_t row, uint16_t col) {
    // The pointer must be off the screen before the copy, or its image would be saved and later
    // restored with the pixels.
    mouse_hide();
    auto* area = reinterpret_cast<SavedArea*>(pc::dos_alloc_far(area_size(image->byte_count)));
    if (area) area_save(area, row, col, image->width, image->byte_count);
    const uint16_t row_bytes = static_cast<uint16_t>(image->width * 2);
    const uint16_t rows = image->byte_count / row_bytes;
    for (uint16_t r = 0; r < rows; ++r) put_cells(image->cells + r * row_bytes, row_bytes, row + r, col);
    mouse_show();
    return area;
}

void window_close(SavedArea* area) {
    if (!area) return;
    mouse_hide();
    area_restore(area);
    mouse_show();
    pc::dos_free_far(reinterpret_cast<uint8_t*>(area));
}

void message_box(const WindowImage* image) {
    const uint16_t shape = cursor_shape_get();
    cursor_hide();
    // A 20 by 5 image lands at row (25 - 5) / 2 - 1 = 9, column 30. It may have at most 23 rows
    // and 80 columns, as a negative position would wrap in the unsigned casts.
    const int rows = (image->byte_count / image->width) / 2;
    const int row = (TEXT_ROWS - rows) / 2 - 1;
    const int col = (TEXT_COLUMNS - image->width) / 2;
    SavedArea* area = window_open(image, static_cast<uint16_t>(row), static_cast<uint16_t>(col));
    wait_key_or_click();
    window_close(area);
    cursor_shape_set(shape);
}
