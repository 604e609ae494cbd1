/*
 * Checks the input calls that wait, on simulated time: wait_key_or_click, which ends on a key or a
 * finished click, and key_read, which polls or waits. Each wait case queues its steps, installs
 * the handler and runs to 50 ms, so earlier steps are past when the wait begins. Time goes on
 * inside the call, and the time at its return shows which event ended it.
 */
#include <gtest/gtest.h>

#include <vector>

#include "frame/program_state.h"
#include "pc/bios_keyboard.h"
#include "pc/mouse_driver.h"
#include "screen/input.h"
#include "support/test_machine.h"

namespace {

using pc::MouseButton;

enum class Act { Key, Press, Release, Move };

struct Step {
    uint64_t ms;
    Act act;
};

struct WaitCase {
    const char* name;
    uint8_t mouse;
    std::vector<Step> steps;  // the wait starts at 50 ms
    uint64_t returns_at_ms;
    bool key_left = false;  // a key still in the buffer afterwards
};

void schedule(test::TestMachine& t, const Step& s) {
    t.input.at_ms(s.ms, [act = s.act](pc::Machine& m) {
        switch (act) {
            case Act::Key:
                m.keyboard().press(0x1E61);
                break;
            case Act::Press:
                m.mouse().host_button(MouseButton::Left, true);
                break;
            case Act::Release:
                m.mouse().host_button(MouseButton::Left, false);
                break;
            case Act::Move:
                // Moves relative to the present x, so that the position changes and the handler
                // gets an event while the button is held.
                m.mouse().host_move(m.mouse().x() + 1, 10);
                break;
        }
    });
}

TEST(WaitKeyOrClick, ReturnsOnANewKeyOrAClickOnceTheButtonIsUp) {
    // With a press at 10 ms, the move at 200 ms is the first event in the wait that reports the
    // button down, so the release at 300 ms completes a click. Without the move, the first event
    // is the release itself, and the wait goes on to the key at 400 ms.
    const WaitCase cases[] = {
        {"a key typed before the wait is thrown away", 1, {{10, Act::Key}, {100, Act::Key}}, 100},
        {"a click returns at its release", 1, {{100, Act::Press}, {200, Act::Release}}, 200},
        // The press is seen first and ends the wait's loop: its key stays for the next reader.
        {"a key with a button down waits for the release",
         1,
         {{100, Act::Key}, {100, Act::Press}, {300, Act::Release}},
         300,
         true},
        {"a button held before the wait counts from its next event",
         1,
         {{10, Act::Press}, {200, Act::Move}, {300, Act::Release}},
         300},
        {"a held button whose next event is its release does not count",
         1,
         {{10, Act::Press}, {200, Act::Release}, {400, Act::Key}},
         400},
        {"without a mouse only a key ends the wait",
         0,
         {{100, Act::Press}, {200, Act::Release}, {300, Act::Key}},
         300},
    };
    for (const WaitCase& c : cases) {
        test::TestMachine t;
        mouse_state = {};
        for (const Step& s : c.steps) schedule(t, s);
        program_state.mouse_available = c.mouse;
        mouse_install_handler(MOUSE_EVENT_MASK);
        t.run_for_ms(50);
        wait_key_or_click();
        // The return may lag its event by less than 20 ms but may not come early: returning at a
        // press at 100 ms fails a case that expects the release at 200 ms.
        EXPECT_GE(t.now_ms(), c.returns_at_ms) << c.name;
        EXPECT_LT(t.now_ms(), c.returns_at_ms + 20) << c.name;
        EXPECT_EQ(t.machine.keyboard().empty(), !c.key_left) << c.name;
    }
}

TEST(KeyRead, PollingAnswersZeroWhenNoKeyWaitsAndWaitingTakesTheNext) {
    test::TestMachine t;
    t.input.at_ms(500, [](pc::Machine& m) { m.keyboard().press(KEY_ENTER); });
    EXPECT_EQ(key_read(0), 0);
    t.machine.keyboard().press(0x011B);
    t.machine.keyboard().press(0x0000);  // what Ctrl-Break leaves: reads as no key
    EXPECT_EQ(key_read(0), KEY_ESC);
    EXPECT_EQ(key_read(0), 0);
    // The 0x0000 word is gone too, so the waiting read below finds nothing to take and lasts until
    // Enter comes at 500 ms.
    EXPECT_TRUE(t.machine.keyboard().empty());
    EXPECT_EQ(key_read(1), KEY_ENTER);
    EXPECT_GE(t.now_ms(), 500u);
}

}  // namespace
