// The handlers the program installs for the whole run: Ctrl-C and Ctrl-Break do nothing, the
// timer tick counts timer_countdown down, and DOS critical errors become a recorded code instead
// of DOS's own prompt.
#pragma once

#include <cstdint>

#include "pc/lib/dos.h"

// 0 while no critical error happened since it was cleared; otherwise the DOS code plus one.
extern uint8_t critical_error_code;

void timer_tick_handler(pc::Registers& regs);
void break_handler(pc::Registers& regs);
// Answers DOS in the way the answer table says; a hard error ends the run.
uint8_t critical_error_handler(uint16_t device_error, uint16_t error_word, uint32_t device_header);

// Vector 24h; DOS puts it back itself when the program ends.
void critical_error_install();
// Keeps vectors 1Bh, 1Ch and 23h and points them at the handlers; hooks_remove puts them back.
void hooks_install();
void hooks_remove();
