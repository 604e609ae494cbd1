// Stored windows: a ready-made rectangle of character cells drawn at a cell position after the
// pixels under it were copied aside, and copied back when it closes. Windows nest and close in
// reverse order of opening; nothing is clipped.
#pragma once

#include <cstdint>

struct WindowImage {
    uint16_t width;        // cells a row
    uint16_t byte_count;   // width x rows x 2
    const uint8_t* cells;  // (character, attribute) pairs, row by row from the top
};

// The header of a far block; the pixels follow it, pixel row by pixel row: `width` bytes in the
// CGA mode, `width` bytes of each of the four planes in turn in the planar modes.
struct SavedArea {
    uint16_t offset;  // video offset of the top-left byte
    uint16_t width;   // bytes a pixel row and plane
    uint16_t pixel_rows;
};

// Draws the window with its top-left cell at (row, col); answers the saved area, or null when
// there was no memory for it (the window is drawn all the same).
SavedArea* window_open(const WindowImage* image, uint16_t row, uint16_t col);
// Puts the pixels back and releases the block; null does nothing.
void window_close(SavedArea* area);

void area_save(SavedArea* block, uint16_t row, uint16_t col, uint16_t width, uint16_t byte_count);
void area_restore(const SavedArea* block);
uint32_t area_size(uint16_t byte_count);

// Shows the window centred until a key or a click.
void message_box(const WindowImage* image);
