// The menu bar and its pull-downs, driven from tables: one step of the engine a main-loop pass,
// with its state kept between passes, so a pull-down stays open while the user moves through it.
#pragma once

#include <cstdint>

#include "frame/command_handlers.h"
#include "menus/menu_state.h"
#include "screen/windows.h"

constexpr int8_t NO_SELECTION = -1;
constexpr uint16_t NO_HOT_KEY = 0xFFFF;

// A menu command: 0 when the program goes on, QUIT to end it.
using MenuCommand = int16_t (*)();

struct MenuItem {
    uint16_t key;  // the hot key as a KeyCode, or NO_HOT_KEY
    int8_t row;    // in the pull-down's image
    MenuCommand command;
};

struct MenuDescriptor {
    uint8_t highlight;  // attribute of the selected item's row
    int8_t item_count;
    uint8_t row, col;  // screen cell of the image's top-left corner
    const WindowImage* image;
    const MenuItem* items;  // in the order of their rows
};

struct MenuBarEntry {
    uint16_t key;  // the Alt key: scan code of the letter, character 0
    uint8_t col, width;
    const MenuDescriptor* menu;
};

struct MenuBar {
    uint8_t highlight;  // attribute of the selected title's columns
    int8_t entry_count;
    const WindowImage* image;  // 80 x 1
    const MenuBarEntry* entries;
};

// One step: 0 when the menus did not use the pass, 1 when they did, or the answer of the command
// that ran.
int16_t menu_process(const MenuBar* bar, const CellSnapshot* cell, KeyCode key);
// The main loop's first handler: menu_process of main_menu_bar.
int16_t menu_handler(const MouseSnapshot* snapshot, KeyCode key);

// The bar at row 0 with `entry` highlighted, or none for NO_SELECTION.
void draw_menu_bar(const MenuBar* bar, int8_t entry);
// The image row of one item of one pull-down, highlighted or plain.
void draw_menu_item(const MenuBar* bar, int8_t menu, int8_t item, uint8_t highlight);
