#include <gtest/gtest.h>

#include <vector>

#include "pc/bios_keyboard.h"
#include "pc/lib/bios.h"
#include "pc/lib/cpu.h"
#include "pc/lib/dos.h"
#include "pc/lib/program.h"
#include "pc/timer.h"
#include "support/test_machine.h"

namespace {

int hook_calls = 0;
void count_hook(pc::Registers&) {
    ++hook_calls;
}

TEST(Timer, TicksAtTheBiosRateAndCallsTheUserHook) {
    test::TestMachine t;
    hook_calls = 0;
    pc::dos_set_vector(pc::USER_TIMER_VECTOR, pc::Vector::to(count_hook));
    t.run_for_ms(1000);
    // 1193182 / 65536 = 18.2065 ticks a second.
    EXPECT_EQ(t.machine.bios_data().dword(pc::bda::TIMER_TICKS), 18u);
    EXPECT_EQ(hook_calls, 18);
}

// Past 4.3 hours the tick times need more than 64 bits: a whole day keeps the rate, and the BIOS
// count wraps at midnight.
TEST(Timer, KeepsItsRateForAWholeDay) {
    test::TestMachine t;
    hook_calls = 0;
    pc::dos_set_vector(pc::USER_TIMER_VECTOR, pc::Vector::to(count_hook));
    t.run_for_ms(24 * 3600 * 1000);
    // 86400 s x 1193182 / 65536 = 1573042.4 ticks.
    EXPECT_EQ(t.machine.timer().ticks_since_power_on(), 1573042u);
    EXPECT_EQ(hook_calls, 1573042);
    // The BIOS count went past midnight, where it wraps after 1800B0h = 1573040 ticks.
    EXPECT_EQ(t.machine.bios_data().dword(pc::bda::TIMER_TICKS), 2u);
}

TEST(Timer, NoTickIsDeliveredWhileInterruptsAreOffAndLateOnesCatchUp) {
    test::TestMachine t;
    hook_calls = 0;
    pc::dos_set_vector(pc::USER_TIMER_VECTOR, pc::Vector::to(count_hook));
    pc::cpu_disable_interrupts();
    t.run_for_ms(200);
    EXPECT_EQ(hook_calls, 0);
    pc::cpu_enable_interrupts();
    EXPECT_EQ(hook_calls, 3);
}

TEST(Keyboard, TestLeavesTheKeyAndWaitTakesIt) {
    test::TestMachine t;
    t.input.at_ms(100, [](pc::Machine& m) { m.keyboard().press(0x1C0D); });
    uint16_t code = 0;
    EXPECT_FALSE(pc::bios_key_ready(&code));
    EXPECT_EQ(pc::bios_key_wait(), 0x1C0D);
    EXPECT_GE(t.now_ms(), 100u);
    EXPECT_FALSE(pc::bios_key_ready(&code));
}

// The wait turns interrupts on so keys come, and gives the caller's flag back, also when a closed
// window ends the wait from inside.
TEST(Keyboard, TheWaitGivesBackTheCallersInterruptFlagHoweverItEnds) {
    for (const bool closed : {false, true}) {
        test::TestMachine t;
        t.input.at_ms(100, [closed](pc::Machine& m) {
            if (closed)
                m.request_close();
            else
                m.keyboard().press(0x1C0D);
        });
        pc::cpu_disable_interrupts();
        if (closed)
            EXPECT_THROW(pc::bios_key_wait(), pc::CloseRequest);
        else
            EXPECT_EQ(pc::bios_key_wait(), 0x1C0D);
        EXPECT_FALSE(t.machine.interrupts_enabled()) << (closed ? "closed" : "a key");
    }
}

TEST(Keyboard, CtrlBreakCallsVector1BhAndLeavesAZeroKey) {
    test::TestMachine t;
    hook_calls = 0;
    pc::dos_set_vector(pc::CTRL_BREAK_VECTOR, pc::Vector::to(count_hook));
    t.machine.keyboard().ctrl_break();
    EXPECT_EQ(hook_calls, 1);
    EXPECT_EQ(pc::bios_key_wait(), 0);
}

TEST(Keyboard, AFullBufferDropsTheSixteenthKey) {
    test::TestMachine t;
    for (uint16_t k = 1; k <= 16; ++k) t.machine.keyboard().press(k);
    for (uint16_t k = 1; k <= 15; ++k) EXPECT_EQ(pc::bios_key_wait(), k);
    uint16_t code = 0;
    EXPECT_FALSE(pc::bios_key_ready(&code));
}

// Scripted input comes at the window's pace: a pump one period after the last, never sooner, and
// an idle machine takes what is due as it comes.
TEST(TimedInput, IsPumpedOnePeriodAfterTheLastPumpAtTheSoonest) {
    test::TestMachine t;
    std::vector<uint64_t> taken;
    for (const uint64_t ms : {100, 101, 103, 200, 204})
        t.input.at_ms(ms, [&taken](pc::Machine& m) { taken.push_back(m.clock().now() / pc::NS_PER_MS); });
    t.run_for_ms(300);
    EXPECT_EQ(taken, (std::vector<uint64_t>{100, 105, 105, 200, 205}));
}

TEST(Ports, UnknownPortsFloatAndThePicMaskReadsBack) {
    test::TestMachine t;
    EXPECT_EQ(pc::port_in(0x2F0), 0xFF);
    pc::port_out(0x21, 0x5A);
    EXPECT_EQ(pc::port_in(0x21), 0x5A);
}

}  // namespace
