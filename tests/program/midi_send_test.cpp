/*
 * Runs the settings and wave senders on an emulated PC and compares the bytes that come out of the
 * MIDI card with the expected dumps. A test builds the receiving end, hands it to a MidiMachine
 * and, where bytes should flow, calls uart_mode() before the sender. A sender returns 1 when the
 * dump went out and 0 when it failed, while a closed window leaves it as an exception. The senders
 * block, so faults and answers are scheduled beforehand, by time or by the text on the screen.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

#include "frame/program_state.h"
#include "midi/midi_channel.h"
#include "midi/send_sample.h"
#include "pc/pic.h"
#include "program/config_with.h"
#include "program/midi_fixture.h"

namespace {

using namespace midi_test;

// Six header bytes, two bytes for each of the 32256 samples and the closing F7: 6 + 64512 + 1.
constexpr size_t WAVE_DUMP_BYTES = 64519;

TEST(SendSettings, GoesOutOnTheChannelScrubbedInMemoryAndOnTheWire) {
    s612sim::S612Sim sim(sim_options(3));
    MidiMachine m(&sim);
    midi_channel = 2;
    std::memset(program_state.sample_header.bytes, 0x80, 32);
    m.uart_mode();
    EXPECT_EQ(send_settings(), 1);

    Bytes expected = {0xF0, 0x47, 0x02, 0x44, 0x20, 0x41};
    const std::set<int> scrubbed = {7, 8, 9, 15, 28, 29, 30, 31};
    for (int i = 0; i < 32; ++i) {
        // A settings byte travels as its low seven bits followed by its top bit, so 0x80 becomes
        // 00 01 and a scrubbed byte 00 00.
        expected.insert(expected.end(), {0x00, static_cast<uint8_t>(scrubbed.count(i) ? 0x00 : 0x01)});
        EXPECT_EQ(program_state.sample_header.bytes[i], scrubbed.count(i) ? 0x00 : 0x80) << i;
    }
    expected.push_back(0xF7);
    EXPECT_EQ(sim.received(), expected);
    EXPECT_TRUE(std::equal(sim.memory().settings.begin(), sim.memory().settings.end(),
                           program_state.sample_header.bytes));
}

TEST(SendWave, ACleanStoreGoesOutAsTheZeroLinePairWithTheBarInStepsOf1000) {
    s612sim::S612Sim sim;
    MidiMachine m(&sim);
    m.uart_mode();
    std::vector<int> percents;
    m.watch_percents(50, percents);
    EXPECT_EQ(send_wave(), 1);

    Bytes expected = {0xF0, 0x47, 0x00, 0x44, 0x20, 0x21};
    for (int i = 0; i < SAMPLE_COUNT; ++i) expected.insert(expected.end(), {0x00, 0x40});
    expected.push_back(0xF7);
    ASSERT_EQ(expected.size(), WAVE_DUMP_BYTES);
    EXPECT_EQ(sim.received(), expected);
    std::vector<int> steps;
    // 33 reports with the fraction cut off: k = 1 gives 3, k = 31 gives 96 and k = 32 gives 100.
    for (int k = 0; k <= 32; ++k) steps.push_back(100 * k / 32);
    EXPECT_EQ(percents, steps);
}

TEST(SendWave, TheS612GetsTheStoreSampleForSample) {
    s612sim::S612Sim sim;
    MidiMachine m(&sim);
    const s612sim::SimMemory ramp = ramp_memory();
    store_fill(ramp);
    m.uart_mode();
    EXPECT_EQ(send_wave(), 1);
    EXPECT_EQ(samples_of(sim.memory()), samples_of(ramp));
}

TEST(SendFailures, AreSilentWithTheInterfaceOff) {
    s612sim::S612Sim sim;
    MidiMachine m(&sim);
    mpu_enabled = 0;
    const host::ScreenReader screen(m.t.machine);
    const std::string before = screen.dump();
    EXPECT_EQ(send_settings(), 0);
    EXPECT_EQ(send_wave(), 0);
    EXPECT_EQ(screen.dump(), before);
    EXPECT_LT(m.now(), pc::NS_PER_MS * 100);
    EXPECT_TRUE(sim.received().empty());
}

// The const is cast away so that the fault can be switched while a send is already running.
void card_sticks(pc::Machine& machine, bool stuck) {
    // The card stops taking bytes, or takes them again.
    const_cast<pc::MachineConfig&>(machine.config()).mpu_busy_stuck = stuck;
}

TEST(SendFailures, ACardThatStopsTakingBytesStopsTheSendBehindTheErrorWindow) {
    struct Case {
        const char* what;
        int16_t (*send)();
        uint64_t stuck_at_ms;
        bool resets;  // the send itself resets the card
    };
    const Case cases[] = {
        {"settings, at once", send_settings, 0, false},
        {"wave, in the middle", send_wave, 5000, true},
    };
    for (const Case& c : cases) {
        s612sim::S612Sim sim;
        MidiMachine m(&sim);
        m.uart_mode();
        m.t.input.at_ms(c.stuck_at_ms, [](pc::Machine& machine) { card_sticks(machine, true); });
        bool shown = false;
        // The card is released while the window is up, so whatever the sender writes after the
        // error meets a working card again.
        m.answer_when_shown("Error sending data to S612!", [&](const host::ScreenReader& screen) {
            shown = screen.contains("MPU hung or MIDI data corruption.");
            card_sticks(m.t.machine, false);
        });
        EXPECT_EQ(c.send(), 0) << c.what;
        EXPECT_TRUE(shown) << c.what;
        const Bytes& got = sim.received();
        if (c.stuck_at_ms > 0) {
            // MIDI carries about 3125 bytes a second, so five seconds give roughly 15600 bytes:
            // well into the dump and far from its end.
            EXPECT_GT(got.size(), 10000u) << c.what;
            EXPECT_LT(got.size(), WAVE_DUMP_BYTES - 1) << c.what;
        }
        // The closing F7 is written after the wave's own reset, to a card that no longer passes it.
        EXPECT_TRUE(got.empty() || got.back() != 0xF7) << c.what;
        EXPECT_EQ(m.t.machine.mpu401()->uart_mode(), !c.resets) << c.what;
        // A set bit in the interrupt controller's mask blocks that line, so a send that resets the
        // card must also leave its interrupt masked.
        EXPECT_EQ((m.t.machine.pic().mask() & MPU_IRQ_MASK) != 0, c.resets) << c.what;
    }
}

// The window closed two seconds into the wave dump: the message still ends with F7 and the card
// is back out of UART mode, so a data byte written afterwards no longer reaches the wire.
TEST(SendWave, ACloseInTheMiddleEndsTheMessageAndResetsTheCard) {
    Wire wire;
    MidiMachine m(&wire);
    m.uart_mode();
    m.t.input.at_ms(2000, [](pc::Machine& machine) { machine.request_close(); });
    EXPECT_THROW((void)send_wave(), pc::CloseRequest);
    const size_t heard = wire.heard.size();
    ASSERT_GT(heard, 1000u);
    EXPECT_LT(heard, WAVE_DUMP_BYTES);
    EXPECT_EQ(wire.heard.back(), 0xF7);
    // The first byte F0 and the last byte F7 are left out; between them a byte of 0x80 or more
    // would break off the system exclusive message.
    for (size_t i = 1; i + 1 < heard; ++i)
        ASSERT_LT(wire.heard[i], 0x80) << "status byte inside the dump at " << i;
    mpu_write_data(0x42);
    EXPECT_EQ(wire.heard.size(), heard);
}

}  // namespace
