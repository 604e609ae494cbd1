// The load format: which kind of sample file Load Disk to S612 lists and reads. The user steps
// through the three formats; each has its file mask and may have its own start directory.
#pragma once

#include <cstdint>

#include "frame/program_state.h"

// An index into LOAD_FORMATS.
using LoadFormat = uint16_t;

struct LoadFormatEntry {
    const char* mask;  // exactly 5 characters
    const char* extension;
    const char* variable;  // the environment variable of its start directory
};

extern const LoadFormatEntry LOAD_FORMATS[LOAD_FORMAT_COUNT];

extern LoadFormat load_format;
extern char current_mask[6];
// One byte a format, set once the user changed drive or directory in the file selector while that
// format was current: from then on switching to it leaves the current directory alone.
extern uint8_t format_dir_chosen[LOAD_FORMAT_COUNT];

// The format field of the status line, " *.612 " at row 2, columns 73 to 79.
void format_status_draw();
// The Select Load Format command: .612, then .SMP, then .SYX, then .612 again.
int16_t select_load_format();
