// The current drive and directory kept as one path ("C:\SAMPLES"), to go back to later.
#pragma once

#include <cstddef>

// Writes the current drive and directory into `d`, NUL-ended within `size` bytes.
void directory_record(char* d, size_t size);
// Makes the recorded directory and its drive current again.
void directory_restore(const char* d);
