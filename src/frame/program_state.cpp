/*
 * Defines the shared record and flags; program_state_load repeats their initial values by hand, so
 * a changed initializer has to be changed there too.
 */
#include "frame/program_state.h"

#include "frame/program_load.h"

ProgramState program_state;

uint8_t auto_connect_at_start = 0;
uint8_t monochrome = 0;
uint8_t mpu_enabled = 1;
uint8_t quick_transfer_end = 0;

const char* format_directories[LOAD_FORMAT_COUNT] = {};

void program_state_load() {
    program_state = {};
    auto_connect_at_start = 0;
    monochrome = 0;
    mpu_enabled = 1;
    quick_transfer_end = 0;
    for (const char*& d : format_directories) d = nullptr;
}
