// The window's icon: the keyboard of the title picture.
#pragma once

#include <SDL.h>

#include "pc/backends.h"

namespace host {

void set_window_icon(SDL_Window* window);

// The icon `side` pixels square (a whole multiple of 16 for every pixel to stay square).
pc::Frame icon_picture(int side);

}  // namespace host
