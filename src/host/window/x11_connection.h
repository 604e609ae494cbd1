// The window's connection to the X server, for waits that wake when an event comes.
#pragma once

#include <SDL.h>

namespace host {

// The descriptor that turns readable when an event comes; -1 on another video driver.
int x11_connection(SDL_Window* window);

}  // namespace host
