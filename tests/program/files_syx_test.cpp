/*
 * Checks saving and loading of .SYX files at the level of bytes: sample memory is filled with a
 * seeded pattern and saved to a temporary folder, and the file is then inspected, altered or
 * loaded back. A file holds two dumps, settings and wave, each with six start bytes and a closing
 * F7. Sample memory and midi_channel are globals, so a save depends on both being set first. The
 * tests that compare the whole memory refill it between save and load, because a save leaves the
 * same contents there.
 */
#include <gtest/gtest.h>

#include <string>

#include "files/file_syx.h"
#include "files_fixture.h"
#include "midi/midi_channel.h"

namespace {

using files_test::byte_at;
using files_test::Fixture;
using files_test::pattern;
using files_test::sample_memory;
using files_test::sample_memory_set;

// The offsets follow from two file bytes per value: 6 start bytes + 2 * 32 header bytes = 70 for
// the first F7, the second start fills 71 to 76, and 77 + 2 * 32256 samples = 64589 is the last
// F7.
constexpr size_t SETTINGS_END = 70, WAVE_CHANNEL = 73, WAVE_DATA = 77;
constexpr uint8_t SCRUBBED[] = {7, 8, 9, 15, 28, 29, 30, 31};

// A sample in memory whose scrubbed header bytes are zero already, so that it exports unchanged.
std::string exportable_memory(uint32_t seed) {
    std::string memory = pattern(SAMPLE_HEADER_BYTES + SAMPLE_STORE_BYTES, seed);
    // A save zeroes these bytes in memory too, so a round trip could not give back the same memory
    // if they held anything else.
    for (uint8_t i : SCRUBBED) memory[i] = '\0';
    return memory;
}

// The bytes a file exported from `memory` on `channel` holds.
std::string exported(Fixture& f, const std::string& memory, uint8_t channel) {
    sample_memory_set(memory);
    midi_channel = channel;
    EXPECT_EQ(save_syx_file("E.SYX"), 1);
    return f.folder.read("E.SYX");
}

TEST(FileSyx, ExportsBothDumpsOnTheChannelWithTheirEncodingsIn64590Bytes) {
    Fixture f;
    std::string memory = exportable_memory(1);
    memory[0] = '\xFE';
    memory[7] = '\xFF';  // scrubbed on the way out, and in memory too
    sample_memory_set(memory);
    const uint16_t samples[][2] = {{0, 0x800}, {1, 0xFFF}, {2, 0x000}, {3, 0xABC}, {32255, 0x123}};
    for (const auto& s : samples) sample_set(s[0], s[1]);
    midi_channel = 2;
    ASSERT_EQ(save_syx_file("E.SYX"), 1);
    const std::string file = f.folder.read("E.SYX");
    ASSERT_EQ(file.size(), 64590u);
    EXPECT_EQ(file.substr(0, 6), std::string("\xF0\x47\x02\x44\x20\x41", 6));
    // A header byte is split into its low seven bits, then its top bit: 0xFE becomes 0x7E, 0x01.
    EXPECT_EQ(file.substr(6, 2), "\x7E\x01");  // header byte 0xFE
    EXPECT_EQ(file.substr(6 + 2 * 7, 2), std::string(2, '\0'));
    EXPECT_EQ(program_state.sample_header.bytes[7], 0);
    EXPECT_EQ(byte_at(file, SETTINGS_END), 0xF7);
    EXPECT_EQ(file.substr(71, 6), std::string("\xF0\x47\x02\x44\x20\x21", 6));
    EXPECT_EQ(byte_at(file, WAVE_CHANNEL), 2);
    const char* pairs[] = {"\x00\x40", "\x7C\x7F", "\x00\x00", "\x70\x55"};
    // The first byte holds the low five bits shifted left by two, the second the high seven: 0xABC
    // gives 0x1C << 2 = 0x70 and 0xABC >> 5 = 0x55. The explicit length keeps pairs with a zero
    // byte whole.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(file.substr(WAVE_DATA + 2 * i, 2), std::string(pairs[i], 2)) << i;
    EXPECT_EQ(file.substr(WAVE_DATA + 2 * 32255, 2), "\x0C\x09");
    EXPECT_EQ(byte_at(file, FILE_SYX_BYTES - 1), 0xF7);
}

TEST(FileSyx, ImportsAFileOfAnyChannelAndExportsItBackByteForByte) {
    Fixture f;
    const std::string memory = exportable_memory(2);
    const std::string file = exported(f, memory, 2);
    // Different contents and another channel, so that the matches below can only come from the
    // file.
    sample_memory_set(pattern(memory.size(), 9));
    midi_channel = 0;
    ASSERT_EQ(load_syx_file("E.SYX"), 1);
    EXPECT_TRUE(sample_memory() == memory);
    EXPECT_TRUE(exported(f, sample_memory(), 2) == file);
}

struct MalformedCase {
    const char* name;
    size_t at;  // the byte changed to `value`, or the length the file is cut to
    int value;  // -1: cut at `at`
    uint8_t result;
};

TEST(FileSyx, AFileThatFailsATestLeavesTheSampleAsItWas) {
    const MalformedCase cases[] = {
        {"settings start, byte 0", 0, 0xF1, 0},
        {"settings start, byte 1", 1, 0x41, 0},
        {"settings start, the channel byte is never compared", 2, 0x7F, 1},
        {"settings start, byte 3", 3, 0x42, 0},
        {"settings start, byte 4", 4, 0x21, 0},
        {"settings start, byte 5", 5, 0x21, 0},
        {"no F7 after the settings", SETTINGS_END, 0x00, 0},
        {"wave start, byte 0", 71, 0xF0 ^ 1, 0},
        {"wave start, the channel byte", WAVE_CHANNEL, 0x05, 1},
        {"wave start, byte 5", 76, 0x41, 0},
        {"no F7 at the end", FILE_SYX_BYTES - 1, 0x00, 0},
        {"cut in the settings start", 5, -1, 0},
        {"cut in the settings data", 40, -1, 0},
        {"cut before the wave start", 71, -1, 0},
        {"cut after the wave start", WAVE_DATA, -1, 0},
        {"cut inside a sample", WAVE_DATA + 2001, -1, 0},
        {"cut before the last F7", FILE_SYX_BYTES - 1, -1, 0},
        {"a byte after the last F7 is never read", FILE_SYX_BYTES + 1, -1, 1},
    };
    for (const MalformedCase& c : cases) {
        Fixture f;
        std::string file = exported(f, exportable_memory(3), 0);
        // resize also lengthens: for the length FILE_SYX_BYTES + 1 it appends one byte 0x33.
        if (c.value < 0)
            file.resize(c.at, '\x33');
        else
            file[c.at] = static_cast<char>(c.value);
        f.folder.write("M.SYX", file);
        const std::string before = pattern(SAMPLE_HEADER_BYTES + SAMPLE_STORE_BYTES, 4);
        // exported() left the file's own contents in memory; only a different pattern can tell a
        // load from a refusal.
        sample_memory_set(before);
        EXPECT_EQ(load_syx_file("M.SYX"), c.result) << c.name;
        // Covers both outcomes: result 0 demands untouched memory, even if only the last F7 is
        // wrong and all samples before it were good; result 1 demands changed memory.
        EXPECT_TRUE((sample_memory() == before) == (c.result == 0)) << c.name;
    }
}

// NOTE: data bytes of 0x80 and above pass: the first byte of a settings pair counts whole and only
// bit 0 of the second; of a sample pair only the low seven bits of each.
TEST(FileSyx, DataBytesWithTheTopBitSetAreTakenAsTheDecodingFindsThem) {
    Fixture f;
    std::string file = exported(f, exportable_memory(5), 0);
    file.replace(6, 2, "\x81\x02");
    file.replace(WAVE_DATA, 2, "\xFC\xFF");
    f.folder.write("T.SYX", file);
    ASSERT_EQ(load_syx_file("T.SYX"), 1);
    EXPECT_EQ(program_state.sample_header.bytes[0], 0x81);
    EXPECT_EQ(sample_get(0), 0xFFF);
}

}  // namespace
