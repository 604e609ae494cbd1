/*
 * Tests load_smp_file by building .SMP images in memory, writing them to the fixture's temporary
 * folder and comparing the sample memory after the load with a prediction. The importer works on
 * global state, the sample header and store, so a new Fixture is set up for each load. Tests that
 * must tell an untouched sample from a rewritten one fill that memory with a seeded pattern first.
 * Points carry their own index, which lets a wrong position show up as a wrong value.
 */
#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <string>
#include <vector>

#include "files/file_smp.h"
#include "files_fixture.h"
#include "pc/dos.h"

namespace {

using files_test::Fixture;
using files_test::pattern;
using files_test::put32;
using files_test::sample_memory;
using files_test::sample_memory_set;

// A .SMP file declaring `declared` points, holding `points`, then a trailer with `rate` (cut to
// `trailer_bytes`).
std::string smp_file(int32_t declared, const std::vector<uint16_t>& points, int32_t rate = 44100,
                     size_t trailer_bytes = SMP_TRAILER_BYTES) {
    // The declared count is written as given and not compared with points.size(), so a caller can
    // build a file whose header lies about its contents.
    std::string bytes(SMP_HEADER_BYTES, '\0');
    bytes.replace(0, 12, "TEST SAMPLES");
    bytes.replace(18, 4, "2.10");
    bytes.replace(22, 15, "made by a test.");
    bytes.replace(82, 5, "PIANO");
    put32(bytes, SMP_COUNT_AT, declared);
    // Points are stored low byte first: 0x1234 becomes 0x34, 0x12.
    for (uint16_t p : points) bytes += {static_cast<char>(p & 0xFF), static_cast<char>(p >> 8)};
    std::string trailer(SMP_TRAILER_BYTES, '\0');
    put32(trailer, SMP_RATE_AT, rate);
    return bytes + trailer.substr(0, trailer_bytes);
}

// Point i, made so that its sample tells i apart and is never the zero level.
uint16_t point_of(int32_t i) {
    // The values run from 0x0010 to 0xFFF0 and repeat after 4095 points. The lowest four bits stay
    // clear because the import drops them, and the added 1 keeps the upper twelve from being zero,
    // which would give the zero level 0x800.
    return static_cast<uint16_t>((i % 4095 + 1) << 4);
}
uint16_t sample_of_point(uint16_t p) {
    // Adding 0x800 modulo 0x1000 turns twelve-bit two's complement into offset binary: 0xFEDC
    // gives 0xFED, then 0x17ED, masked to 0x7ED.
    return static_cast<uint16_t>(((p >> 4) + 0x800) & 0xFFF);
}

std::vector<uint16_t> numbered_points(int32_t count) {
    std::vector<uint16_t> points(count);
    for (int32_t i = 0; i < count; ++i) points[i] = point_of(i);
    return points;
}

struct FitCase {
    int32_t c;
    uint16_t stored;
    // With 40000 points, o + o / 4 maps sample 3 to point 3 and sample 4 to point 5, so point 4 is
    // the dropped one.
    std::function<int32_t(int32_t)> input_of;  // the input point that lands in sample o
};

// In the case notes r equals the count modulo 32256: 40000 leaves 7744 and 100000 leaves 3232. The
// last case has 33333 candidates, which are 4761 runs of seven and six more, so 4761 * 6 + 6 =
// 28572 are stored.
TEST(FileSmp, FitsThePointsIntoTheStoreByTheDroppingPatternOfTheirCount) {
    const FitCase cases[] = {
        {32256, 32256, [](int32_t o) { return o; }},
        // r = 7744: four stored, one dropped.
        {40000, 32000, [](int32_t o) { return o + o / 4; }},
        // r = 8063, the last of four stored: 8063 runs and four points fill the store.
        {40319, 32256, [](int32_t o) { return o + o / 4; }},
        // r = 8064, the first of three stored, one dropped.
        {40320, 30240, [](int32_t o) { return o + o / 3; }},
        // r = 0: six stored, one dropped; storing stops after 37631 points.
        {64512, 32256, [](int32_t o) { return o + o / 6; }},
        // K = 2: every third point is a candidate; r = 3232: six of seven candidates stored.
        {100000, 28572, [](int32_t o) { return 3 * (o + o / 6) + 2; }},
    };
    for (const FitCase& c : cases) {
        Fixture f;
        f.folder.write("F.SMP", smp_file(c.c, numbered_points(c.c)));
        ASSERT_EQ(load_smp_file("F.SMP"), 1) << c.c;
        int wrong = 0;
        for (int32_t o = 0; o < SAMPLE_COUNT; ++o) {
            // Samples past the stored ones must hold the zero level, so a short import may not
            // leave a tail of other values.
            const uint16_t expected = o < c.stored ? sample_of_point(point_of(c.input_of(o))) : SAMPLE_ZERO;
            wrong += sample_get(static_cast<uint16_t>(o)) != expected;
        }
        EXPECT_EQ(wrong, 0) << c.c;
    }
}

TEST(FileSmp, KeepsTheTopTwelveBitsAsOffsetBinaryAndGivesTheDefaultHeader) {
    Fixture f;
    const uint16_t points[] = {0x1234, 0xFEDC, 0x0000, 0x7FFF, 0xFFFF, 0x8000, 0x000F};
    const uint16_t samples[] = {0x923, 0x7ED, 0x800, 0xFFF, 0x7FF, 0x000, 0x800};
    f.folder.write("V.SMP", smp_file(7, std::vector<uint16_t>(std::begin(points), std::end(points))));
    // The pattern makes sure that the default header and the zero level after the seventh point
    // come from the load itself.
    sample_memory_set(pattern(SAMPLE_HEADER_BYTES + SAMPLE_STORE_BYTES, 1));
    ASSERT_EQ(load_smp_file("V.SMP"), 1);
    for (int i = 0; i < 7; ++i) EXPECT_EQ(sample_get(static_cast<uint16_t>(i)), samples[i]) << i;
    EXPECT_EQ(sample_get(7), SAMPLE_ZERO);
    EXPECT_EQ(sample_get(32255), SAMPLE_ZERO);
    const uint8_t defaults[SAMPLE_HEADER_BYTES] = {0xFF, 0xFF, 0x00, 0x7E, 0x02, 0x08, 0x18, 0, 0, 0, 0,
                                                   0x82, 0xFF, 0x7C, 0,    0,    0,    0,    0, 0, 0, 0xFE,
                                                   0,    0,    0,    0xFF, 0x7E, 0,    0,    0, 0, 0};
    // The length is passed explicitly because the header contains zero bytes, which would
    // otherwise end the string early.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(program_state.sample_header.bytes), 32),
              std::string(reinterpret_cast<const char*>(defaults), 32));
}

struct RefusedCase {
    const char* name;
    std::string file;  // empty: no file at all
    uint8_t result;
};

TEST(FileSmp, CountsAndRatesAreCheckedBeforeUseAndAFailedImportChangesNothing) {
    // The overflow case declares 0x40000000 points of two bytes, 0x80000000 bytes in all, one more
    // than INT32_MAX.
    const RefusedCase cases[] = {
        {"missing", "", 0},
        {"shorter than the header", smp_file(10, numbered_points(10)).substr(0, 100), 0},
        {"20000 points declared as 30000", smp_file(30000, numbered_points(20000)), 0},
        {"trailer one byte short", smp_file(100, numbered_points(100), 44100, SMP_TRAILER_BYTES - 1), 0},
        {"rate from 50001000 on", smp_file(100, numbered_points(100), 50001000), 0},
        {"rate 50000999 passes", smp_file(100, numbered_points(100), 50000999), 1},
        {"no points", smp_file(0, {}), 0},
        {"a negative count", smp_file(-1, numbered_points(10)), 0},
        {"the most negative count", smp_file(INT32_MIN, numbered_points(10)), 0},
        {"a count whose byte offset overflows", smp_file(0x40000000, numbered_points(10)), 0},
        {"the largest count", smp_file(INT32_MAX, numbered_points(10)), 0},
        {"bytes after the trailer are never read", smp_file(50, numbered_points(50)) + "tail", 1},
        {"fewer than 1000 points", smp_file(999, numbered_points(999)), 1},
    };
    for (const RefusedCase& c : cases) {
        Fixture f;
        if (!c.file.empty()) f.folder.write("R.SMP", c.file);
        const std::string before = pattern(SAMPLE_HEADER_BYTES + SAMPLE_STORE_BYTES, 2);
        sample_memory_set(before);
        EXPECT_EQ(load_smp_file("R.SMP"), c.result) << c.name;
        // Checks both directions: a refused file leaves the memory identical, and an accepted one
        // must change it.
        EXPECT_TRUE((sample_memory() == before) == (c.result == 0)) << c.name;
        // The header pointer must be null again after success and failure alike.
        EXPECT_EQ(program_state.smp_header, nullptr) << c.name;
    }
}

// Puts a read fault on C: once the import has read the trailer, so that the points cannot be read.
class FaultAfterTrailer final : public pc::Input {
  public:
    void pump(pc::Machine& m) override {
        // A nonzero low byte of the rate is the sign that the trailer has arrived. This needs a
        // rate whose low byte is not zero: 44100 is 0xAC44, so the byte is 0x44.
        if (done_ || !program_state.smp_trailer || program_state.smp_trailer[SMP_RATE_AT] == 0) return;
        m.dos().inject_fault('C', pc::DosFault::ReadError);
        done_ = true;
    }
    // Asks for a pump at the current time until the fault is in, then for none.
    pc::Nanoseconds next_pump(pc::Nanoseconds now) const override { return done_ ? UINT64_MAX : now; }

  private:
    bool done_ = false;
};

TEST(FileSmp, APointThatCannotBeReadEndsTheImportWithItsLineAndChangesNothing) {
    pc::MachineConfig config;
    config.echo_stdout = true;
    testing::internal::CaptureStdout();
    {
        // The inner scope destroys the machine before the captured text is fetched, since the
        // final new line is written only when the host ends.
        Fixture f(config);
        f.folder.write("E.SMP", smp_file(20000, numbered_points(20000)));
        FaultAfterTrailer fault;
        f.t.machine.set_input(&fault);
        const std::string before = pattern(SAMPLE_HEADER_BYTES + SAMPLE_STORE_BYTES, 2);
        sample_memory_set(before);
        EXPECT_EQ(load_smp_file("E.SMP"), 0);
        EXPECT_TRUE(sample_memory() == before);
        // The fault object is declared after the fixture and so destroyed before it; restoring the
        // fixture's own input keeps the machine from holding a dangling pointer.
        f.t.machine.set_input(&f.t.input);
    }
    // The host ends what the screen showed with a new line.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "\nError reading file\n");
}

}  // namespace
