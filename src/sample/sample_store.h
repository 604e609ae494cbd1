// The one sample in memory: 32256 offset-binary 12-bit samples packed two to three bytes (the
// byte layout of a .612 file's sample area), and the S612's 32-byte settings block.
#pragma once

#include <cstdint>

constexpr uint16_t SAMPLE_COUNT = 32256;        // 0x7E00
constexpr uint16_t SAMPLE_STORE_BYTES = 48384;  // 0xBD00
constexpr uint16_t SAMPLE_ZERO = 0x800;
constexpr uint16_t SAMPLE_HEADER_BYTES = 32;

struct SampleHeader {
    uint8_t bytes[SAMPLE_HEADER_BYTES];
};

// The store block, allocated at start-up; null until then.
extern uint8_t* sample_store;
// Where a load or a fetch builds the next sample before it replaces the one in memory. Program data,
// not far memory: a full far memory must not stop a load that the store itself has room for.
extern uint8_t sample_staging[SAMPLE_STORE_BYTES];

uint16_t sample_get(uint16_t index);
void sample_set(uint16_t index, uint16_t value);
void sample_store_clear();
void header_set_defaults();
void header_scrub();
