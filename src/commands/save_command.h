// Save S612 to Disk: the S612's sample is fetched and written to a file under a typed name.
#pragma once

#include <cstdint>

int16_t save_to_disk();
// Writes the sample in memory: the .SYX writer for a name ending in .SYX in any case, the .612
// writer for any other; 1 when the whole file was written.
uint8_t write_file(const char* name);
