// The two command handlers after the menus: a double-click on the load-format field switches the
// format; Shift with the keypad arrows and the four buttons at the top left zoom and pan.
#pragma once

#include "frame/command_handlers.h"

int16_t format_field_handler(const MouseSnapshot* snapshot, KeyCode key);
int16_t zoom_pan_handler(const MouseSnapshot* snapshot, KeyCode key);
