#include "host/window/x11_connection.h"

// Kept apart: the X headers this pulls in define names (None, Bool, ...) that others use.
#include <SDL_syswm.h>

namespace host {

int x11_connection(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return -1;
    return ConnectionNumber(info.info.x11.display);
}

}  // namespace host
