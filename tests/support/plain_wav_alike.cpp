/*
 * Reads one WAV file through libsndfile and through host::PlainWav, and reports the first
 * difference. Both readers pass through the same read_all template, which takes their open, read
 * and seek as callables, so the chunk sizes and the order of calls are identical. The result of
 * each is a WavRead, which plain_reader_differs compares.
 */
#include "support/plain_wav_alike.h"

#include <cstring>

#include "host/sound/plain_wav.h"

namespace test {

namespace {

// The whole file read in odd chunks, then again from frame `from` on.
template <class Open, class ReadFrames, class Seek>
WavRead read_all(Open open, ReadFrames read_frames, Seek seek, sf_count_t from) {
    WavRead r;
    r.opened = open(r.info);
    if (!r.opened) return r;
    std::vector<float> chunk(999 * static_cast<size_t>(r.info.channels));
    // Two passes at most: with 2500 stereo frames and from = 1000, the first reads 999, 999 and
    // 502 frames, the second 999 and 501, giving 8000 values. A failed seek ends after the first
    // pass.
    for (bool again = false;; again = true) {
        for (sf_count_t got; (got = read_frames(chunk.data(), 999)) > 0;)
            r.values.insert(r.values.end(), chunk.begin(), chunk.begin() + got * r.info.channels);
        if (again || !seek(from)) break;
    }
    return r;
}

}  // namespace

WavRead read_by_libsndfile(const std::string& path, sf_count_t from) {
    SNDFILE* file = nullptr;
    // The open callable sets file, which the other two capture by reference and use only once it
    // has succeeded. The zeroed SF_INFO of a new WavRead matters, as libsndfile wants format 0
    // when opening to read.
    WavRead r = read_all(
        [&](SF_INFO& info) { return (file = sf_open(path.c_str(), SFM_READ, &info)) != nullptr; },
        [&](float* f, sf_count_t n) { return sf_readf_float(file, f, n); },
        [&](sf_count_t at) { return sf_seek(file, at, SEEK_SET) == at; }, from);
    if (file) sf_close(file);
    return r;
}

WavRead read_by_plain_reader(const std::string& path, sf_count_t from) {
    host::PlainWav wav;
    return read_all([&](SF_INFO& info) { return wav.open(path, info); },
                    [&](float* f, sf_count_t n) { return wav.read_frames(f, n); },
                    [&](sf_count_t at) { return wav.seek(static_cast<uint64_t>(at)); }, from);
}

std::string plain_reader_differs(const std::string& path, sf_count_t from) {
    const WavRead got = read_by_plain_reader(path, from);
    // A refused file is no difference, and libsndfile is not even asked.
    if (!got.opened) return {};
    const WavRead wanted = read_by_libsndfile(path, from);
    if (!wanted.opened) return "taken, and libsndfile cannot open it";
    if (got.info.frames != wanted.info.frames) return "a different frame count";
    if (got.info.samplerate != wanted.info.samplerate) return "a different rate";
    if (got.info.channels != wanted.info.channels) return "a different channel count";
    if (got.info.format != wanted.info.format) return "a different format";
    // Must precede the memcmp, which takes its length from got alone. It also catches a seek that
    // only one reader managed, when the second pass has frames to give.
    if (got.values.size() != wanted.values.size()) return "a different number of values";
    // Compares bits, not numbers: 0.0 and -0.0 count as different, and NaNs with the same bits as
    // equal.
    if (std::memcmp(got.values.data(), wanted.values.data(), got.values.size() * sizeof(float)) != 0)
        return "different values";
    return {};
}

}  // namespace test
