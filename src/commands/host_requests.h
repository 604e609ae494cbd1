// What the host asks of the program between commands: a file dropped on the window is loaded and
// sent as Load Disk to S612 would with that file picked; F12 plays the sample in memory.
#pragma once

#include <cstdint>

#include "frame/command_handlers.h"

int16_t host_request_handler(const MouseSnapshot* snapshot, KeyCode key);
// Plays the sample in memory on the host's sound output, as F12 does; 0 when there is none.
uint8_t sample_listen();
extern const char* const NO_SOUND_OUTPUT_TEXT;
