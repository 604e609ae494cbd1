// The menu bar, its three pull-downs and their items.
#pragma once

#include <array>
#include <cstdint>

#include "menus/menu_engine.h"

extern const MenuBar main_menu_bar;

extern const MenuDescriptor files_menu, edit_menu, midi_menu;
extern const WindowImage menu_bar_image, files_menu_image, edit_menu_image, midi_menu_image;

// The MIDI pull-down's cells are not constant: column 2 of the nine channel rows holds the check
// mark of the current channel, rewritten in place when the channel changes.
constexpr uint16_t MIDI_MENU_WIDTH = 19, MIDI_MENU_ROWS = 16;
constexpr uint16_t MIDI_MENU_BYTES = MIDI_MENU_WIDTH * MIDI_MENU_ROWS * 2;
constexpr uint16_t MIDI_MENU_CHANNEL_ROW = 6, MIDI_MENU_MARK_COL = 2;
extern std::array<uint8_t, MIDI_MENU_BYTES> midi_menu_cells;
