// What the host asks of the program between commands: a file dropped on the window is loaded and
// sent as Load Disk to S612 would with that file picked; F12 plays the sample in memory.
#pragma once

#include <cstdint>

#include "frame/command_handlers.h"

int16_t host_request_handler(const MouseSnapshot* snapshot, KeyCode key);
