// Import of the SampleVision .SMP file: 16-bit points of any number, fitted into the store's
// 32256 samples by dropping points at a fixed pattern and cut to 12 bits, with the default header.
#pragma once

#include <cstdint>

constexpr uint16_t SMP_HEADER_BYTES = 116;   // texts and the point count; the points follow it
constexpr uint16_t SMP_TRAILER_BYTES = 215;  // after the points; holds the sample rate
constexpr uint16_t SMP_COUNT_AT = 112;       // the number of points, signed 32-bit
constexpr uint16_t SMP_RATE_AT = 203;        // in the trailer, signed 32-bit

// The signed 32-bit field at `bytes`, low byte first, as the file keeps its count and rate.
int32_t smp_field(const uint8_t* bytes);

// 1 when the file was read and converted. A count of points of 0 or below, or one that puts the
// trailer past the end of the file, is refused before anything else is read.
uint8_t load_smp_file(const char* path);
