#include "frame/dos_shell.h"

// Not written yet: the menu item and its hot key run it already.
int16_t dos_shell() {
    return 0;
}
