// A one-line text input field of `width` cells from the text cursor rightwards, edited from the
// keyboard. The BIOS cursor is invisible in the graphics modes, so the field shows its edit
// position as the one cell drawn with inverted colours.
#pragma once

#include <cstdint>

// Edits `text` (a buffer of at least width + 1 bytes holding a string of at most width characters)
// in place; 1 when the user accepted a non-empty text, 0 when the text was empty or the user
// cancelled. The field stays on the screen.
int line_edit(char* text, uint16_t width, uint8_t attr);

// Inverts the colours of the cell under the text cursor; twice leaves it as it was.
void cursor_cell_toggle();
// Moves the text cursor one column left, leaving the cell alone.
void cursor_back();
