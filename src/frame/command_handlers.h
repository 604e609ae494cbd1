// The main loop's command handlers: each pass offers one mouse snapshot and one key code to the
// handlers in table order.
#pragma once

#include <cstdint>

#include "screen/input.h"

// A handler's answers; any other value passes the same input on to the next handler.
constexpr int16_t CONSUMED = 1;
constexpr int16_t QUIT = 2;

using CommandHandler = int16_t (*)(const MouseSnapshot* snapshot, KeyCode key);

// In order, ended by a null entry.
extern const CommandHandler command_handlers[];

// A snapshot with the pointer turned into the text cell under it.
struct CellSnapshot {
    uint16_t col, row, double_click, buttons;
};

// Sets the cell's column and row only; the caller copies the flag words it needs.
void snapshot_to_cell(const MouseSnapshot* snapshot, CellSnapshot* cell);

// The Quit Program command: nothing is asked and nothing is saved.
int16_t quit_program();
