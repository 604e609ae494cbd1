#include "files/drive_switch.h"

#include "frame/interrupt_hooks.h"
#include "pc/lib/dos.h"

uint8_t drive_switch(uint8_t drive) {
    const uint8_t before = pc::dos_get_drive();
    const auto wanted = static_cast<uint8_t>(drive - 1);
    pc::dos_select_drive(wanted);
    if (pc::dos_get_drive() != wanted) return 0;
    // Selecting a drive reads nothing; a search makes DOS read the medium.
    critical_error_code = 0;
    pc::DosFindData found;
    pc::dos_find_first("*.*", 0, &found);
    if (critical_error_code) {
        pc::dos_select_drive(before);
        return 0;
    }
    return 1;
}
