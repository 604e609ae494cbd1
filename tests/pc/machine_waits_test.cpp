// How the machine waits: a program's poll loop sleeps instead of spinning, the real clock runs
// ahead by a slice at most, and a cable that cannot take a byte keeps the MIDI card busy.
#include <gtest/gtest.h>

#include <vector>

#include "pc/lib/bios.h"
#include "pc/lib/cpu.h"
#include "pc/lib/memory.h"
#include "pc/lib/sound.h"
#include "pc/mpu401.h"
#include "support/test_machine.h"

namespace {

constexpr uint16_t UNUSED_PORT = 0x2F0;

struct PollLoop {
    const char* name;
    void (*body)();
    bool idles;  // the loop only looks, so the machine sleeps until the next event
};

// A mouse snapshot: the flags saved, interrupts off for the copy, the flags put back.
void snapshot_flags() {
    const uint16_t flags = pc::cpu_save_flags();
    pc::cpu_disable_interrupts();
    pc::cpu_restore_flags(flags);
}
void read_a_port() {
    pc::port_in(UNUSED_PORT);
}
void test_for_a_key() {
    uint16_t code = 0;
    pc::bios_key_ready(&code);
}
void read_the_card_status() {
    pc::port_in(pc::MPU401_STATUS);
}
// The low word of the tick count at 0040:006C, as a program times its own waits.
void read_the_tick_word() {
    const uint8_t* bda = pc::bios_data();
    static_cast<void>(bda[0x6C] | bda[0x6D] << 8);
}
// A main loop: the key buffer, a mouse snapshot and the tick word each pass.
void main_loop_pass() {
    test_for_a_key();
    snapshot_flags();
    read_the_tick_word();
}
// The program's main loop as it stands: the host's requests (a dropped file, F12) looked at too.
void main_loop_with_requests() {
    main_loop_pass();
    char path[64];
    pc::sound_dropped_file(path, sizeof path);
    pc::sound_listen_requested();
}
// A wait on the card that also watches the clock.
void card_and_clock() {
    read_the_card_status();
    read_the_tick_word();
}
// Work between the looks: a drawing loop is not a wait.
void draw_between() {
    snapshot_flags();
    pc::vram_write(pc::EGA_SEGMENT, 0, 0xFF);
}

class PollLoops : public ::testing::TestWithParam<PollLoop> {};

// A wait for what an interrupt brings, 50 ms away: polled, it costs a handful of looks.
TEST_P(PollLoops, ALoopThatOnlyLooksSleepsUntilTheNextEvent) {
    const PollLoop loop = GetParam();
    test::TestMachine t;
    bool arrived = false;
    t.input.at_ms(50, [&](pc::Machine&) { arrived = true; });
    const uint64_t idles_before = t.machine.idle_count();
    uint64_t looks = 0;
    while (!arrived && looks < 10'000'000) {
        loop.body();
        ++looks;
    }
    EXPECT_TRUE(arrived);
    if (loop.idles) {
        EXPECT_GT(t.machine.idle_count(), idles_before);
        EXPECT_LT(looks, 1000u) << "a spinning wait";
    } else {
        EXPECT_EQ(t.machine.idle_count(), idles_before) << "work slept through";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Machine, PollLoops,
    ::testing::Values(PollLoop{"flags", snapshot_flags, true}, PollLoop{"port", read_a_port, true},
                      PollLoop{"key", test_for_a_key, true}, PollLoop{"status", read_the_card_status, true},
                      PollLoop{"dataarea", read_the_tick_word, true},
                      PollLoop{"mainloop", main_loop_pass, true},
                      PollLoop{"requests", main_loop_with_requests, true},
                      PollLoop{"cardandclock", card_and_clock, true},
                      PollLoop{"drawing", draw_between, false}),
    [](const ::testing::TestParamInfo<PollLoop>& p) { return std::string(p.param.name); });

TEST(RealClock, RunsAheadOfTheHostBySliceAtMost) {
    pc::RealClock clock;
    const pc::Nanoseconds start = clock.now();
    const pc::Nanoseconds near = start + pc::RealClock::SLICE / 2;
    ASSERT_TRUE(clock.run_ahead_to(near));
    EXPECT_GE(clock.now(), near) << "run ahead without a wait";
    EXPECT_FALSE(clock.run_ahead_to(clock.now() + 2 * pc::RealClock::SLICE));
    clock.wait_until(near);
    EXPECT_EQ(clock.real_time_to(near), 0u) << "a wait catches the host up";
}

// The far end of a cable that takes bytes only when told.
class GateLink final : public pc::MidiLink {
  public:
    void send(uint8_t byte, pc::Nanoseconds) override { sent.push_back(byte); }
    void receive(std::vector<uint8_t>&, pc::Nanoseconds) override {}
    pc::Nanoseconds next_arrival(pc::Nanoseconds) const override { return UINT64_MAX; }
    bool ready() const override { return open; }

    bool open = true;
    std::vector<uint8_t> sent;
};

TEST(Mpu401, TheCardIsBusyWhileTheCableCannotTakeAByte) {
    GateLink link;
    test::TestMachine t;
    t.machine.set_midi_link(&link);
    pc::port_out(pc::MPU401_STATUS, pc::MPU401_UART_MODE);
    pc::port_in(pc::MPU401_DATA);  // the acknowledge
    link.open = false;
    EXPECT_TRUE(pc::port_in(pc::MPU401_STATUS) & pc::MPU401_DRR);
    pc::port_out(pc::MPU401_DATA, 0xF0);  // written while busy: lost, as on the card
    EXPECT_TRUE(link.sent.empty());
    link.open = true;
    t.run_for_ms(1);
    EXPECT_FALSE(pc::port_in(pc::MPU401_STATUS) & pc::MPU401_DRR);
    pc::port_out(pc::MPU401_DATA, 0xF0);
    EXPECT_EQ(link.sent, std::vector<uint8_t>{0xF0});
    t.machine.set_midi_link(nullptr);
}

}  // namespace
