// Load Disk to S612: a sample file is read, drawn and sent to the S612.
#pragma once

#include <cstdint>

int16_t load_to_s612();
// Reads the file at `path` (a DOS path) by the reader its extension names and sends it, as Load
// Disk to S612 does with a file picked; a file that cannot be read gives the bell and the error
// panel. 1 when the file was read.
uint8_t load_and_send(const char* path);
// The bell, then the error panel with the file's name and sample_read_reason centred on it,
// until a key or a click.
void load_error_show(const char* name);
