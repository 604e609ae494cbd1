/*
 * Exercises the program's mouse handling on a simulated machine: the event handler that records
 * position, buttons and double-clicks in the global mouse_state, the requests to the mouse driver,
 * and the check for a driver. Host input is queued first at simulated times, then the handler is
 * installed and the machine runs, so that the queued events reach it. The tests read the outcome
 * through mouse_snapshot or straight from mouse_state.
 */
#include <gtest/gtest.h>

#include "frame/program_state.h"
#include "pc/lib/dos.h"
#include "pc/mouse_driver.h"
#include "pc/timer.h"
#include "program/config_with.h"
#include "screen/input.h"
#include "support/test_machine.h"

namespace {

using pc::MouseButton;

void install_handler() {
    // Set before the call, because mouse_install_handler does nothing while this flag is 0.
    program_state.mouse_available = 1;
    mouse_install_handler(MOUSE_EVENT_MASK);
}

// Halfway through tick n, so the tick count the handler reads is exact.
pc::Nanoseconds mid_tick(uint64_t n) {
    return pc::Timer::tick_time(n) + pc::Timer::tick_time(1) / 2;
}

// The release follows the press by 1 ms, well inside the half tick that is left, so both fall in
// the same tick. Without a release the button stays down to the end of the test.
void click_at_tick(test::TestMachine& t, uint64_t tick, MouseButton button, bool release) {
    t.input.at(mid_tick(tick), [button](pc::Machine& m) { m.mouse().host_button(button, true); });
    if (release)
        t.input.at(mid_tick(tick) + pc::NS_PER_MS,
                   [button](pc::Machine& m) { m.mouse().host_button(button, false); });
}

struct DoubleClickCase {
    uint32_t start_count;  // the BIOS tick count at power-on
    uint64_t first_tick;
    MouseButton first;
    uint64_t second_tick;
    MouseButton second;
    uint16_t double_click;
};

TEST(MouseHandler, APressWithinFourTicksOfTheLastOneIsADoubleClick) {
    // The handler compares the tick counts of the two presses. From 1000, ticks 1 and 5 read 1001
    // and 1005: a difference of 4 still counts, while tick 6 makes it 5 and does not.
    const DoubleClickCase cases[] = {
        {1000, 1, MouseButton::Left, 5, MouseButton::Left, 1},
        {1000, 1, MouseButton::Left, 6, MouseButton::Left, 0},
        {1000, 1, MouseButton::Left, 3, MouseButton::Right, 1},  // either button counts
        // Across the low word's wrap the difference is taken modulo 65536.
        {0xFFFE, 1, MouseButton::Left, 5, MouseButton::Left, 1},  // 0xFFFF to 0x0003
        {0xFFFE, 0, MouseButton::Left, 5, MouseButton::Left, 0},  // 0xFFFE to 0x0003
    };
    for (const DoubleClickCase& c : cases) {
        test::TestMachine t;
        // This global outlives the machine, so a press left from the case before could turn this
        // case's first press into a double-click.
        mouse_state = {};
        t.machine.bios_data().set_dword(pc::bda::TIMER_TICKS, c.start_count);
        click_at_tick(t, c.first_tick, c.first, true);
        // Runs half a tick after the first press and before the second, so it sees the first press
        // alone.
        t.input.at(pc::Timer::tick_time(c.first_tick + 1), [](pc::Machine&) {
            EXPECT_EQ(mouse_state.double_click, 0) << "a first press is no double click";
        });
        click_at_tick(t, c.second_tick, c.second, false);
        install_handler();
        // The latest press, in the middle of tick 6, comes at about 357 ms.
        t.run_for_ms(400);
        EXPECT_TRUE(t.input.done());
        EXPECT_EQ(mouse_state.double_click, c.double_click) << c.start_count << " " << c.second_tick;
        MouseSnapshot s;
        mouse_snapshot(&s);
        // Only the second button is still down; its enum value is its bit number, so Left gives 1.
        EXPECT_EQ(s.buttons, 1u << static_cast<unsigned>(c.second));
        EXPECT_EQ(s.double_click, c.double_click);
    }
}

TEST(MouseHandler, KeepsTheLatestPositionAndClearsOnlyWhenAsked) {
    test::TestMachine t;
    t.input.at_ms(10, [](pc::Machine& m) { m.mouse().host_move(300, 120); });
    click_at_tick(t, 20, MouseButton::Left, true);
    click_at_tick(t, 21, MouseButton::Left, false);
    install_handler();
    t.run_for_ms(2000);
    MouseSnapshot s;
    mouse_snapshot(&s);
    EXPECT_EQ(s.x, 300);
    EXPECT_EQ(s.y, 120);
    EXPECT_EQ(s.double_click, 1);
    EXPECT_EQ(s.buttons, 1);
    mouse_snapshot(&s);
    EXPECT_EQ(s.double_click, 1) << "a snapshot clears nothing";
    // Drops the double-click flag only; the position must survive, unlike with mouse_clear below.
    mouse_clear_double_click();
    mouse_snapshot(&s);
    EXPECT_EQ(s.double_click, 0);
    EXPECT_EQ(s.x, 300);
    mouse_clear();
    mouse_snapshot(&s);
    EXPECT_EQ(s.x + s.y + s.double_click + s.buttons, 0);
}

TEST(MouseDriverRequests, DoNothingWhileNoMouseIsAvailable) {
    test::TestMachine t;
    t.input.at_ms(10, [](pc::Machine& m) { m.mouse().host_move(300, 120); });
    click_at_tick(t, 2, MouseButton::Left, false);
    program_state.mouse_available = 0;
    mouse_install_handler(MOUSE_EVENT_MASK);
    mouse_show();
    mouse_set_range(100, 200, 100, 150);
    mouse_set_position(4, 4);
    EXPECT_EQ(t.machine.mouse().handler(), pc::MouseHandler{});
    // A driver's show counter starts at -1 and showing the pointer raises it, so -1 means
    // mouse_show never reached the driver.
    EXPECT_EQ(t.machine.mouse().show_count(), -1);
    t.run_for_ms(500);
    // A range of 100 to 200 would have held x at 200 or less.
    EXPECT_EQ(t.machine.mouse().x(), 300) << "the driver's range was never set";
    // Starts at ones, so the zeros checked below must have been written by mouse_snapshot.
    MouseSnapshot s{1, 1, 1, 1};
    mouse_snapshot(&s);
    EXPECT_EQ(s.x + s.y + s.double_click + s.buttons, 0);
}

TEST(MouseDriverRequests, RestoreGivesBackTheHandlerAndMaskThatWereThere) {
    test::TestMachine t;
    // Not the empty handler, so giving it back can be told apart from just removing the program's
    // own.
    const pc::MouseHandler before{[](pc::Registers&) {}, 0x7F};
    t.machine.mouse().swap_handler(before);
    install_handler();
    EXPECT_EQ(t.machine.mouse().handler(), (pc::MouseHandler{mouse_event_handler, MOUSE_EVENT_MASK}));
    mouse_restore_handler();
    EXPECT_EQ(t.machine.mouse().handler(), before);
}

void driver_code(pc::Registers&) {}
// The two tables differ only in their first byte, and the cases below expect opposite answers for
// them.
constexpr uint8_t IRET_TABLE[] = {0xCF, 0x00};
constexpr uint8_t CODE_TABLE[] = {0xEA, 0x00};

TEST(MousePresent, JudgedFromTheVectorAlone) {
    struct Case {
        pc::Vector vector;
        uint8_t present;
    };
    const Case cases[] = {
        {pc::Vector{}, 0},
        {pc::Vector::iret(), 0},
        {pc::Vector::data(IRET_TABLE), 0},
        {pc::Vector::data(CODE_TABLE), 1},
        {pc::Vector::to(driver_code), 1},
    };
    for (const Case& c : cases) {
        test::TestMachine t;
        pc::dos_set_vector(0x33, c.vector);
        EXPECT_EQ(mouse_present(), c.present);
    }
    // Both machines exist at the second check, and mouse_present answers for the newer one.
    test::TestMachine with_driver;
    EXPECT_EQ(mouse_present(), 1);
    test::TestMachine without_driver{config_with([](auto& c) { c.mouse = false; })};
    EXPECT_EQ(mouse_present(), 0);
}

}  // namespace
