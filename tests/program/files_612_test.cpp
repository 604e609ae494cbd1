#include <gtest/gtest.h>

#include <string>

#include "files/file_612.h"
#include "files/file_syx.h"
#include "files_fixture.h"
#include "pc/dos.h"
#include "pc/dos_memory.h"
#include "program/config_with.h"

namespace {

using files_test::Fixture;
using files_test::pattern;
using files_test::sample_memory;
using files_test::sample_memory_set;

// A .612 file of `size` bytes: header, reserved bytes that are not zero, store, then filler.
std::string file_612(size_t size, uint32_t seed) {
    // The pattern is made at full length before the resize, so files of different sizes share
    // their leading bytes: FILE_612_BYTES + 100 gives the whole pattern and then 100 filler bytes,
    // a smaller size cuts it short.
    std::string bytes = pattern(FILE_612_BYTES, seed);
    bytes.resize(size, '\x5A');
    return bytes;
}

// What loading the whole file leaves in memory: bytes 32 to 63 are dropped.
std::string memory_of(const std::string& file) {
    // The second substr throws if the file is shorter than the front block, so the load test calls
    // this for successful cases alone.
    return file.substr(0, SAMPLE_HEADER_BYTES) + file.substr(FILE_612_FRONT_BYTES, SAMPLE_STORE_BYTES);
}

struct LoadCase {
    const char* name;
    size_t size;  // 0 with `missing`: no file at all
    bool missing;
    uint8_t result;
};

TEST(File612, LoadsTheFirst48448BytesWhateverTheyHoldAndAFailedLoadChangesNothing) {
    const LoadCase cases[] = {
        {"exact size", FILE_612_BYTES, false, 1},
        {"longer: the rest is never read", FILE_612_BYTES + 100, false, 1},
        {"one byte short", FILE_612_BYTES - 1, false, 0},
        {"the front block only", FILE_612_FRONT_BYTES, false, 0},
        {"shorter than the front block", FILE_612_FRONT_BYTES - 1, false, 0},
        {"empty", 0, false, 0},
        {"missing", 0, true, 0},
    };
    for (const LoadCase& c : cases) {
        Fixture f;
        const std::string file = file_612(c.size, 7);
        if (!c.missing) f.folder.write("S.612", file);
        const std::string before = pattern(SAMPLE_HEADER_BYTES + SAMPLE_STORE_BYTES, 3);
        sample_memory_set(before);
        EXPECT_EQ(load_612_file("S.612"), c.result) << c.name;
        EXPECT_TRUE(sample_memory() == (c.result ? memory_of(file) : before)) << c.name;
    }
}

TEST(File612, SavesHeaderThirtyTwoZerosAndStoreAndLoadsBackTheSameSample) {
    Fixture f;
    const std::string file = file_612(FILE_612_BYTES, 11);
    sample_memory_set(memory_of(file));
    ASSERT_EQ(save_612_file("OUT.612"), 1);
    const std::string saved = f.folder.read("OUT.612");
    ASSERT_EQ(saved.size(), 48448u);
    EXPECT_EQ(saved.substr(SAMPLE_HEADER_BYTES, 32), std::string(32, '\0'));
    EXPECT_TRUE(memory_of(saved) == memory_of(file));
    sample_memory_set(pattern(SAMPLE_HEADER_BYTES + SAMPLE_STORE_BYTES, 5));
    ASSERT_EQ(load_612_file("OUT.612"), 1);
    EXPECT_TRUE(sample_memory() == memory_of(file));
}

// Far memory with room for the store and little else, as --memory 60000 gives: a load stages its
// copy elsewhere, and a failed one still leaves the sample as it was.
TEST(File612, ALoadNeedsNoFarMemoryBesideTheStore) {
    struct Case {
        const char* name;
        uint8_t (*save)(const char*);
        uint8_t (*load)(const char*);
    };
    const Case cases[] = {{"S.612", save_612_file, load_612_file}, {"S.SYX", save_syx_file, load_syx_file}};
    for (const Case& c : cases) {
        Fixture f(config_with([](auto& config) { config.far_memory = 60000; }));
        // Guards the premise: with a second store-sized block free, a loader that staged its copy
        // in far memory would pass unnoticed.
        ASSERT_LT(f.t.machine.dos().memory().free_paragraphs() * pc::DosMemory::PARAGRAPH,
                  SAMPLE_STORE_BYTES);
        sample_memory_set(pattern(SAMPLE_HEADER_BYTES + SAMPLE_STORE_BYTES, 21));
        // Zeroed before the snapshot in `saved`, so the final comparison expects zeros at these
        // header positions in both formats.
        for (uint8_t i : {7, 8, 9, 15, 28, 29, 30, 31}) program_state.sample_header.bytes[i] = 0;
        const std::string saved = sample_memory();
        ASSERT_EQ(c.save(c.name), 1) << c.name;
        const std::string file = f.folder.read(c.name);

        const std::string other = pattern(SAMPLE_HEADER_BYTES + SAMPLE_STORE_BYTES, 22);
        sample_memory_set(other);
        // `c.name + 1` skips the S, so S.612 becomes CUT.612, holding the file less its last byte.
        f.folder.write("CUT" + std::string(c.name + 1), file.substr(0, file.size() - 1));
        EXPECT_EQ(c.load(("CUT" + std::string(c.name + 1)).c_str()), 0) << c.name;
        EXPECT_TRUE(sample_memory() == other) << c.name;
        EXPECT_EQ(c.load(c.name), 1) << c.name;
        EXPECT_TRUE(sample_memory() == saved) << c.name;
    }
}

// The window may be closed at any platform call of a load (every call of the first 20, then ever
// further apart): the unwinding leaves the sample in memory, and the store the program points at,
// as they were.
TEST(File612, AClosedWindowAtAnyPointOfALoadLeavesTheSampleAsItWas) {
    const struct {
        const char* name;
        uint8_t (*save)(const char*);
        uint8_t (*load)(const char*);
    } cases[] = {{"S.612", save_612_file, load_612_file}, {"S.SYX", save_syx_file, load_syx_file}};
    for (const auto& c : cases) {
        bool finished = false;
        int interrupted = 0;
        for (uint64_t k = 1; !finished; k += k < 20 ? 1 : k / 4) {
            Fixture f;
            sample_memory_set(pattern(SAMPLE_HEADER_BYTES + SAMPLE_STORE_BYTES, 31));
            ASSERT_EQ(c.save(c.name), 1) << c.name;
            const std::string before = pattern(SAMPLE_HEADER_BYTES + SAMPLE_STORE_BYTES, 32);
            sample_memory_set(before);
            uint8_t* const live = sample_store;
            f.t.input.at(f.t.machine.clock().now() + k * pc::VirtualClock::CALL_COST,
                         [](pc::Machine& m) { m.request_close(); });
            f.t.machine.reschedule();
            try {
                finished = c.load(c.name) == 1;
                ASSERT_TRUE(finished) << c.name << " at call " << k;
            } catch (const pc::CloseRequest&) {
                ++interrupted;
                EXPECT_EQ(sample_store, live) << c.name << " at call " << k;
                EXPECT_TRUE(sample_memory() == before) << c.name << " at call " << k;
            }
        }
        EXPECT_GT(interrupted, 3) << c.name;
    }
}

}  // namespace
