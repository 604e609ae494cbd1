/*
 * Checks the interrupt handlers that the program installs, partly by raising interrupts with
 * chosen registers and partly through DOS calls that run into injected drive faults. The critical
 * error handler turns an error into an answer in AL and a recorded code, or prints a line and
 * aborts. The timer and break tests install the hooks first and then watch the countdown, the
 * registers and the vectors. One test goes through start_up and main_loop to show that an abort
 * gives the hooks back on its way out.
 */
#include <gtest/gtest.h>

#include <string>

#include "files/drive_switch.h"
#include "frame/command_handlers.h"
#include "frame/interrupt_hooks.h"
#include "frame/main_loop.h"
#include "frame/program_state.h"
#include "frame/start_up.h"
#include "pc/bios_keyboard.h"
#include "pc/dos.h"
#include "pc/lib/dos.h"
#include "pc/mouse_driver.h"
#include "program/config_with.h"
#include "screen/input.h"
#include "support/temp_folder.h"
#include "support/test_machine.h"

namespace {

// C: and D: both on one temporary folder.
struct TempDrives {
    pc::MachineConfig config() const {
        return config_with([this](auto& c) { c.drives = {{'C', folder.str()}, {'D', folder.str()}}; });
    }
    test::TempFolder folder;
};

constexpr uint16_t DISK_DATA_READ = 0x3E03;  // AH: all answers, data area; AL: drive D

// The values in BX, SI and BP are markers: they add up to 0x6666, so a caller can see from one sum
// whether the handler kept them.
pc::Registers critical_error(uint16_t ax, uint16_t di) {
    pc::Registers regs;
    regs.ax = ax;
    regs.bx = 0x1111;
    regs.di = di;
    regs.si = 0x2222;
    regs.bp = 0x3333;
    pc::current_machine().raise_interrupt(0x24, regs);
    return regs;
}

TEST(CriticalErrorHandler, AnswerTableAndRecordedCode) {
    test::TestMachine t;
    critical_error_install();
    for (uint16_t code = 0; code <= 12; ++code) {
        critical_error_code = 0;
        const pc::Registers regs = critical_error(DISK_DATA_READ, code);
        // An unknown unit goes straight back to the program; every other disk error is ignored.
        EXPECT_EQ(regs.al(), code == 1 ? pc::CRITICAL_RETURN_TO_PROGRAM : pc::CRITICAL_IGNORE) << code;
        // The recorded code is one higher than the DOS code, which leaves 0 free to mean that no
        // error happened, even for DOS code 0.
        EXPECT_EQ(critical_error_code, code + 1);
        EXPECT_EQ(regs.ah(), DISK_DATA_READ >> 8);
        EXPECT_EQ(regs.bx + regs.si + regs.bp, 0x6666);
    }
    // Only the low byte of DI is the code.
    EXPECT_EQ(critical_error(DISK_DATA_READ, 0xAB02).al(), pc::CRITICAL_IGNORE);
    // 0xAB02 is taken as code 2 and recorded as 3.
    EXPECT_EQ(critical_error_code, 3);
}

TEST(CriticalErrorHandler, DiskErrorsThroughDosNeverPromptAndLeaveTheirCode) {
    TempDrives drives;
    test::TestMachine t{drives.config()};
    critical_error_install();
    t.machine.dos().inject_fault('C', pc::DosFault::WriteProtected);
    critical_error_code = 0;
    static_cast<void>(pc::dos_create("C:\\PIANO.612", 0));  // only the code it leaves matters here
    // Write protection is DOS code 0 and is recorded as 1; the not-ready error below is code 2 and
    // is recorded as 3.
    EXPECT_EQ(critical_error_code, 1);
    t.machine.dos().inject_fault('C', pc::DosFault::NotReady);
    const uint8_t drive = pc::dos_get_drive();
    EXPECT_EQ(drive_switch(drive + 1), 0);
    EXPECT_EQ(critical_error_code, 3);
    // A failed switch must leave the drive that was current before it.
    EXPECT_EQ(pc::dos_get_drive(), drive);
}

struct HardErrorCase {
    uint16_t ax, di;
    const char* line;
};

TEST(CriticalErrorHandler, HardErrorsPrintTheWordsInLowerCaseHexAndAbort) {
    // Code 0x0C is within the table, and the first case is fatal because the top bit of AH marks
    // an error that is not from a disk. The numbers are printed without leading zeros, and DI
    // shows its low byte alone, so 0xFF1F prints as 1fh.
    const HardErrorCase cases[] = {
        {0xBC03, 0x000C, "\nHard error - AX=bc03h    DI=ch!"},  // a device error, not a disk
        {0x3E03, 0x000D, "\nHard error - AX=3e03h    DI=dh!"},  // a code beyond the table
        {0x8000, 0xFF1F, "\nHard error - AX=8000h    DI=1fh!"},
    };
    for (const HardErrorCase& c : cases) {
        test::TestMachine t{config_with([](auto& config) { config.echo_stdout = true; })};
        critical_error_install();
        EXPECT_EQ(critical_error(c.ax, c.di).al(), pc::CRITICAL_ABORT);
        EXPECT_EQ(t.machine.dos().console().since_mode_set(), c.line);
        EXPECT_EQ(critical_error_code, static_cast<uint8_t>((c.di & 0xFF) + 1));
    }
}

int16_t read_the_broken_drive(const MouseSnapshot*, KeyCode) {
    pc::DosFindData found;
    pc::dos_find_first("D:\\*.*", 0, &found);
    // If the fault did not abort the program, this answer would end the loop, and the test would
    // fail at EXPECT_THROW and not hang.
    return QUIT;
}

TEST(CriticalErrorHandler, AHardErrorEndsTheRunWithTheHooksAndTheMouseHandlerGivenBack) {
    TempDrives drives;
    test::TestMachine t{drives.config()};
    // The vectors are read before start_up replaces them.
    const pc::Vector ctrl_break = t.machine.vectors().get(0x1B), timer = t.machine.vectors().get(0x1C),
                     ctrl_c = t.machine.vectors().get(0x23);
    t.machine.dos().inject_fault('D', pc::DosFault::HardError);
    // The key is scheduled ahead because start_up waits in the title until it is pressed.
    t.input.at_ms(500, [](pc::Machine& m) { m.keyboard().press(KEY_ENTER); });
    char name[] = "KORVANTA";
    char* argv[] = {name, nullptr};
    ASSERT_EQ(start_up(1, argv), 1);
    // This shows that a mouse handler was installed, without which the last check would pass for
    // nothing.
    EXPECT_NE(t.machine.mouse().handler(), pc::MouseHandler{});
    const CommandHandler handlers[] = {read_the_broken_drive, nullptr};
    EXPECT_THROW(main_loop(handlers), pc::ProgramExit);
    EXPECT_EQ(t.machine.vectors().get(0x1B), ctrl_break);
    EXPECT_EQ(t.machine.vectors().get(0x1C), timer);
    EXPECT_EQ(t.machine.vectors().get(0x23), ctrl_c);
    EXPECT_EQ(t.machine.mouse().handler(), pc::MouseHandler{});
}

TEST(TimerTick, CountsDownToZeroAndStops) {
    test::TestMachine t;
    hooks_install();
    program_state.timer_countdown = 19;
    t.run_for_ms(1000);
    // One second brings 18 ticks and 19 - 18 = 1. After 1100 ms there have been 20, one more than
    // needed, and the count must stay at 0 and not wrap.
    EXPECT_EQ(program_state.timer_countdown, 1);  // 18.2 ticks a second
    t.run_for_ms(100);
    EXPECT_EQ(program_state.timer_countdown, 0);
    t.run_for_ms(1000);
    EXPECT_EQ(program_state.timer_countdown, 0);
}

TEST(BreakHandler, CtrlBreakAndCtrlCDoNothingAndLeaveEveryRegister) {
    test::TestMachine t;
    const pc::Vector ctrl_break = t.machine.vectors().get(0x1B);
    hooks_install();
    for (uint8_t vector : {0x1B, 0x23, 0x1C}) {
        pc::Registers regs{.ax = 1, .bx = 2, .cx = 3, .dx = 4, .si = 5, .di = 6, .bp = 7, .ds = 8, .es = 9};
        t.machine.raise_interrupt(vector, regs);
        // The registers hold 1 to 9, which add up to 45.
        EXPECT_EQ(regs.ax + regs.bx + regs.cx + regs.dx + regs.si + regs.di + regs.bp + regs.ds + regs.es,
                  45);
    }
    t.machine.keyboard().ctrl_break();
    EXPECT_EQ(key_read(0), 0);
    hooks_remove();
    EXPECT_EQ(t.machine.vectors().get(0x1B), ctrl_break);
}

}  // namespace
