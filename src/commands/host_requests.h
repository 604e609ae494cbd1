// What the host asks of the program between commands: a file dropped on the window is loaded and
// sent as Load Disk to S612 would with that file picked; F12 plays the sample in memory.
#pragma once

#include <cstdint>

#include "frame/command_handlers.h"

int16_t host_request_handler(const MouseSnapshot* snapshot, KeyCode key);
enum : uint8_t { LISTEN_NO_OUTPUT = 0, LISTEN_PLAYED = 1, LISTEN_NO_MEMORY = 2 };
// Plays the sample in memory on the host's sound output, as F12 does.
uint8_t sample_listen();
// The status line's words for a listen that failed.
const char* listen_failure_text(uint8_t failure);
