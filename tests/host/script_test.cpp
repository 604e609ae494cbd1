/*
 * Tests the script language that drives the machine without a person, first the parser and then
 * the runner. parse_script() turns the text into commands or into one error with its line number,
 * and a ScriptRunner made from those commands acts as the machine's input while simulated time
 * passes. Running off the end of a script asks the machine to close, which reaches the tests as a
 * CloseRequest exception. A wait that is not met also sets a failure status.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/script/headless.h"
#include "host/script/script.h"
#include "pc/bios_keyboard.h"
#include "pc/cga_memory.h"
#include "pc/lib/mouse.h"
#include "pc/timer.h"
#include "support/test_machine.h"

namespace {

using host::ScriptCommand;
using host::ScriptOp;

TEST(Script, ParsesEveryCommand) {
    const host::ParsedScript s = host::parse_script(
        "# a comment\n"
        "\n"
        "wait 250\n"
        "key ctrl+l\r\n"
        "type a b \n"
        "   move 10 20\n"
        "press 1 2 right\n"
        "release\n"
        "click 639 349\n"
        "dblclick 3 4\n"
        "waittext Korvanta, V 2.00\n"
        "waittext Channel 5000\n"
        "waitgone \"Channel 5\" 100\n"
        "log at the title\n"
        "screenshot /tmp/a.png\n"
        "dump out.txt\n"
        "close\n"
        "drop /tmp/my kick.wav \n");
    ASSERT_EQ(s.error, "");
    ASSERT_EQ(s.commands.size(), 16u);
    const std::vector<ScriptCommand>& c = s.commands;
    EXPECT_EQ(c[0].op, ScriptOp::Wait);
    EXPECT_EQ(c[0].ms, 250u);
    EXPECT_EQ(c[0].line, 3);
    // A key code is the scan code in the high byte and the ASCII code in the low one: ctrl+l is
    // 26h and 0Ch. The carriage return at the end of that line is not part of the key name.
    EXPECT_EQ(c[1].keys, (std::vector<host::BiosKey>{{0x260C, false}}));
    // The blank at the end of the line is typed as well, giving four keys. For drop the trailing
    // blank is cut off instead.
    EXPECT_EQ(c[2].keys, (std::vector<host::BiosKey>{
                             {0x1E61, false}, {0x3920, false}, {0x3062, false}, {0x3920, false}}));
    EXPECT_EQ(c[3].op, ScriptOp::Move);
    EXPECT_EQ(c[3].x, 10);
    EXPECT_EQ(c[3].y, 20);
    EXPECT_EQ(c[4].button, pc::MouseButton::Right);
    // A release without a button name means the left one.
    EXPECT_EQ(c[5].button, pc::MouseButton::Left);
    EXPECT_EQ(c[6].op, ScriptOp::Click);
    EXPECT_EQ(c[7].op, ScriptOp::DoubleClick);
    // The 2.00 at the end is not a whole number, so it stays part of the text and the default of
    // 10000 ms applies.
    EXPECT_EQ(c[8].text, "Korvanta, V 2.00");
    EXPECT_EQ(c[8].ms, 10000u);
    // A whole number at the end is taken as the time limit. Text that ends in a number needs
    // quotes, as in "Channel 5" with a limit of 100.
    EXPECT_EQ(c[9].text, "Channel");
    EXPECT_EQ(c[9].ms, 5000u);
    EXPECT_EQ(c[10].op, ScriptOp::WaitGone);
    EXPECT_EQ(c[10].text, "Channel 5");
    EXPECT_EQ(c[10].ms, 100u);
    EXPECT_EQ(c[11].text, "at the title");
    EXPECT_EQ(c[12].text, "/tmp/a.png");
    EXPECT_EQ(c[13].op, ScriptOp::Dump);
    EXPECT_EQ(c[14].op, ScriptOp::Close);
    EXPECT_EQ(c[14].line, 17);
    EXPECT_EQ(c[15].op, ScriptOp::Drop);
    EXPECT_EQ(c[15].text, "/tmp/my kick.wav");
}

TEST(Script, ErrorsNameTheLine) {
    const std::pair<const char*, const char*> cases[] = {
        {"wait 1\njump 3\n", "line 2: unknown command 'jump'"},
        {"key ctrl+hyper\n", "line 1: unknown key 'ctrl+hyper'"},
        {"key f12\n", "line 1: unknown key 'f12'"},
        {"key ctrl+1\n", "line 1: the BIOS gives no key code for 'ctrl+1'"},
        {"key a b\n", "line 1: expected: key K"},
        {"wait\n", "line 1: expected: wait MS"},
        {"wait soon\n", "line 1: 'soon' is not a number of milliseconds"},
        {"type\n", "line 1: expected: type TEXT"},
        {"type 5 \xE2\x82\xAC\n", "line 1: '\xE2\x82\xAC' is not in code page 437"},
        {"move 1\n", "line 1: expected: X Y"},
        {"click -1 5\n", "line 1: '-1' is not a pixel coordinate"},
        {"press 1 2 middle\n", "line 1: unknown button 'middle' (left or right)"},
        {"release left now\n", "line 1: expected: release [left|right]"},
        {"waittext\n", "line 1: expected: TEXT [MS]"},
        {"waittext \"open\n", "line 1: the text has no closing '\"'"},
        {"waitgone \"x\" soon\n", "line 1: 'soon' is not a number of milliseconds"},
        {"# ok\n\nscreenshot\n", "line 3: expected: screenshot FILE"},
        {"close now\n", "line 1: expected: close"},
        {"drop \n", "line 1: expected: drop FILE"},
    };
    for (const auto& [source, error] : cases) {
        const host::ParsedScript s = host::parse_script(source);
        EXPECT_EQ(s.error, error) << source;
        // One bad line voids the whole script: in the first case the valid wait before it is not
        // returned either.
        EXPECT_TRUE(s.commands.empty()) << source;
    }
}

// An EXPECT is used because gtest's ASSERT macros only work in functions that return void. After a
// parse error the runner simply has no commands.
host::ScriptRunner runner_of(const char* source) {
    host::ParsedScript s = host::parse_script(source);
    EXPECT_EQ(s.error, "");
    return host::ScriptRunner(std::move(s.commands));
}

// A machine driven by a script instead of the test's own timed input.
struct ScriptedMachine {
    explicit ScriptedMachine(const char* source) : runner(runner_of(source)) { t.machine.set_input(&runner); }
    test::TestMachine t;
    host::ScriptRunner runner;
};

TEST(ScriptRunner, TypesAKeyOnceTheProgramHasTakenTheOneBeforeAndEndsLikeAClosedWindow) {
    ScriptedMachine s("type ab\n");
    s.t.run_for_ms(40);
    EXPECT_TRUE(s.t.machine.keyboard().empty()) << "a person takes a moment";
    // The first key comes between 40 and 60 ms after the start.
    s.t.run_for_ms(20);
    EXPECT_EQ(s.t.machine.keyboard().take(), 0x1E61);
    // The second key is held back until the first has been taken, so it must not be queued yet.
    EXPECT_TRUE(s.t.machine.keyboard().empty());
    s.t.run_for_ms(50);
    EXPECT_EQ(s.t.machine.keyboard().take(), 0x3062);
    EXPECT_FALSE(s.t.machine.close_requested());
    // With both keys taken the script is over, and the close request comes as an exception out of
    // the run. That is a normal end, so the status stays 0.
    EXPECT_THROW(s.t.run_for_ms(50), pc::CloseRequest);
    EXPECT_EQ(s.runner.failure_status(), 0);
}

struct MouseEvent {
    uint64_t ms;
    uint16_t events, x, y;
};
// The mouse handler is a plain function and cannot carry data of its own, so its results and the
// machine it asks for the time are kept here.
std::vector<MouseEvent> mouse_events;
test::TestMachine* clicking_machine = nullptr;

void record_mouse(pc::Registers& r) {
    // The handler gets the event bits in AX and the position in CX and DX.
    mouse_events.push_back({clicking_machine->now_ms(), r.ax, r.cx, r.dx});
}

TEST(ScriptRunner, ClicksHoldTheButtonTwoTicksAndDoubleClicksPressTwiceWithinFour) {
    // The closing wait keeps the script alive past the 1300 ms run; without it the end of the
    // script would throw CloseRequest.
    ScriptedMachine s("wait 100\nclick 40 50\ndblclick 8 16\nwait 1000\n");
    // Must be set before the machine runs, since record_mouse() reads the time through it.
    clicking_machine = &s.t;
    s.t.machine.mouse().swap_handler({record_mouse, 0x1F});
    s.t.run_for_ms(1300);
    const uint64_t tick = pc::Timer::tick_time(1) / pc::NS_PER_MS;
    // The click gives move, press and release; the double click gives move and then press and
    // release twice. That puts its two presses at 4 and 6.
    ASSERT_EQ(mouse_events.size(), 8u);
    EXPECT_EQ(mouse_events[0].events, pc::MOUSE_MOVED);
    EXPECT_EQ(mouse_events[1].events, pc::MOUSE_LEFT_PRESSED);
    EXPECT_EQ(mouse_events[1].x, 40);
    EXPECT_EQ(mouse_events[1].y, 50);
    EXPECT_EQ(mouse_events[2].events, pc::MOUSE_LEFT_RELEASED);
    // Both times are cut to whole milliseconds, hence the tolerance of one.
    EXPECT_NEAR(double(mouse_events[2].ms - mouse_events[1].ms), 2.0 * tick, 1.0);
    EXPECT_EQ(mouse_events[4].events, pc::MOUSE_LEFT_PRESSED);
    EXPECT_EQ(mouse_events[6].events, pc::MOUSE_LEFT_PRESSED);
    EXPECT_LT(mouse_events[6].ms - mouse_events[4].ms, 4 * tick);
    EXPECT_EQ(mouse_events[6].x, 8);
}

// Writes the character bytes only, which is enough for a text search; the attributes stay as they
// were.
void show_text_at_row(pc::Machine& m, int row, const std::string& text) {
    for (size_t i = 0; i < text.size(); ++i)
        m.cga_memory().write(static_cast<uint16_t>((row * 80 + i) * 2), text[i]);
}

TEST(ScriptRunner, WaitTextGoesOnWhenTheTextIsShown) {
    ScriptedMachine s("waittext Ready 5000\nkey enter\nwaitgone Ready\nkey esc\n");
    // Well within the limit of 5000 ms, but with no text on the screen the enter key must not
    // come.
    s.t.run_for_ms(300);
    EXPECT_TRUE(s.t.machine.keyboard().empty());
    show_text_at_row(s.t.machine, 4, "Ready");
    s.t.run_for_ms(100);
    EXPECT_EQ(s.t.machine.keyboard().take(), 0x1C0D);
    // The esc key waits behind waitgone, so it must stay away as long as the text is still there.
    EXPECT_TRUE(s.t.machine.keyboard().empty());
    show_text_at_row(s.t.machine, 4, "     ");
    s.t.run_for_ms(100);
    EXPECT_EQ(s.t.machine.keyboard().take(), 0x011B);
    EXPECT_EQ(s.runner.failure_status(), 0);
}

TEST(ScriptRunner, AWaitThatTimesOutFailsTheRunWithStatus3AndCloses) {
    ScriptedMachine s("waittext Never 500\nkey enter\n");
    // One millisecond short of the limit nothing has happened yet; the next 10 ms cross it.
    s.t.run_for_ms(499);
    EXPECT_FALSE(s.t.machine.close_requested());
    EXPECT_THROW(s.t.run_for_ms(10), pc::CloseRequest);
    EXPECT_EQ(s.runner.failure_status(), host::EXIT_WAIT_FAILED);
    // The key after the failed wait is not typed.
    EXPECT_TRUE(s.t.machine.keyboard().empty());
}

TEST(ScriptRunner, TheProgramEndingBeforeAWaitedTextFailsTheRun) {
    ScriptedMachine s("wait 100\nwaittext Never\n");
    // The machine has not run at all, so the script still stands at its first wait. A waittext
    // further down that was never reached counts as failed too.
    s.runner.program_ended();
    EXPECT_EQ(s.runner.failure_status(), host::EXIT_WAIT_FAILED);
}

}  // namespace
