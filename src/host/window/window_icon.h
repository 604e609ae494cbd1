// The window's icon: the keyboard of the title picture.
#pragma once

#include <SDL.h>

namespace host {

void set_window_icon(SDL_Window* window);

}  // namespace host
