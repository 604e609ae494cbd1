#include "commands/save_command.h"

// Not written yet: the menu item and its hot key run it already.
int16_t save_to_disk() {
    return 0;
}
