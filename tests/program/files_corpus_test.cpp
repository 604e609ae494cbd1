/*
 * Replays stored fuzzer inputs through the sample loaders and the wave stream. Each harness name
 * selects a folder under corpus and regressions, and the files found there go one by one to that
 * harness's feed function. Loaded and Refused are the two accepted results.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "files/file_612.h"
#include "files/file_smp.h"
#include "files/file_sound.h"
#include "files/file_syx.h"
#include "support/sample_feed.h"

namespace {

namespace fs = std::filesystem;

using Feed = test::FeedResult (*)(test::FeedPc&, const uint8_t*, size_t);

// `name` doubles as a folder name: a misspelt one finds no directory, and its inputs are skipped
// without a failure.
struct Harness {
    const char* name;  // of the harness, its corpus and its regression inputs
    Feed feed;
};

// Taking the loader as a template argument turns it into a plain function that fits the Feed
// pointer, which a capturing lambda would not.
template <uint8_t (*LOAD)(const char*)>
test::FeedResult feed_as_file(test::FeedPc& pc, const uint8_t* data, size_t size) {
    return test::feed_file(pc, "F.DAT", LOAD, data, size);
}

const Harness HARNESSES[] = {
    {"load_612", feed_as_file<load_612_file>},
    {"load_syx", feed_as_file<load_syx_file>},
    {"load_smp", feed_as_file<load_smp_file>},
    {"wave_stream", test::feed_wave_stream},
    {"load_sound", feed_as_file<load_sound_file>},
};

std::vector<uint8_t> bytes_of(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// What the fuzzers kept, and the inputs that once broke a promise, go through again.
TEST(FuzzInputs, EveryKeptInputIsLoadedOrRefusedWithTheSampleUnchanged) {
    // One machine serves all the inputs, so state left by one is there for the next.
    test::FeedPc pc;
    int fed = 0;
    for (const Harness& h : HARNESSES) {
        for (const char* kind : {"corpus", "regressions"}) {
            const fs::path dir = fs::path(KORVANTA_SOURCE_DIR) / "fuzz" / kind / h.name;
            if (!fs::is_directory(dir)) continue;
            for (const auto& entry : fs::directory_iterator(dir)) {
                const std::vector<uint8_t> data = bytes_of(entry.path());
                const test::FeedResult r = h.feed(pc, data.data(), data.size());
                EXPECT_TRUE(r == test::FeedResult::Loaded || r == test::FeedResult::Refused)
                    << entry.path() << ": " << test::feed_result_text(r);
                ++fed;
            }
        }
    }
    // Missing folders are skipped, so this count keeps the test from passing with nothing fed.
    EXPECT_GT(fed, 0);
}

}  // namespace
