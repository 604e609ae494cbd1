// The S612's exclusive message forms: requests whole, dumps as their six-byte header. Byte 2, the
// channel, is 00 here; it is filled in from midi_channel just before a message is sent or awaited.
#pragma once

#include <cstdint>

constexpr uint16_t MSG_REQUEST_BYTES = 7;
constexpr uint16_t MSG_HEADER_BYTES = 6;
constexpr uint16_t MSG_CHANNEL_AT = 2;
constexpr uint8_t SYSEX_END = 0xF7;

// Bytes: F0 start, 47 Akai, cc, the operation (41 request, 42 request next, 44 dump), 20 the S612,
// the kind (41 settings, 21 wave data), F7 end.
extern const uint8_t MSG_SETTINGS_REQUEST[MSG_REQUEST_BYTES];   // F0 47 cc 41 20 41 F7
extern const uint8_t MSG_WAVE_REQUEST[MSG_REQUEST_BYTES];       // F0 47 cc 41 20 21 F7
extern const uint8_t MSG_WAVE_NEXT_REQUEST[MSG_REQUEST_BYTES];  // F0 47 cc 42 20 21 F7
extern const uint8_t MSG_SETTINGS_DUMP[MSG_HEADER_BYTES];       // F0 47 cc 44 20 41, 64 data bytes, F7
extern const uint8_t MSG_WAVE_DUMP[MSG_HEADER_BYTES];           // F0 47 cc 44 20 21, pairs, F7
