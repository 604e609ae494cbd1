// The stored windows of the start-up.
#pragma once

#include "screen/windows.h"

extern const WindowImage title_window;     // 79 x 10: the keyboard picture and the program's name
extern const WindowImage no_mouse_window;  // 39 x 5
