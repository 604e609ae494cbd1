// Making a drive current only if it can be read.
#pragma once

#include <cstdint>

// Answers 1 when `drive` (1 = A) is now current and could be read; otherwise 0, with the current
// drive as it was and critical_error_code as the critical-error handler left it.
uint8_t drive_switch(uint8_t drive);
