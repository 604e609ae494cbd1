#include <gtest/gtest.h>

#include <string>

#include "frame/program_state.h"
#include "midi/receive_sample.h"
#include "program/midi_fixture.h"

namespace {

using namespace midi_test;

// The requests among the bytes the S612 heard: a first-block request, then next-block requests.
struct Requests {
    size_t first = 0, next = 0, other = 0;
};
Requests requests_in(const Bytes& heard) {
    Requests r;
    for (size_t i = 0; i + 7 <= heard.size(); i += 7) {
        const Bytes one(heard.begin() + i, heard.begin() + i + 7);
        if (one == wave_request(0))
            ++r.first;
        else if (one == next_request(0))
            ++r.next;
        else
            ++r.other;
    }
    return r;
}

struct BlockCase {
    uint32_t block;
    const char* fault;  // or null
    size_t next_requests;
    std::vector<int> percents;  // shown in turn; empty: not checked but for the last
};

std::vector<int> steps_from(int k) {
    std::vector<int> out;
    for (; k <= 32; ++k) out.push_back(100 * k / 32);
    return out;
}

TEST(ReceiveWave, FetchesTheWholeSampleInTheBlocksTheS612Sends) {
    const BlockCase cases[] = {
        // The bar moves after every block but the first.
        {1000, nullptr, 32, steps_from(2)},
        {32256, nullptr, 0, {}},
        {256, nullptr, 125, {}},
        {256, "garbage", 125, {}},
        // Timing clock and active sensing all through the replies are no data.
        {256, "realtime", 125, {}},
        {32256, "realtime", 0, {}},
    };
    const s612sim::SimMemory ramp = ramp_memory();
    for (const BlockCase& c : cases) {
        s612sim::S612Sim sim(c.fault ? with_fault(c.fault, sim_options(1, c.block)) : sim_options(1, c.block),
                             ramp);
        MidiMachine m(&sim);
        m.uart_mode();
        std::vector<int> percents;
        m.watch_percents(20, percents);
        EXPECT_EQ(receive_wave(), 1) << c.block;
        EXPECT_EQ(store_samples(), samples_of(ramp)) << c.block;
        const Requests r = requests_in(sim.received());
        EXPECT_EQ(r.first, 1u) << c.block;
        EXPECT_EQ(r.next, c.next_requests) << c.block;
        EXPECT_EQ(r.other, 0u) << c.block;
        if (!c.percents.empty()) {
            EXPECT_EQ(percents, c.percents) << c.block;
        }
        EXPECT_EQ(percents.empty() ? -1 : percents.back(), c.next_requests ? 100 : -1) << c.block;
    }
}

struct FailureCase {
    const char* fault;
    size_t next_requests;
    uint64_t ticks;  // from the start; 0: not checked
};

TEST(ReceiveWave, AFailedFetchLeavesTheStoreAsItWas) {
    const FailureCase cases[] = {
        {"odd", 0, 0},
        {"break:5000", 5, 0},
        // No block carries a sample: the first one ends the fetch.
        {"empty", 0, 0},
        // The request's own send time falls within the tick it starts in.
        {"silent", 0, 57},
    };
    const s612sim::SimMemory before = ramp_memory();
    for (const FailureCase& c : cases) {
        s612sim::S612Sim sim(with_fault(c.fault, sim_options(1, 1000)));
        MidiMachine m(&sim);
        store_fill(before);
        m.uart_mode();
        m.align_to_tick();
        const uint64_t start = m.ticks();
        EXPECT_EQ(receive_wave(), 0) << c.fault;
        EXPECT_EQ(store_samples(), samples_of(before)) << c.fault;
        const Requests r = requests_in(sim.received());
        EXPECT_EQ(r.first, 1u) << c.fault;
        EXPECT_EQ(r.next, c.next_requests) << c.fault;
        if (c.ticks) {
            EXPECT_EQ(m.ticks() - start, c.ticks) << c.fault;
        }
    }
}

// A device that answers every next request with an empty block would keep the fetch going for ever.
TEST(ReceiveWave, ANextBlockWithoutASampleEndsTheFetch) {
    Wire wire;
    MidiMachine m(&wire);
    store_fill(ramp_memory());
    m.uart_mode();
    wire.deliver(m.now() + pc::NS_PER_MS, {0xF0, 0x47, 0x00, 0x44, 0x20, 0x21, 0x00, 0x40, 0xF7});
    for (int i = 1; i <= 5; ++i)
        wire.deliver(m.now() + i * 100 * pc::NS_PER_MS, {0xF0, 0x47, 0x00, 0x44, 0x20, 0x21, 0xF7});
    EXPECT_EQ(receive_wave(), 0);
    EXPECT_EQ(wire.heard.size(), 14u);  // the first request and one next
    EXPECT_EQ(store_samples(), samples_of(ramp_memory()));
}

TEST(ReceiveWave, FailsAtOnceWithTheInterfaceOff) {
    s612sim::S612Sim sim;
    MidiMachine m(&sim);
    store_fill(ramp_memory());
    mpu_enabled = 0;
    const pc::Nanoseconds start = m.now();
    EXPECT_EQ(receive_wave(), 0);
    EXPECT_LT(m.now() - start, pc::NS_PER_MS);
    EXPECT_EQ(store_samples(), samples_of(ramp_memory()));
    EXPECT_TRUE(sim.received().empty());
}

}  // namespace
