// What the simulated S612 holds: the settings block of its sample and the sample itself.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace s612sim {

constexpr size_t SETTINGS_BYTES = 32;
constexpr size_t WAVE_SAMPLES = 32256;
// A .612 file: a 64-byte front block whose first 32 bytes are the settings, then the samples
// packed two to three bytes.
constexpr size_t SAMPLE_FILE_FRONT = 64;
constexpr size_t SAMPLE_FILE_BYTES = SAMPLE_FILE_FRONT + WAVE_SAMPLES / 2 * 3;

struct SimMemory {
    std::array<uint8_t, SETTINGS_BYTES> settings{};
    std::array<uint16_t, WAVE_SAMPLES> samples{};  // 12 bits each, 0x800 the zero line
};

// A decaying tone with plausible settings, so a fetch shows something.
SimMemory decaying_tone();

// False when `bytes` is shorter than a .612 file; bytes beyond it are ignored.
bool unpack_sample_file(std::span<const uint8_t> bytes, SimMemory& memory);

// Reads a .612 file into `memory`; answers a one-line error, or empty.
std::string read_sample_file(const std::string& path, SimMemory& memory);

}  // namespace s612sim
