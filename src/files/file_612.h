// The program's own sample file: the 32-byte header, 32 reserved bytes and the packed store, as
// they lie in memory (48448 bytes, no signature).
#pragma once

#include <cstdint>

constexpr uint16_t FILE_612_FRONT_BYTES = 64;  // the header, then 32 reserved bytes written as zeros
constexpr uint32_t FILE_612_BYTES = 48448;

// 1 when the first 48448 bytes were read; the rest of a longer file is never read.
uint8_t load_612_file(const char* path);
// 1 when the whole file was written.
uint8_t save_612_file(const char* path);
