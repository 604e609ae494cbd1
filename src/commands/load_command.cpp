#include "commands/load_command.h"

// Not written yet: the menu item and its hot key run it already.
int16_t load_to_s612() {
    return 0;
}
