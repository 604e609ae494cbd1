// Sound files made for the tests with libsndfile, and the levels of what came out of them.
#pragma once

#include <sndfile.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

namespace test {

constexpr double PI = 3.14159265358979323846;

struct SoundSpec {
    int format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    int rate = 44100;
    int channels = 1;
};

// Frames interleaved: floats -1 to 1, or 16-bit values written as they are; false when the file
// cannot be written.
template <class Value>
bool write_sound(const std::string& path, const SoundSpec& shape, const std::vector<Value>& frames) {
    SF_INFO info{};
    info.samplerate = shape.rate;
    info.channels = shape.channels;
    info.format = shape.format;
    SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!f) return false;
    const auto count = static_cast<sf_count_t>(frames.size() / shape.channels);
    sf_count_t written = 0;
    if constexpr (std::is_same_v<Value, int16_t>)
        written = sf_writef_short(f, frames.data(), count);
    else
        written = sf_writef_float(f, frames.data(), count);
    return sf_close(f) == 0 && written == count;
}

// A sine of `amplitude` (1: full scale) on every channel.
inline std::vector<float> sine(double hz, const SoundSpec& shape, double amplitude, size_t frames) {
    std::vector<float> out(frames * shape.channels);
    for (size_t i = 0; i < frames; ++i)
        for (int c = 0; c < shape.channels; ++c)
            out[i * shape.channels + c] =
                static_cast<float>(amplitude * std::sin(2 * PI * hz * i / shape.rate));
    return out;
}

inline double db(double ratio) {
    return 20 * std::log10(ratio);
}

// Root mean square of 12-bit samples about 0x800, relative to a full-scale sine (dB).
inline double level_db(const std::vector<uint16_t>& samples) {
    double sum = 0;
    for (uint16_t s : samples) sum += (s - 2048.0) * (s - 2048.0);
    return db(std::sqrt(2 * sum / samples.size()) / 2048.0);
}

}  // namespace test
