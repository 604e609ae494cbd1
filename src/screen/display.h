// The graphics screen as a grid of 80 x 25 text cells that the program draws itself, straight into
// video memory. The text cursor is the BIOS cursor of page 0, used only as the pen; the BIOS's own
// blinking cursor stays hidden. None of the cell operations hide the mouse pointer: callers do.
#pragma once

#include <cstdint>

#include "screen/screen_metrics.h"

constexpr uint16_t MODE_CGA = 0x06;     // 640 x 200, two colours, 8 x 8 cells
constexpr uint16_t MODE_EGA_LO = 0x0E;  // 640 x 200, sixteen colours, 8 x 8 cells
constexpr uint16_t MODE_EGA_HI = 0x10;  // 640 x 350, sixteen colours, 8 x 14 cells

// Points at the glyphs of codes 128-255; in mode 06h the display sets it to the program's own.
constexpr uint8_t HIGH_FONT_VECTOR = 0x1F;

// Sets the mode, paints the desktop and hides the BIOS cursor; the mode, or 0 when no graphics
// mode could be set (nothing is painted then).
uint16_t display_init();
// Chooses and sets the mode for the adapter and fills `metrics`; the mode, or 0 (record untouched).
uint16_t display_set_mode(ScreenMetrics* metrics);

// One cell at the text cursor; the cursor moves one column right.
void put_char(uint8_t ch, uint8_t attr);
// The text from the text cursor rightwards, never wrapped; the cursor moves a column a character.
void put_string(const char* text, uint8_t attr);
// byte_count / 2 (character, attribute) pairs from (row, col) rightwards; the cursor is not used.
void put_cells(const uint8_t* cells, uint16_t byte_count, uint16_t row, uint16_t col);

uint16_t cursor_get();  // row high, column low
void cursor_set(uint16_t row, uint16_t col);
uint16_t cursor_shape_get();  // start line high, end line low
void cursor_hide();
void cursor_shape_normal();
void cursor_shape_set(uint16_t shape);

// Fills everything below the menu bar row with the desktop pattern in `colour`.
void desktop_paint(uint16_t colour);

// The video memory offset of the first byte of a cell's top pixel row.
uint16_t cell_address(uint16_t row, uint16_t col);
// One cell at `address`, every pixel replaced.
void draw_glyph(uint8_t ch, uint8_t attr, uint16_t address);
