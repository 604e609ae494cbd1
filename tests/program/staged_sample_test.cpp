// A load or a fetch builds the next sample beside the one in memory: however it ends without
// finishing, an exception included, the store and the header in memory are as they were.
#include <gtest/gtest.h>

#include <stdexcept>

#include "files/sample_staging.h"
#include "frame/program_state.h"
#include "midi/sample_transfer.h"
#include "program/midi_fixture.h"
#include "sample/staged_sample.h"

namespace {

using namespace midi_test;

struct Kept {
    std::vector<uint16_t> samples;
    SampleHeader header;
    uint8_t* store;
};

Kept kept_sample() {
    store_fill(ramp_memory());
    for (uint8_t i = 0; i < SAMPLE_HEADER_BYTES; ++i) program_state.sample_header.bytes[i] = i;
    return {store_samples(), program_state.sample_header, sample_store};
}

void expect_kept(const Kept& k) {
    EXPECT_EQ(sample_store, k.store);
    EXPECT_EQ(store_samples(), k.samples);
    EXPECT_EQ(0, std::memcmp(program_state.sample_header.bytes, k.header.bytes, SAMPLE_HEADER_BYTES));
}

// Writes the staged store and header, then fails as a reader deep in a file might.
uint8_t throwing_reader(const char*, SampleHeader* header) {
    sample_set(0, 0x123);
    header->bytes[0] = 0xEE;
    throw std::runtime_error("read");
}

TEST(StagedSample, AReaderThatThrowsLeavesTheSampleInMemory) {
    s612sim::S612Sim sim;
    MidiMachine m(&sim);
    const Kept k = kept_sample();
    EXPECT_THROW(staged_load("C:\\X.612", throwing_reader), std::runtime_error);
    expect_kept(k);
}

// The window closed halfway through the wave's blocks: the close ends the fetch from inside its wait.
TEST(StagedSample, AFetchCutShortLeavesTheSampleInMemory) {
    s612sim::S612Sim sim(sim_options(1, 256), s612sim::SimMemory{});
    MidiMachine m(&sim);
    const Kept k = kept_sample();
    m.t.input.at_ms(2000, [](pc::Machine& machine) { machine.request_close(); });
    EXPECT_THROW((void)sample_fetch(), pc::CloseRequest);
    EXPECT_GT(sim.received().size(), 7u * 2) << "the wave was under way";
    expect_kept(k);
}

TEST(StagedSample, CommitTakesStoreAndHeaderTogether) {
    s612sim::S612Sim sim;
    MidiMachine m(&sim);
    const Kept k = kept_sample();
    {
        StagedSample staged;
        EXPECT_NE(sample_store, k.store);
        EXPECT_EQ(sample_get(0), 0u) << "the staging store starts empty";
        sample_set(0, 0x456);
        staged.header.bytes[0] = 0x77;
        staged.commit();
    }
    EXPECT_EQ(sample_store, k.store);
    EXPECT_EQ(sample_get(0), 0x456);
    EXPECT_EQ(sample_get(1), 0u);
    EXPECT_EQ(program_state.sample_header.bytes[0], 0x77);
}

}  // namespace
