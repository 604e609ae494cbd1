#include <gtest/gtest.h>
#include <sndfile.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "host/sound/plain_wav.h"
#include "support/plain_wav_alike.h"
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
        {"16-bit after a junk chunk", {1, 2, 44100, 16}, chunk("JUNK", "xy")},
    };
    for (const SameCase& c : cases) {
        const size_t frame_bytes = c.shape.channels * c.shape.bits / 8;
        const std::string path = dir.str() + "/same.wav";
        dir.write("same.wav", riff(format_chunk(c.shape) + c.before_data + chunk("data", noise(5000 * frame_bytes))));
        host::PlainWav wav;
        SF_INFO info{};
        EXPECT_TRUE(wav.open(path, info)) << c.what << ": taken";
        EXPECT_EQ(info.frames, 5000) << c.what;
        EXPECT_EQ(test::plain_reader_differs(path, 1234), "") << c.what;
    }
}

// What the fuzzer kept goes through again: each file is left to libsndfile or read alike.
TEST(PlainWav, EveryKeptFuzzInputIsLeftOrReadAlike) {
    int fed = 0;
    for (const char* kind : {"corpus", "regressions"}) {
        const std::filesystem::path dir = std::filesystem::path(KORVANTA_SOURCE_DIR) / "fuzz" / kind / "plain_wav";
        if (!std::filesystem::is_directory(dir)) continue;
        for (const auto& entry : std::filesystem::directory_iterator(dir)) {
            EXPECT_EQ(test::plain_reader_differs(entry.path().string(), 7), "") << entry.path();
            ++fed;
        }
    }
    EXPECT_GT(fed, 0);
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
        {"a chunk libsndfile reads into", riff(fmt + chunk("LIST", std::string("INFOISFT\4\0\0\0abc\0", 16)) + chunk("data", frames))},
        {"a chunk after the data", riff(fmt + chunk("data", frames) + chunk("LIST", "xy"))},
        {"a second data chunk", riff(fmt + chunk("data", frames) + chunk("data", frames))},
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
