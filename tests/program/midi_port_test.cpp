/*
 * Tests the driver of the MPU-401 card one operation at a time: matching a header, sending
 * commands and data, reading, flushing and resetting. A MidiMachine joins the driver to a
 * simulated card, and the far end is a scripted Wire, a flooding link or the S612 simulator. Waits
 * are measured in clock ticks, so most timed tests first align to a tick and then compare the
 * ticks spent with the budget. Bytes meant for the wire, or expected from it, need the card in
 * UART mode first.
 */
#include <gtest/gtest.h>

#include <functional>

#include "frame/program_state.h"
#include "midi/mpu_driver.h"
#include "pc/mpu401.h"
#include "pc/pic.h"
#include "program/config_with.h"
#include "program/midi_fixture.h"

namespace {

using midi_test::Bytes;
using midi_test::MidiMachine;
using midi_test::Wire;

const uint8_t WAVE_HEADER[] = {0xF0, 0x47, 0x00, 0x44, 0x20, 0x21};
constexpr uint8_t BIOS_PIC_MASK = 0xB8;

struct ExpectCase {
    const char* what;
    Bytes bytes;
    int16_t result;
};

// The channel byte is the third of the header, and its value is ignored. A mismatch drops the
// match so far but not the byte that caused it: in F0 47 00 44 F0, the second F0 stands where 20
// is due and becomes the first byte of the next try.
TEST(MpuExpect, TakesTheHeaderWhateverItsChannelAndStartsAfreshAtAStartByte) {
    const ExpectCase cases[] = {
        {"the header", {0xF0, 0x47, 0x00, 0x44, 0x20, 0x21}, 1},
        {"another channel byte", {0xF0, 0x47, 0x05, 0x44, 0x20, 0x21}, 1},
        {"bytes before it", {0x00, 0xF8, 0x21, 0xF7, 0xF0, 0x47, 0x00, 0x44, 0x20, 0x21}, 1},
        // The F0 that breaks a match begins the next try instead of being read past.
        {"a start byte inside it", {0xF0, 0x47, 0x00, 0x44, 0xF0, 0x47, 0x00, 0x44, 0x20, 0x21}, 1},
        {"a whole other message first",
         {0xF0, 0x47, 0x00, 0x44, 0x20, 0x41, 0xF7, 0xF0, 0x47, 0x03, 0x44, 0x20, 0x21},
         1},
        {"real-time bytes inside it", {0xF0, 0xF8, 0x47, 0x00, 0xFE, 0x44, 0x20, 0xFF, 0x21}, 1},
        {"another kind", {0xF0, 0x47, 0x00, 0x44, 0x20, 0x41}, 0},
        {"another maker", {0xF0, 0x43, 0x00, 0x44, 0x20, 0x21}, 0},
        {"no start byte", {0x47, 0x00, 0x44, 0x20, 0x21}, 0},
        {"five bytes of it", {0xF0, 0x47, 0x00, 0x44, 0x20}, 0},
    };
    for (const ExpectCase& c : cases) {
        Wire wire;
        MidiMachine m(&wire);
        m.uart_mode();
        m.align_to_tick();
        const uint64_t start = m.ticks();
        wire.deliver(m.now() + pc::NS_PER_MS, c.bytes);
        EXPECT_EQ(mpu_expect(WAVE_HEADER, 6, 38), c.result) << c.what;
        // Success comes with the sixth byte; failure only when the budget is spent.
        EXPECT_EQ(m.ticks() - start, c.result ? 0u : 38u) << c.what;
    }
}

// The late bytes are timed from the start of the wait and not from the last early byte. At 37
// ticks even a whole new header still fits into the budget of 38; at 39 a single missing byte
// comes too late.
TEST(MpuExpect, TheWholeWaitOverEveryTryIsOneBudget) {
    struct Case {
        const char* what;
        Bytes early;     // at once
        uint64_t ticks;  // the rest this many ticks later
        Bytes late;
        int16_t result;
    };
    const Case cases[] = {
        {"sixth byte in time", {0xF0, 0x47, 0x00, 0x44, 0x20}, 37, {0x21}, 1},
        {"sixth byte too late", {0xF0, 0x47, 0x00, 0x44, 0x20}, 39, {0x21}, 0},
        {"a broken try, then a whole header in time",
         {0xF0, 0x47, 0x00, 0x40},
         37,
         {0xF0, 0x47, 0x00, 0x44, 0x20, 0x21},
         1},
        {"a broken try, then a whole header too late",
         {0xF0, 0x47, 0x00, 0x40},
         39,
         {0xF0, 0x47, 0x00, 0x44, 0x20, 0x21},
         0},
    };
    for (const Case& c : cases) {
        Wire wire;
        MidiMachine m(&wire);
        m.uart_mode();
        m.align_to_tick();
        wire.deliver(m.now(), c.early);
        wire.deliver(m.now() + pc::Timer::tick_time(c.ticks), c.late);
        EXPECT_EQ(mpu_expect(WAVE_HEADER, 6, 38), c.result) << c.what;
    }
}

struct CommandCase {
    const char* what;
    pc::MachineConfig config;
    bool from_uart;  // in UART mode the card hears only the reset
    Bytes arriving;
    int16_t result;
    uint64_t ticks;
};

// Two waits follow each other: up to 19 ticks for the card to take the command, then up to 38 for
// the acknowledge. A busy card fails in the first, so it costs 19 ticks and not 57. Bytes such as
// F8 or 00 that arrive in the second are dropped without ending it.
TEST(MpuCommand, WaitsForTheAcknowledgeDroppingWhateverComesFirst) {
    const CommandCase cases[] = {
        {"acknowledged", {}, false, {}, 1, 0},
        {"timing clocks first", config_with([](auto& c) { c.mpu_f8_before_ack = 2; }), false, {}, 1, 0},
        {"no acknowledge", config_with([](auto& c) { c.mpu_drop_ack = true; }), false, {}, 0, 38},
        {"other bytes only", {}, true, {0xF8, 0x00, 0xF8, 0xFD}, 0, 38},
        {"busy throughout", config_with([](auto& c) { c.mpu_busy_stuck = true; }), false, {}, 0, 19},
    };
    for (const CommandCase& c : cases) {
        Wire wire;
        MidiMachine m(&wire, c.config);
        if (c.from_uart) m.uart_mode();
        m.align_to_tick();
        const uint64_t start = m.ticks();
        wire.deliver(m.now() + pc::NS_PER_MS, c.arriving);
        EXPECT_EQ(mpu_command(MPU_UART_MODE), c.result) << c.what;
        // The result and the mode can differ: with the acknowledge dropped the command returns 0,
        // yet the card is in UART mode.
        EXPECT_EQ(m.ticks() - start, c.ticks) << c.what;
        // A busy card was never given the command; every other one obeyed it.
        EXPECT_EQ(m.t.machine.mpu401()->uart_mode(), !c.config.mpu_busy_stuck) << c.what;
    }
}

// A send gives up at the first byte the card refuses. Its three bytes therefore cost one wait of
// 19 ticks, not 57, the same as a single write.
TEST(MpuWrite, ABusyCardTakesNothingAndFailsAfterAByteWait) {
    Wire wire;
    MidiMachine m(&wire, config_with([](auto& c) { c.mpu_busy_stuck = true; }));
    const uint8_t bytes[] = {0xF0, 0x47, 0x00};
    const std::function<int16_t()> writes[] = {[] { return mpu_write_data(0xF0); },
                                               [&] { return mpu_send(bytes, sizeof bytes); }};
    for (const auto& write : writes) {
        m.align_to_tick();
        const uint64_t start = m.ticks();
        EXPECT_EQ(write(), 0);
        EXPECT_EQ(m.ticks() - start, 19u);
    }
    EXPECT_TRUE(wire.heard.empty());
}

TEST(MpuWrite, BytesReachTheWireInOrderAndAnEmptySendSucceeds) {
    Wire wire;
    MidiMachine m(&wire);
    m.uart_mode();
    const uint8_t bytes[] = {0xF0, 0x47, 0x00, 0x41, 0x20, 0x41, 0xF7};
    EXPECT_EQ(mpu_send(bytes, 0), 1);
    EXPECT_EQ(mpu_send(bytes, sizeof bytes), 1);
    EXPECT_EQ(mpu_write_data(0x7F), 1);
    EXPECT_EQ(wire.heard, (Bytes{0xF0, 0x47, 0x00, 0x41, 0x20, 0x41, 0xF7, 0x7F}));
}

// Reading an empty card gives -1, which keeps it apart from a data byte of 0x00. After two of the
// three bytes are read, the FE is left for the flush to drop.
TEST(MpuRead, GivesWaitingBytesWithoutWaitingAndFlushEmptiesTheCard) {
    Wire wire;
    MidiMachine m(&wire);
    m.uart_mode();
    EXPECT_EQ(mpu_data_ready(), 0);
    EXPECT_EQ(mpu_read_data(), -1);
    wire.deliver(m.now(), {0x00, 0xF7, 0xFE});
    m.t.run_for_ms(5);
    EXPECT_EQ(mpu_data_ready(), 1);
    EXPECT_EQ(mpu_read_data(), 0x00);
    EXPECT_EQ(mpu_read_data(), 0xF7);
    mpu_flush_input();
    EXPECT_EQ(mpu_data_ready(), 0);
    EXPECT_EQ(m.t.machine.mpu401()->bytes_waiting(), 0u);
}

// A peer far faster than MIDI: a byte every 50 ns, more than a program polling the card can take,
// from when it is started until it is stopped.
class Flood final : public pc::MidiLink {
  public:
    void start(pc::Nanoseconds from, pc::Nanoseconds until) {
        next_ = from;
        until_ = until;
    }
    void send(uint8_t, pc::Nanoseconds) override {}
    // Hands over the bytes due by now and moves next_ past them, so none comes twice. With next_
    // at 1000 and now at 1120, the bytes of 1000, 1050 and 1100 are added and next_ becomes 1150.
    void receive(std::vector<uint8_t>& out, pc::Nanoseconds now) override {
        for (; next_ <= std::min(now, until_); next_ += BYTE_EVERY) out.push_back(0x00);
    }
    // Once next_ has passed until_ nothing more is due, and the largest time value stands for
    // never.
    pc::Nanoseconds next_arrival(pc::Nanoseconds) const override {
        return next_ <= until_ ? next_ : UINT64_MAX;
    }

  private:
    static constexpr pc::Nanoseconds BYTE_EVERY = 50;
    pc::Nanoseconds next_ = 0, until_ = 0;
};

// A flush drops what waits; a flood that outlasts it by far cannot keep it reading. (Every other
// wait of the card is bounded by its countdown already.)
TEST(MpuFlood, AFlushEndsWithinTwoTicksWhateverThePeerSends) {
    Flood flood;
    MidiMachine m(&flood);
    m.uart_mode();
    m.align_to_tick();
    const uint64_t start = m.ticks();
    // The flood must last far longer than the two ticks allowed, or the flush could end merely
    // because the bytes had stopped.
    flood.start(m.now(), m.now() + 1000 * pc::NS_PER_MS);
    mpu_flush_input();
    EXPECT_LE(m.ticks() - start, 2u);
    EXPECT_EQ(mpu_data_ready(), 1) << "the flood goes on";
}

struct ResetCase {
    const char* what;
    pc::MachineConfig config;
    bool from_uart;
    uint64_t ticks;
};

// A reset reports no result, so the state afterwards is what counts. Its cost depends on the card:
// nothing when it acknowledges, one wait of 19 ticks when it obeys in silence, and two, 38 in all,
// when it is busy or absent.
TEST(MpuReset, EndsInTheDefaultModeWithItsLineMaskedWhateverTheCardDoes) {
    const ResetCase cases[] = {
        {"acknowledged", {}, false, 0},
        // A reset in UART mode is obeyed without an acknowledge: its wait runs out.
        {"from UART mode", {}, true, 19},
        {"busy throughout", config_with([](auto& c) { c.mpu_busy_stuck = true; }), false, 2 * 19},
        {"no card", config_with([](auto& c) { c.mpu401 = false; }), false, 2 * 19},
    };
    for (const ResetCase& c : cases) {
        Wire wire;
        MidiMachine m(&wire, c.config);
        if (c.from_uart) {
            m.uart_mode();
            // These bytes give the reset something to clear; the check that no bytes are waiting
            // relies on them.
            wire.deliver(m.now(), {0xF0, 0x47, 0x00});
        }
        m.align_to_tick();
        const uint64_t start = m.ticks();
        mpu_reset();
        // The flush after a wait that ran out is one more look at an idle card, which the
        // virtual clock may take to the next tick.
        EXPECT_GE(m.ticks() - start, c.ticks) << c.what;
        EXPECT_LE(m.ticks() - start, c.ticks + 1) << c.what;
        EXPECT_EQ(m.t.machine.pic().mask(), BIOS_PIC_MASK | MPU_IRQ_MASK) << c.what;
        // Without a card the pointer is null and only the time and the interrupt mask can be
        // checked.
        if (pc::Mpu401* card = m.t.machine.mpu401()) {
            EXPECT_FALSE(card->uart_mode()) << c.what;
            EXPECT_EQ(card->bytes_waiting(), 0u) << c.what;
        }
    }
}

TEST(MpuDisabled, EveryOperationFailsAtOnceWithoutTouchingTheCard) {
    s612sim::S612Sim sim;
    MidiMachine m(&sim);
    mpu_enabled = 0;
    const uint8_t bytes[] = {0xF0, 0x47, 0x00, 0x41, 0x20, 0x41, 0xF7};
    struct Op {
        const char* what;
        std::function<int16_t()> run;
        int16_t result;
    };
    // A read fails with -1 because 0 is a valid byte. Reset and flush give no result of their own,
    // so the comma expression supplies a 7 that shows the call returned. The empty send gives 0
    // here, although it succeeds when the interface is on.
    const Op ops[] = {
        {"command", [] { return mpu_command(MPU_UART_MODE); }, 0},
        {"write", [] { return mpu_write_data(0xF0); }, 0},
        {"send", [&] { return mpu_send(bytes, sizeof bytes); }, 0},
        {"empty send", [&] { return mpu_send(bytes, 0); }, 0},
        {"expect", [] { return mpu_expect(WAVE_HEADER, 6, 57); }, 0},
        {"read", [] { return mpu_read_data(); }, -1},
        {"ready", [] { return mpu_data_ready(); }, 0},
        {"reset", [] { return mpu_reset(), int16_t{7}; }, 7},
        {"flush", [] { return mpu_flush_input(), int16_t{7}; }, 7},
        {"mask", [] { return mpu_mask_irq(); }, 0},
    };
    for (const Op& op : ops) {
        const pc::Nanoseconds start = m.now();
        EXPECT_EQ(op.run(), op.result) << op.what;
        EXPECT_LT(m.now() - start, pc::NS_PER_MS) << op.what;
    }
    // The mask must be exactly the one from before: even the reset, which otherwise masks the
    // card's line, leaves it alone.
    EXPECT_EQ(m.t.machine.pic().mask(), BIOS_PIC_MASK);
    EXPECT_FALSE(m.t.machine.mpu401()->uart_mode());
    EXPECT_TRUE(sim.received().empty());
}

}  // namespace
