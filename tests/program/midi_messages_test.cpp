/*
 * Tests how settings and wave dumps are requested from the S612 and decoded, from single data
 * pairs up to whole replies. S612Sim answers requests and serves the channel, delay and fault
 * cases; Wire plays bytes scheduled for given times and serves replies that break at an exact
 * place. A test that exchanges messages puts a MidiMachine on such a link, switches it to UART
 * mode, and only then calls the receive function. It judges the outcome by the return value, by
 * the data stored and, where a wait matters, by the time spent.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "midi/midi_channel.h"
#include "midi/s612_messages.h"
#include "program/midi_fixture.h"

namespace {

using namespace midi_test;

// Each time becomes a double before the subtraction, so that a moment slightly earlier than from
// gives a small negative number, where an unsigned difference would wrap to a huge one.
double ms_between(pc::Nanoseconds from, pc::Nanoseconds to) {
    return (static_cast<double>(to) - static_cast<double>(from)) / pc::NS_PER_MS;
}
double ms_of_ticks(uint64_t ticks) {
    return static_cast<double>(pc::Timer::tick_time(ticks)) / pc::NS_PER_MS;
}

struct PairCase {
    uint16_t value;
    uint8_t first, second;
};

// A settings byte sends its low seven bits first and its top bit second: 0xC3 gives 43 01. A
// sample has 12 bits and sends the low five first, shifted up by two, then the high seven: 0xABC
// has the low bits 0x1C, which become 0x70, and the high bits 0x55.
TEST(S612Encoding, SettingsBytesAndSamplesTravelAsTwoSevenBitBytes) {
    const PairCase settings[] = {
        {0xC3, 0x43, 0x01}, {0x80, 0x00, 0x01}, {0x7F, 0x7F, 0x00}, {0xFF, 0x7F, 0x01}};
    for (const PairCase& c : settings) {
        const DataPair p = encode_settings_byte(static_cast<uint8_t>(c.value));
        EXPECT_EQ(p.first, c.first) << c.value;
        EXPECT_EQ(p.second, c.second) << c.value;
        // Decoding starts from the table's bytes and not from p, so a mistake made alike in both
        // directions still shows.
        EXPECT_EQ(decode_settings_byte(c.first, c.second), c.value) << c.value;
    }
    const PairCase samples[] = {{0xABC, 0x70, 0x55},
                                {0x800, 0x00, 0x40},
                                {0xFFF, 0x7C, 0x7F},
                                {0x001, 0x04, 0x00},
                                {0x020, 0x00, 0x01}};
    for (const PairCase& c : samples) {
        const DataPair p = encode_sample(c.value);
        EXPECT_EQ(p.first, c.first) << c.value;
        EXPECT_EQ(p.second, c.second) << c.value;
        EXPECT_EQ(decode_sample(c.first, c.second), c.value) << c.value;
    }
}

// Puts the three kinds of request into one form so that the same checks can loop over them. The
// run function gives 1 if the reply was taken, else 0; request gives the bytes that should have
// gone out.
struct Exchange {
    const char* what;
    std::function<int16_t()> run;
    Bytes (*request)(uint8_t cc);
};

int16_t settings_exchange() {
    uint8_t buffer[32];
    return receive_settings(buffer);
}
int16_t first_exchange() {
    uint16_t count = 0;
    return receive_wave_first(&count);
}
int16_t next_exchange() {
    uint16_t count = 0;
    return receive_wave_next(&count);
}

const Exchange EXCHANGES[] = {
    {"settings", settings_exchange, settings_request},
    {"first block", first_exchange, wave_request},
    {"next block", next_exchange, next_request},
};

// midi_channel counts from 0 and the simulator's channel from 1. So 8 against 9 is the same
// channel and gets an answer, while 0 against 2 and 8 against 1 stay silent.
TEST(S612Requests, CarryTheChannelAndAreAnsweredOnlyOnIt) {
    struct Case {
        uint8_t channel;
        int sim_channel;
    };
    const Case cases[] = {{0, 1}, {8, 9}, {0, 2}, {8, 1}};
    for (const Exchange& e : EXCHANGES) {
        for (const Case& c : cases) {
            s612sim::S612Sim sim(sim_options(c.sim_channel));
            MidiMachine m(&sim);
            m.uart_mode();
            midi_channel = c.channel;
            const int16_t answered = c.sim_channel == c.channel + 1;
            EXPECT_EQ(e.run(), answered) << e.what << " on " << int{c.channel};
            EXPECT_EQ(sim.received(), e.request(c.channel)) << e.what << " on " << int{c.channel};
        }
    }
}

// Settings and next blocks get 38 ticks, a first block 57, and the delays stand a tick below and
// above each limit. The 40-tick case shows the longer limit at work: it is past 38, yet a first
// block still succeeds.
TEST(S612Replies, TheHeaderMustArriveWithinItsBudgetOfTicks) {
    struct Case {
        const Exchange& exchange;
        uint32_t reply_after_ticks;
        int16_t result;
        uint64_t budget;
    };
    const Case cases[] = {
        {EXCHANGES[0], 37, 1, 38}, {EXCHANGES[0], 39, 0, 38}, {EXCHANGES[2], 37, 1, 38},
        {EXCHANGES[2], 39, 0, 38}, {EXCHANGES[1], 40, 1, 57}, {EXCHANGES[1], 56, 1, 57},
        {EXCHANGES[1], 58, 0, 57},
    };
    for (const Case& c : cases) {
        // The simulator takes its delay in whole milliseconds. The division drops less than one,
        // too little to bring a 39-tick delay back inside a budget of 38.
        const auto delay_ms =
            static_cast<uint32_t>(pc::Timer::tick_time(c.reply_after_ticks) / pc::NS_PER_MS);
        s612sim::S612Sim sim(sim_options(1, 256, delay_ms));
        MidiMachine m(&sim);
        m.uart_mode();
        m.align_to_tick();
        const uint64_t start = m.ticks();
        EXPECT_EQ(c.exchange.run(), c.result) << c.exchange.what << " after " << c.reply_after_ticks;
        // A failure comes when the budget is spent. The card may take the first look at it after
        // a pause for a wait, which can cost a tick before the request goes.
        if (!c.result) {
            EXPECT_GE(m.ticks() - start, c.budget) << c.exchange.what;
            EXPECT_LE(m.ticks() - start, c.budget + 1) << c.exchange.what;
        }
    }
}

TEST(ReceiveSettings, DecodesTheReplyWhateverChannelByteItCarries) {
    s612sim::SimMemory memory = ramp_memory();
    memory.settings.fill(0xC3);  // 43 01 thirty-two times
    memory.settings[31] = 0x05;
    const s612sim::SimOptions options[] = {sim_options(), with_fault("wrongchannel:5"), with_fault("garbage"),
                                           with_fault("realtime")};
    for (const s612sim::SimOptions& o : options) {
        s612sim::S612Sim sim(o, memory);
        MidiMachine m(&sim);
        m.uart_mode();
        uint8_t buffer[32] = {};
        ASSERT_EQ(receive_settings(buffer), 1);
        EXPECT_TRUE(std::equal(buffer, buffer + 32, memory.settings.begin()));
    }
}

// Lets a case break the reply at a chosen byte. With 5 pairs and the tail 43 F7, the header, ten
// data bytes and a lone first byte come before the F7, which thus stands where a second byte is
// due.
Bytes settings_reply(size_t pairs, const Bytes& tail) {
    Bytes out = {0xF0, 0x47, 0x00, 0x44, 0x20, 0x41};
    for (size_t i = 0; i < pairs; ++i) out.insert(out.end(), {0x43, 0x01});
    out.insert(out.end(), tail.begin(), tail.end());
    return out;
}

TEST(ReceiveSettings, AnF7InsideTheDataFailsAndAMissingOneAtTheEndDoesNot) {
    struct Case {
        const char* what;
        Bytes reply;
        int16_t result;
        uint64_t ticks;  // spent waiting once the reply has come
    };
    const Case cases[] = {
        {"whole", settings_reply(32, {0xF7}), 1, 0},
        {"bytes before the F7", settings_reply(32, {0x00, 0x7F, 0xF7}), 1, 0},
        {"no F7", settings_reply(32, {}), 1, 19},
        {"F7 where a first byte is due", settings_reply(5, {0xF7}), 0, 0},
        {"F7 where a second byte is due", settings_reply(5, {0x43, 0xF7}), 0, 0},
        {"a pair short", settings_reply(31, {}), 0, 19},
        {"a status byte in the data", settings_reply(5, {0xB0, 0xF7}), 0, 0},
        // After the 32 bytes a message that breaks off is a broken dump too, but time is forgiven.
        {"a second header for the F7", settings_reply(32, {0xF0, 0x47}), 0, 0},
    };
    for (const Case& c : cases) {
        Wire wire;
        MidiMachine m(&wire);
        m.uart_mode();
        const pc::Nanoseconds reply_at = m.now() + 5 * pc::NS_PER_MS;
        wire.deliver(reply_at, c.reply);
        uint8_t buffer[32] = {};
        EXPECT_EQ(receive_settings(buffer), c.result) << c.what;
        // The first byte arrives at reply_at, so the last comes size minus one byte times later:
        // the whole reply has 6 + 64 + 1 = 71 bytes and ends 70 byte times on.
        const pc::Nanoseconds replied = reply_at + (c.reply.size() - 1) * s612sim::WIRE_BYTE_TIME;
        // One tick of tolerance covers a wait that begins in the middle of a tick, and also a
        // failure at a status byte that is not the last byte of the reply.
        EXPECT_NEAR(ms_between(replied, m.now()), ms_of_ticks(c.ticks), ms_of_ticks(1)) << c.what;
        if (c.result) {
            EXPECT_EQ(buffer[0], 0xC3) << c.what;
            EXPECT_EQ(buffer[31], 0xC3) << c.what;
        }
    }
}

Bytes wave_block(const Bytes& data) {
    Bytes out = {0xF0, 0x47, 0x00, 0x44, 0x20, 0x21};
    out.insert(out.end(), data.begin(), data.end());
    return out;
}

// A sample is stored and counted once its pair is complete, so a failure keeps what came before
// it. In the cut short case the count goes in as 7: 00 40 stores 0x800 there, the lone 7C is
// dropped, and the count comes out as 8 with the result 0.
TEST(ReceiveWave, StoresTheBlocksSamplesFromTheCountOnAndNothingPastAFault) {
    struct Case {
        const char* what;
        bool first;
        uint16_t count;  // passed in to a next block
        Bytes data;
        int16_t result;
        uint16_t count_after;
        std::vector<uint16_t> stored;  // from the count passed in
    };
    const Case cases[] = {
        {"two samples", true, 0, {0x00, 0x40, 0x7C, 0x7F, 0xF7}, 1, 2, {0x800, 0xFFF}},
        {"next block", false, 100, {0x70, 0x55, 0xF7}, 1, 101, {0xABC}},
        {"no sample", false, 100, {0xF7}, 1, 100, {}},
        {"odd run", true, 0, {0x00, 0x40, 0x7C, 0xF7}, 0, 1, {0x800}},
        {"cut short", false, 7, {0x00, 0x40, 0x7C}, 0, 8, {0x800}},
        // Real-time bytes may stand anywhere in a message: between pairs, inside one, before the F7.
        {"real-time bytes",
         true,
         0,
         {0xF8, 0x00, 0xFE, 0x40, 0xFF, 0x7C, 0xF8, 0xFE, 0x7F, 0xFE, 0xF7},
         1,
         2,
         {0x800, 0xFFF}},
        {"real-time bytes, odd run", true, 0, {0x00, 0x40, 0x7C, 0xFE, 0xF7}, 0, 1, {0x800}},
        // Any other status byte ends the exclusive message: the dump broke off where it stands.
        {"a note on between pairs", true, 0, {0x00, 0x40, 0x90, 0x7C, 0x7F, 0xF7}, 0, 1, {0x800}},
        {"a note off inside a pair", true, 0, {0x00, 0x40, 0x7C, 0x80, 0x7F, 0xF7}, 0, 1, {0x800}},
        {"a pitch bend first", false, 9, {0xEF, 0x00, 0x40, 0xF7}, 0, 9, {}},
        {"a second header",
         true,
         0,
         {0x00, 0x40, 0xF0, 0x47, 0x00, 0x44, 0x20, 0x21, 0x7C, 0x7F, 0xF7},
         0,
         1,
         {0x800}},
        {"an undefined system byte", false, 3, {0x00, 0x40, 0xF4, 0xF7}, 0, 4, {0x800}},
        {"a song select", true, 0, {0xF3, 0x05, 0x00, 0x40, 0xF7}, 0, 0, {}},
        {"a tune request", true, 0, {0x00, 0x40, 0xF6, 0xF7}, 0, 1, {0x800}},
    };
    const s612sim::SimMemory before = ramp_memory();
    for (const Case& c : cases) {
        Wire wire;
        MidiMachine m(&wire);
        // The store begins with known samples, so comparing all of it afterwards also reveals a
        // write outside the expected range.
        store_fill(before);
        m.uart_mode();
        wire.deliver(m.now() + 5 * pc::NS_PER_MS, wave_block(c.data));
        uint16_t count = c.count;
        EXPECT_EQ(c.first ? receive_wave_first(&count) : receive_wave_next(&count), c.result) << c.what;
        EXPECT_EQ(count, c.count_after) << c.what;
        std::vector<uint16_t> expected = samples_of(before);
        // The expected store is the old one with the case's samples laid over it from the count
        // passed in. For the next block at 100, only index 100 changes, to 0xABC.
        std::copy(c.stored.begin(), c.stored.end(), expected.begin() + c.count);
        EXPECT_EQ(store_samples(), expected) << c.what;
    }
}

// Every data byte has a wait of 19 ticks of its own.
TEST(ReceiveWave, EachDataByteMustFollowWithinAByteWait) {
    struct Case {
        const char* what;
        Bytes early;  // the data bytes before the gap
        uint64_t gap_ticks;
        int16_t result;
        uint16_t count_after;
    };
    const Case cases[] = {
        {"a first byte in time", {0x00, 0x40}, 18, 1, 2},
        {"a first byte too late", {0x00, 0x40}, 20, 0, 1},
        {"a second byte in time", {0x00, 0x40, 0x7C}, 18, 1, 2},
        {"a second byte too late", {0x00, 0x40, 0x7C}, 20, 0, 1},
    };
    const Bytes data = {0x00, 0x40, 0x7C, 0x7F, 0xF7};
    for (const Case& c : cases) {
        Wire wire;
        MidiMachine m(&wire);
        m.uart_mode();
        m.align_to_tick();
        const pc::Nanoseconds at = m.now() + 5 * pc::NS_PER_MS;
        const Bytes early = wave_block(c.early);
        wire.deliver(at, early);
        // The wait starts once the byte before the gap has been read, just after a tick.
        const pc::Nanoseconds last_early = at + (early.size() - 1) * s612sim::WIRE_BYTE_TIME;
        // The late part is the rest of the same block. With three early bytes, 7F F7 follows the
        // gap, and the 7F must complete the pair that 7C began.
        wire.deliver(last_early + pc::Timer::tick_time(c.gap_ticks),
                     Bytes(data.begin() + c.early.size(), data.end()));
        uint16_t count = 0;
        EXPECT_EQ(receive_wave_first(&count), c.result) << c.what;
        EXPECT_EQ(count, c.count_after) << c.what;
    }
}

// The store holds 32256 samples, which take 64512 data bytes. Data beyond them is read up to the
// F7 but neither stored nor counted, while a status byte among it still fails the block.
TEST(ReceiveWave, AFirstBlockWithTheWholeSampleStopsAtTheEndOfTheStore) {
    struct Case {
        const char* what;
        Bytes tail;
        int16_t result;
        uint64_t ticks;  // waited after the last byte
    };
    const Case cases[] = {{"then F7", {0xF7}, 1, 0},
                          {"more then F7", {0x00, 0x40, 0xF7}, 1, 0},
                          {"no F7", {}, 1, 19},
                          {"a status byte before the F7", {0x00, 0xC0, 0xF7}, 0, 0}};
    const s612sim::SimMemory memory = ramp_memory();
    Bytes data;
    for (uint16_t s : memory.samples) {
        const DataPair p = encode_sample(s);
        data.insert(data.end(), {p.first, p.second});
    }
    for (const Case& c : cases) {
        Wire wire;
        MidiMachine m(&wire);
        m.uart_mode();
        Bytes block = wave_block(data);
        block.insert(block.end(), c.tail.begin(), c.tail.end());
        const pc::Nanoseconds sent_at = m.now() + 5 * pc::NS_PER_MS;
        wire.deliver(sent_at, block);
        uint16_t count = 0;
        EXPECT_EQ(receive_wave_first(&count), c.result) << c.what;
        EXPECT_EQ(count, 32256) << c.what;
        EXPECT_EQ(store_samples(), samples_of(memory)) << c.what;
        // The failing case ends at the C0, one byte before the end, so the F7 behind it adds no
        // time.
        const size_t read = c.result ? block.size() : block.size() - 1;
        const pc::Nanoseconds done = sent_at + (read - 1) * s612sim::WIRE_BYTE_TIME;
        EXPECT_NEAR(ms_between(done, m.now()), ms_of_ticks(c.ticks), ms_of_ticks(1)) << c.what;
    }
}

}  // namespace
