#include <gtest/gtest.h>
#include <sndfile.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "host/sound/plain_wav.h"
#include "support/temp_folder.h"

namespace {

void put16(std::string& s, uint16_t v) {
    s += static_cast<char>(v & 0xFF);
    s += static_cast<char>(v >> 8);
}
void put32(std::string& s, uint32_t v) {
    put16(s, static_cast<uint16_t>(v));
    put16(s, static_cast<uint16_t>(v >> 16));
}
std::string chunk(const char* id, const std::string& body) {
    std::string s(id, 4);
    put32(s, static_cast<uint32_t>(body.size()));
    return s + body;
}

struct Shape {
    uint16_t tag = 1;
    uint16_t channels = 1;
    uint32_t rate = 44100;
    uint16_t bits = 16;
    size_t format_bytes = 16;  // the "fmt " chunk's length: 18 with the extension size
};

std::string format_chunk(const Shape& s) {
    std::string f;
    put16(f, s.tag);
    put16(f, s.channels);
    put32(f, s.rate);
    put32(f, s.rate * s.channels * s.bits / 8);
    put16(f, static_cast<uint16_t>(s.channels * s.bits / 8));
    put16(f, s.bits);
    f.resize(s.format_bytes, '\0');
    return chunk("fmt ", f);
}

// A WAV made byte by byte: its chunks after "WAVE", the RIFF length as it should be.
std::string riff(const std::string& chunks) {
    std::string s = "RIFF";
    put32(s, static_cast<uint32_t>(4 + chunks.size()));
    return s + "WAVE" + chunks;
}

// Every byte value, a few times over, from a fixed seed.
std::string noise(size_t bytes) {
    std::mt19937 random(612);
    std::string s(bytes, '\0');
    for (char& c : s) c = static_cast<char>(random());
    // Full scale both ways at the front, for every width.
    const char ends[] = {'\x00', '\x00', '\x00', '\x80', '\xFF', '\xFF', '\xFF', '\x7F'};
    std::memcpy(s.data(), ends, std::min(bytes, sizeof ends));
    return s;
}

struct Read {
    SF_INFO info{};
    std::vector<float> values;
};

// The whole file read in odd chunks, then again from frame `from` on.
template <class Open, class ReadFrames, class Seek>
Read read_all(Open open, ReadFrames read_frames, Seek seek, sf_count_t from) {
    Read r;
    if (!open(r.info)) return r;
    std::vector<float> chunk(999 * static_cast<size_t>(r.info.channels));
    for (bool again = false;; again = true) {
        for (sf_count_t got; (got = read_frames(chunk.data(), 999)) > 0;)
            r.values.insert(r.values.end(), chunk.begin(), chunk.begin() + got * r.info.channels);
        if (again || !seek(from)) break;
    }
    return r;
}

Read by_libsndfile(const std::string& path, sf_count_t from) {
    SNDFILE* file = nullptr;
    Read r = read_all([&](SF_INFO& info) { return (file = sf_open(path.c_str(), SFM_READ, &info)) != nullptr; },
                      [&](float* f, sf_count_t n) { return sf_readf_float(file, f, n); },
                      [&](sf_count_t at) { return sf_seek(file, at, SEEK_SET) == at; }, from);
    if (file) sf_close(file);
    return r;
}

Read by_plain_reader(const std::string& path, sf_count_t from) {
    host::PlainWav wav;
    return read_all([&](SF_INFO& info) { return wav.open(path, info); },
                    [&](float* f, sf_count_t n) { return wav.read_frames(f, n); },
                    [&](sf_count_t at) { return wav.seek(static_cast<uint64_t>(at)); }, from);
}

struct SameCase {
    const char* what;
    Shape shape;
    std::string before_data;  // chunks between "fmt " and "data"
};

// What the reader takes, it reads as libsndfile does: the same shape, the same float for every
// value (8-bit about 128, the 32-bit values that a float cannot hold rounded alike), and the same
// frames after a seek.
TEST(PlainWav, ReadsWhatItTakesValueForValueAsLibsndfileDoes) {
    test::TempFolder dir;
    const SameCase cases[] = {
        {"8-bit mono", {1, 1, 22050, 8}, ""},
        {"16-bit stereo", {1, 2, 48000, 16}, ""},
        {"24-bit mono, an extended format chunk", {1, 1, 96000, 24, 18}, ""},
        {"32-bit, three channels", {1, 3, 32000, 32}, ""},
        {"16-bit after a list and a fact chunk", {1, 2, 44100, 16}, chunk("LIST", std::string("INFOISFT\4\0\0\0abc\0", 16)) +
                                                                        chunk("fact", std::string(4, '\1'))},
    };
    for (const SameCase& c : cases) {
        const size_t frame_bytes = c.shape.channels * c.shape.bits / 8;
        const std::string path = dir.str() + "/same.wav";
        // Sound data, then a chunk after it that neither reads.
        dir.write("same.wav", riff(format_chunk(c.shape) + c.before_data +
                                    chunk("data", noise(5000 * frame_bytes)) + chunk("JUNK", "xy")));
        const Read wanted = by_libsndfile(path, 1234);
        const Read got = by_plain_reader(path, 1234);
        ASSERT_EQ(wanted.info.frames, 5000) << c.what;
        EXPECT_EQ(got.info.frames, wanted.info.frames) << c.what;
        EXPECT_EQ(got.info.samplerate, wanted.info.samplerate) << c.what;
        EXPECT_EQ(got.info.channels, wanted.info.channels) << c.what;
        EXPECT_EQ(got.info.format, wanted.info.format) << c.what;
        ASSERT_EQ(got.values.size(), wanted.values.size()) << c.what;
        EXPECT_EQ(std::memcmp(got.values.data(), wanted.values.data(), got.values.size() * sizeof(float)), 0)
            << c.what;
    }
}

struct LeftCase {
    const char* what;
    std::string bytes;
};

// Anything past the plainest WAV is left whole to libsndfile, which tells of it in its own
// words: the file that breaks off, the empty one, the ragged one.
TEST(PlainWav, LeavesEveryOtherFileToLibsndfile) {
    test::TempFolder dir;
    const std::string frames = noise(400);
    const std::string fmt = format_chunk({});
    const LeftCase cases[] = {
        {"floats", riff(format_chunk({3, 1, 44100, 32}) + chunk("data", frames))},
        {"the extensible format", riff(format_chunk({0xFFFE, 2, 44100, 16, 40}) + chunk("data", frames))},
        {"12 bits in 16", riff(format_chunk({1, 1, 44100, 12}) + chunk("data", frames))},
        {"nine channels", riff(format_chunk({1, 9, 44100, 8}) + chunk("data", noise(9 * 40)))},
        {"no rate", riff(format_chunk({1, 1, 0, 16}) + chunk("data", frames))},
        {"data before its format", riff(chunk("data", frames) + fmt)},
        {"no data", riff(fmt)},
        {"empty data", riff(fmt + chunk("data", ""))},
        {"a data chunk longer than the file", riff(fmt + chunk("data", frames)).substr(0, 44 + 200)},
        {"half a frame at the end", riff(format_chunk({1, 2, 44100, 16}) + chunk("data", noise(402)))},
        {"an odd chunk before the data", riff(fmt + chunk("LIST", "odd") + '\0' + chunk("data", frames))},
        {"an odd chunk with no pad byte", riff(fmt + chunk("LIST", "odd") + chunk("data", frames))},
        {"two format chunks", riff(fmt + fmt + chunk("data", frames))},
        {"RIFF of another kind", "RIFF" + std::string(4, '\0') + "AVI " + fmt + chunk("data", frames)},
        {"AIFF", "FORM" + std::string(4, '\0') + "AIFF"},
        {"a short file", "RIFF"},
    };
    for (const LeftCase& c : cases) {
        const std::string path = dir.str() + "/left.wav";
        dir.write("left.wav", c.bytes);
        host::PlainWav wav;
        SF_INFO info{};
        EXPECT_FALSE(wav.open(path, info)) << c.what;
        EXPECT_FALSE(wav.is_open()) << c.what;
    }
    host::PlainWav wav;
    SF_INFO info{};
    EXPECT_FALSE(wav.open(dir.str(), info)) << "a folder";
    EXPECT_FALSE(wav.open(dir.str() + "/none.wav", info)) << "no file";
}

// A file cut short after it was opened (another program writing it) gives the frames that are
// there and then none, as a file that breaks off.
TEST(PlainWav, AFileCutShortWhileOpenGivesWhatIsLeft) {
    test::TempFolder dir;
    const std::string path = dir.str() + "/cut.wav";
    const std::string whole = riff(format_chunk({}) + chunk("data", noise(2000)));
    dir.write("cut.wav", whole);
    host::PlainWav wav;
    SF_INFO info{};
    ASSERT_TRUE(wav.open(path, info));
    dir.write("cut.wav", whole.substr(0, 44 + 600));
    std::vector<float> frames(1000);
    EXPECT_EQ(wav.read_frames(frames.data(), 1000), 300);
    EXPECT_EQ(wav.read_frames(frames.data(), 1000), 0);
    // Seeks stay within the frames the header gave.
    EXPECT_FALSE(wav.seek(1001));
    EXPECT_TRUE(wav.seek(1000));
}

}  // namespace
