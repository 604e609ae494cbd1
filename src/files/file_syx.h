// The system-exclusive dump file: the settings dump and the wave-data dump of the S612, byte for
// byte as they travel on the MIDI cable (64590 bytes). Both directions show a progress panel.
#pragma once

#include <cstdint>

constexpr uint32_t FILE_SYX_BYTES = 64590;

// 1 when the file was read whole and well-formed; the channel byte of each message is not
// compared, and anything after the last F7 is never read.
uint8_t load_syx_file(const char* path);
// 1 when the whole file was written, both messages on the selected channel. The header bytes the
// S612 must receive as zero become zero in memory first.
uint8_t save_syx_file(const char* path);
