// The menu engine's state between main-loop passes: which menu and item are selected and shown.
#pragma once

#include <cstdint>

struct SavedArea;

struct MenuState {
    uint8_t menu_open;
    int8_t selected_menu;
    int8_t shown_menu;
    int8_t selected_item;
    int8_t drawn_item;
    uint16_t previous_buttons;
    SavedArea* saved_area;  // under the shown pull-down
};

extern MenuState menu_state;
