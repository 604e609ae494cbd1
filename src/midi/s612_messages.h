// The exclusive exchanges with the S612: its settings block and its wave data in blocks, each a
// request and a reply within a time-out. The caller puts the card into UART mode before and resets
// it after; these leave it as they found it and show nothing.
#pragma once

#include <cstdint>

// MIDI data bytes carry seven bits: a settings byte or a 12-bit sample goes out as two of them.
struct DataPair {
    uint8_t first, second;
};

// The low seven bits, then the top bit.
constexpr DataPair encode_settings_byte(uint8_t b) {
    return {static_cast<uint8_t>(b & 0x7F), static_cast<uint8_t>(b >> 7)};
}
constexpr uint8_t decode_settings_byte(uint8_t first, uint8_t second) {
    return static_cast<uint8_t>(second << 7 | first);
}
// Bits 4-0 in bits 6-2, then bits 11-5.
constexpr DataPair encode_sample(uint16_t s) {
    return {static_cast<uint8_t>((s << 2) & 0x7F), static_cast<uint8_t>(s >> 5)};
}
constexpr uint16_t decode_sample(uint8_t first, uint8_t second) {
    return static_cast<uint16_t>((first >> 2 | second << 5) & 0x0FFF);
}

// The first `count` bytes of a message form with midi_channel as its channel byte.
void message_form(const uint8_t* form, uint16_t count, uint8_t* out);

// 1 when the 32 settings bytes arrived into `buffer`; after a failure its contents are undefined.
[[nodiscard]] int16_t receive_settings(uint8_t* buffer);
// 1 when the first wave block arrived whole; its samples go into the store from index 0 and
// `count` is left at the index after the last one stored.
[[nodiscard]] int16_t receive_wave_first(uint16_t* count);
// The same for the next block, stored from `count` on.
[[nodiscard]] int16_t receive_wave_next(uint16_t* count);
