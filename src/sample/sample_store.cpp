/*
 * Keeps the packed sample and the defaults of its settings block. sample_get and sample_set reach
 * single samples through sample_store, which must point to a block before they or
 * sample_store_clear are called; they check neither the pointer nor the index.
 */
#include "sample/sample_store.h"

#include <cstring>

#include "frame/program_load.h"
#include "frame/program_state.h"

uint8_t* sample_store = nullptr;
uint8_t sample_staging[SAMPLE_STORE_BYTES];

void sample_store_load() {
    sample_store = nullptr;
    std::memset(sample_staging, 0, sizeof sample_staging);
}

uint16_t sample_get(uint16_t index) {
    const uint8_t* b = sample_store + 3 * (index / 2);
    if (index % 2 == 0) return static_cast<uint16_t>(b[0] + 256 * (b[1] >> 4));
    return static_cast<uint16_t>(256 * (b[1] & 0x0F) + b[2]);
}

void sample_set(uint16_t index, uint16_t value) {
    const uint16_t w = value & 0x0FFF;
    // Samples 2 and 3 share bytes 3 to 5. The middle byte holds a nibble of each, so it is merged,
    // not overwritten, to keep the neighbour intact.
    uint8_t* b = sample_store + 3 * (index / 2);
    if (index % 2 == 0) {
        b[0] = w & 0xFF;
        b[1] = static_cast<uint8_t>((b[1] & 0x0F) | ((w >> 8) << 4));
    } else {
        b[1] = static_cast<uint8_t>((b[1] & 0xF0) | (w >> 8));
        b[2] = w & 0xFF;
    }
}

void sample_store_clear() {
    // The bytes 00 88 00 are two samples of 0x800, the zero line, so a cleared store is silence.
    uint8_t* b = sample_store;
    for (uint16_t n = 0; n < SAMPLE_COUNT; n += 2) {
        *b++ = 0x00;
        *b++ = 0x88;
        *b++ = 0x00;
    }
}

namespace {

constexpr uint8_t DEFAULT_HEADER[SAMPLE_HEADER_BYTES] = {
    0xFF, 0xFF, 0x00, 0x7E, 0x02, 0x08, 0x18, 0x00, 0x00, 0x00, 0x00, 0x82, 0xFF, 0x7C, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0xFE, 0x00, 0x00, 0x00, 0xFF, 0x7E, 0x00, 0x00, 0x00, 0x00, 0x00,
};

// Bytes the S612 must receive as zero, whatever a file brought in.
constexpr uint8_t SCRUBBED_BYTES[] = {7, 8, 9, 15, 28, 29, 30, 31};

}  // namespace

void header_set_defaults() {
    std::memcpy(program_state.sample_header.bytes, DEFAULT_HEADER, SAMPLE_HEADER_BYTES);
}

void header_scrub() {
    for (uint8_t i : SCRUBBED_BYTES) program_state.sample_header.bytes[i] = 0;
}
