#include "pc/mpu401.h"

#include <gtest/gtest.h>

#include <vector>

#include "pc/lib/cpu.h"
#include "pc/timer.h"
#include "s612sim/s612_sim.h"
#include "support/test_machine.h"

namespace {

using pc::MPU401_DATA;
using pc::MPU401_STATUS;

const std::vector<uint8_t> SETTINGS_REQUEST = {0xF0, 0x47, 0x00, 0x41, 0x20, 0x41, 0xF7};
constexpr size_t SETTINGS_REPLY_BYTES = 71;

// A PC with the simulated S612 on its MIDI cable.
struct CardMachine {
    explicit CardMachine(pc::MachineConfig config = {}) : t(std::move(config)) {
        t.machine.set_midi_link(&sim);
    }
    ~CardMachine() { t.machine.set_midi_link(nullptr); }

    pc::Mpu401& card() { return *t.machine.mpu401(); }
    pc::Nanoseconds now() { return t.machine.clock().now(); }
    uint8_t status() { return pc::port_in(MPU401_STATUS); }

    // Every byte the card holds now, read as a program would.
    std::vector<uint8_t> drain() {
        std::vector<uint8_t> bytes;
        while (!(t.machine.ports().in(MPU401_STATUS)&pc::MPU401_DSR))
            bytes.push_back(pc::port_in(MPU401_DATA));
        return bytes;
    }
    void command(uint8_t c) { pc::port_out(MPU401_STATUS, c); }
    void enter_uart() {
        command(pc::MPU401_UART_MODE);
        drain();
    }
    // Writes each byte once the card can take it.
    void send(const std::vector<uint8_t>& bytes) {
        for (uint8_t b : bytes) {
            while (status() & pc::MPU401_DRR) {
            }
            pc::port_out(MPU401_DATA, b);
        }
    }
    // Polls for `count` bytes as a program would.
    std::vector<uint8_t> receive(size_t count) {
        std::vector<uint8_t> bytes;
        while (bytes.size() < count) {
            if (!(status() & pc::MPU401_DSR)) bytes.push_back(pc::port_in(MPU401_DATA));
        }
        return bytes;
    }
    void run_for_ms(uint64_t ms) { t.run_for_ms(ms); }

    s612sim::S612Sim sim;
    test::TestMachine t;
};

TEST(Mpu401, StatusBitsFollowTheInputQueue) {
    CardMachine m;
    EXPECT_EQ(m.status(), 0xBF);  // ready, nothing waiting; unused bits high
    m.command(pc::MPU401_RESET);
    EXPECT_EQ(m.status(), 0x3F);  // the acknowledge waits
    EXPECT_EQ(pc::port_in(MPU401_DATA), pc::MPU401_ACK);
    EXPECT_EQ(m.status(), 0xBF);
}

// A reset in UART mode leaves it without an acknowledge, as the original card does; in UART mode
// the card hears nothing but the reset.
TEST(Mpu401, CommandsAndTheirAcknowledgesInEachMode) {
    struct Case {
        bool from_uart;
        uint8_t command;
        std::vector<uint8_t> answer;
        bool uart_after;
    };
    const Case cases[] = {
        {false, 0xFF, {0xFE}, false}, {false, 0x3F, {0xFE}, true}, {false, 0xAC, {0xFE}, false},
        {true, 0xFF, {}, false},      {true, 0x3F, {}, true},      {true, 0xAC, {}, true},
    };
    for (const Case& c : cases) {
        CardMachine m;
        if (c.from_uart) m.enter_uart();
        m.command(c.command);
        EXPECT_EQ(m.drain(), c.answer) << std::hex << int(c.command) << " from uart " << c.from_uart;
        EXPECT_EQ(m.card().uart_mode(), c.uart_after) << std::hex << int(c.command);
    }
}

TEST(Mpu401, TestSettingsForTheAcknowledge) {
    struct Case {
        pc::MachineConfig config;
        std::vector<uint8_t> answer;
    };
    pc::MachineConfig dropped;
    dropped.mpu_drop_ack = true;
    pc::MachineConfig clocks;
    clocks.mpu_f8_before_ack = 2;
    const Case cases[] = {{dropped, {}}, {clocks, {0xF8, 0xF8, 0xFE}}};
    for (const Case& c : cases) {
        CardMachine m(c.config);
        m.command(pc::MPU401_UART_MODE);
        EXPECT_EQ(m.drain(), c.answer);
        EXPECT_TRUE(m.card().uart_mode());  // the command is obeyed all the same
    }
}

TEST(Mpu401, UartModePassesBytesBothWaysAtWireSpeed) {
    CardMachine m;
    m.enter_uart();
    const pc::Nanoseconds start = m.now();
    m.send(SETTINGS_REQUEST);
    EXPECT_EQ(m.sim.received(), SETTINGS_REQUEST);
    const std::vector<uint8_t> reply = m.receive(SETTINGS_REPLY_BYTES);
    EXPECT_EQ(reply, m.sim.sent());
    EXPECT_EQ(std::vector<uint8_t>(reply.begin(), reply.begin() + 6),
              (std::vector<uint8_t>{0xF0, 0x47, 0x00, 0x44, 0x20, 0x41}));
    // Request and reply cross the wire back to back, and the polling sees the last byte arrive.
    const pc::Nanoseconds wire = (SETTINGS_REQUEST.size() + SETTINGS_REPLY_BYTES) * pc::MIDI_BYTE_TIME;
    EXPECT_GE(m.now() - start, wire);
    EXPECT_LT(m.now() - start, wire + 5 * pc::NS_PER_US);
}

// As from a UART: one byte on the wire, one waiting behind it. A byte written while DRR is set is lost.
TEST(Mpu401, BytesLeaveAtTheWireRateOf320MicrosecondsEach) {
    CardMachine m;
    m.enter_uart();
    auto& clock = static_cast<pc::VirtualClock&>(m.t.machine.clock());
    pc::PortBus& ports = m.t.machine.ports();
    auto busy = [&] { return (ports.in(MPU401_STATUS)&pc::MPU401_DRR) != 0; };
    const pc::Nanoseconds t0 = m.now();
    ports.out(MPU401_DATA, 0xF0);
    EXPECT_FALSE(busy());  // straight onto an idle wire
    ports.out(MPU401_DATA, 0x47);
    ports.out(MPU401_DATA, 0x99);  // lost
    clock.wait_until(t0 + pc::MIDI_BYTE_TIME - 1);
    EXPECT_TRUE(busy());
    clock.advance(1);
    EXPECT_FALSE(busy());
    // A late write loses no wire time: it waits only for the byte before it.
    clock.advance(100 * pc::NS_PER_US);
    ports.out(MPU401_DATA, 0x00);
    clock.wait_until(t0 + 2 * pc::MIDI_BYTE_TIME - 1);
    EXPECT_TRUE(busy());
    clock.advance(1);
    EXPECT_FALSE(busy());
    EXPECT_EQ(m.sim.received(), (std::vector<uint8_t>{0xF0, 0x47, 0x00}));

    // A program writing as fast as the card takes bytes sleeps in its polls, a few reads a byte.
    m.run_for_ms(1);
    const pc::Nanoseconds start = m.now();
    int reads = 0;
    for (int i = 0; i < 100; ++i) {
        while (++reads, m.status() & pc::MPU401_DRR) {
        }
        pc::port_out(MPU401_DATA, 0x00);
    }
    EXPECT_LE(reads, 5 * 100);
    const pc::Nanoseconds took = m.now() - start;
    // The first went straight out; each later one was taken as the one before it went on the wire.
    EXPECT_GE(took, 98 * pc::MIDI_BYTE_TIME);
    EXPECT_LT(took, 98 * pc::MIDI_BYTE_TIME + 100 * pc::NS_PER_US);
}

TEST(Mpu401, WithoutPacingTheCardIsNeverBusy) {
    pc::MachineConfig config;
    config.midi_pacing = false;
    CardMachine m(config);
    m.enter_uart();
    for (uint8_t b : SETTINGS_REQUEST) {
        EXPECT_FALSE(m.status() & pc::MPU401_DRR);
        pc::port_out(MPU401_DATA, b);
    }
    EXPECT_EQ(m.sim.received(), SETTINGS_REQUEST);
}

TEST(Mpu401, NoCardFloats) {
    pc::MachineConfig config;
    config.mpu401 = false;
    test::TestMachine t(config);
    EXPECT_EQ(t.machine.mpu401(), nullptr);
    pc::port_out(MPU401_STATUS, pc::MPU401_RESET);
    EXPECT_EQ(pc::port_in(MPU401_STATUS), 0xFF);
    EXPECT_EQ(pc::port_in(MPU401_DATA), 0xFF);
}

// Stuck busy, the card takes nothing; a program polling it idles from tick to tick, never spins.
TEST(Mpu401, ABusyStuckCardTakesNothingAndPollingItSleeps) {
    pc::MachineConfig config;
    config.mpu_busy_stuck = true;
    CardMachine m(config);
    m.command(pc::MPU401_RESET);
    pc::port_out(MPU401_DATA, 0xF0);
    EXPECT_EQ(m.status(), 0xFF);
    EXPECT_EQ(m.drain(), std::vector<uint8_t>{});
    EXPECT_TRUE(m.sim.received().empty());
    int reads = 0;
    while (m.t.machine.timer().ticks_since_power_on() < 19) {
        EXPECT_TRUE(m.status() & pc::MPU401_DRR);
        ++reads;
    }
    EXPECT_LT(reads, 3 * 19);
}

TEST(Mpu401, AfterAResetNoMidiInputPasses) {
    CardMachine m;
    m.enter_uart();
    m.send(SETTINGS_REQUEST);
    m.receive(1);  // the reply has begun
    m.command(pc::MPU401_RESET);
    m.run_for_ms(100);  // the rest of the reply arrives and is not kept
    EXPECT_EQ(m.sim.sent().size(), SETTINGS_REPLY_BYTES);
    EXPECT_EQ(m.card().bytes_waiting(), 0u);
    EXPECT_EQ(m.status(), 0xBF);
    m.enter_uart();  // nor is any of it there once the card passes bytes again
    EXPECT_EQ(m.card().bytes_waiting(), 0u);
}

}  // namespace

namespace {

// A wire that hands the card what a test gives it, all at once.
class Flood final : public pc::MidiLink {
  public:
    std::vector<uint8_t> bytes;
    void send(uint8_t, pc::Nanoseconds) override {}
    void receive(std::vector<uint8_t>& out, pc::Nanoseconds) override {
        out.insert(out.end(), bytes.begin(), bytes.end());
        bytes.clear();
    }
    pc::Nanoseconds next_arrival(pc::Nanoseconds now) const override {
        return bytes.empty() ? UINT64_MAX : now;
    }
};

}  // namespace

// More than the card holds: it keeps 65535 bytes in order and marks the loss in the last place
// with an undefined status byte, which breaks the message the lost bytes belonged to.
TEST(Mpu401, InputBeyondTheQueueIsDroppedAndItsLossMarked) {
    Flood flood;
    test::TestMachine t;
    t.machine.set_midi_link(&flood);
    pc::port_out(MPU401_STATUS, pc::MPU401_UART_MODE);
    while (!(pc::port_in(MPU401_STATUS) & pc::MPU401_DSR)) pc::port_in(MPU401_DATA);
    for (int i = 0; i < 70000; ++i) flood.bytes.push_back(static_cast<uint8_t>(i % 128));
    t.run_for_ms(10);
    EXPECT_EQ(t.machine.mpu401()->bytes_waiting(), 65536u);
    std::vector<uint8_t> got;
    while (!(pc::port_in(MPU401_STATUS) & pc::MPU401_DSR)) got.push_back(pc::port_in(MPU401_DATA));
    ASSERT_EQ(got.size(), 65536u);
    for (size_t i = 0; i < 65535; ++i) ASSERT_EQ(got[i], i % 128) << i;
    EXPECT_EQ(got.back(), 0xF4);
    // Room again: what comes next is taken.
    flood.bytes = {0x10, 0x20};
    t.run_for_ms(10);
    EXPECT_EQ(t.machine.mpu401()->bytes_waiting(), 2u);
    t.machine.set_midi_link(nullptr);
}
