#include "s612sim/sim_memory.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <numbers>
#include <vector>

namespace s612sim {

namespace {

// Length 32256, loop 126 to 31999, as a freshly made sample comes.
constexpr std::array<uint8_t, SETTINGS_BYTES> TONE_SETTINGS = {
    0xFF, 0xFF, 0x00, 0x7E, 0x02, 0x08, 0x18, 0x00, 0x00, 0x00, 0x00, 0x82, 0xFF, 0x7C, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0xFE, 0x00, 0x00, 0x00, 0xFF, 0x7E, 0x00, 0x00, 0x00, 0x00, 0x00};

constexpr double TONE_PERIOD = 128.0;  // samples a cycle
constexpr double TONE_AMPLITUDE = 1900.0;
constexpr double TONE_DECAY = 4.0;  // e-foldings over the whole sample
constexpr int ZERO_LINE = 0x800;

}  // namespace

SimMemory decaying_tone() {
    SimMemory m;
    m.settings = TONE_SETTINGS;
    // Every process makes this tone, a convert too, and a sine and an exponential a sample were
    // most of its cost: one cycle's sines and decay serve every cycle, times each cycle's own
    // decay (the same 32256 samples, each one of them, as the two taken at each sample). Every value
    // is at least 148 above 0, so adding a half and cutting the fraction rounds it.
    constexpr size_t PERIOD = static_cast<size_t>(TONE_PERIOD);
    std::array<double, PERIOD> sines{}, decays{};
    for (size_t k = 0; k < PERIOD; ++k) {
        const double t = static_cast<double>(k);
        sines[k] = std::sin(2.0 * std::numbers::pi * t / TONE_PERIOD);
        decays[k] = std::exp(-TONE_DECAY * t / WAVE_SAMPLES);
    }
    for (size_t cycle = 0; cycle < WAVE_SAMPLES; cycle += PERIOD) {
        const double envelope =
            TONE_AMPLITUDE * std::exp(-TONE_DECAY * static_cast<double>(cycle) / WAVE_SAMPLES);
        for (size_t k = 0; k < PERIOD && cycle + k < WAVE_SAMPLES; ++k) {
            const double v = ZERO_LINE + envelope * decays[k] * sines[k];
            m.samples[cycle + k] = static_cast<uint16_t>(std::clamp(static_cast<int>(v + 0.5), 0, 0xFFF));
        }
    }
    return m;
}

bool unpack_sample_file(std::span<const uint8_t> bytes, SimMemory& memory) {
    if (bytes.size() < SAMPLE_FILE_BYTES) return false;
    std::copy_n(bytes.begin(), SETTINGS_BYTES, memory.settings.begin());
    const uint8_t* p = bytes.data() + SAMPLE_FILE_FRONT;
    // Bytes 34 1A BC give 0x134 and 0xABC: the middle byte's high nibble tops the first sample,
    // its low nibble the second.
    for (size_t i = 0; i < WAVE_SAMPLES; i += 2, p += 3) {
        memory.samples[i] = static_cast<uint16_t>(p[0] | (p[1] >> 4) << 8);
        memory.samples[i + 1] = static_cast<uint16_t>((p[1] & 0x0F) << 8 | p[2]);
    }
    return true;
}

std::string read_sample_file(const std::string& path, SimMemory& memory) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return path + ": cannot read the sample file";
    std::vector<uint8_t> bytes(SAMPLE_FILE_BYTES);
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // Cutting the buffer to what was read lets the length check see a short file instead of its
    // zero padding.
    bytes.resize(static_cast<size_t>(in.gcount()));
    if (!unpack_sample_file(bytes, memory)) {
        return path + ": not a .612 sample file (" + std::to_string(SAMPLE_FILE_BYTES) + " bytes)";
    }
    return {};
}

}  // namespace s612sim
