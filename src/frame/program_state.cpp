#include "frame/program_state.h"

ProgramState program_state;

uint8_t auto_connect_at_start = 0;
uint8_t monochrome = 0;
uint8_t mpu_enabled = 1;

const char* format_directories[LOAD_FORMAT_COUNT] = {};
