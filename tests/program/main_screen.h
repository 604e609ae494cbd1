// The whole program run on a headless machine up to its main screen, then driven by input at
// 100 ms steps; a check looks at the screen at the end and the window is closed.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "frame/entry.h"
#include "host/script/screen_reader.h"
#include "pc/bios_keyboard.h"
#include "pc/mouse_driver.h"
#include "support/screen_cells.h"
#include "support/test_machine.h"

namespace test {

constexpr uint16_t KEY_ENTER_CODE = 0x1C0D;
constexpr uint64_t STEP_MS = 100;

struct MainScreen {
    explicit MainScreen(pc::MachineConfig config = {}) : t(std::move(config)) {
        t.input.at_ms(300, [](pc::Machine& m) { m.keyboard().press(KEY_ENTER_CODE); });  // the title
    }

    // Each step comes STEP_MS after the one before.
    MainScreen& then(Event e) {
        t.input.at_ms(next_ms, std::move(e));
        next_ms += STEP_MS;
        return *this;
    }
    MainScreen& key(uint16_t code) {
        return then([code](pc::Machine& m) { m.keyboard().press(code); });
    }
    MainScreen& keys(const std::vector<uint16_t>& codes) {
        for (uint16_t c : codes) key(c);
        return *this;
    }
    // The pointer to pixel (x, y), with the left button held or not.
    MainScreen& move(int x, int y) {
        return then([x, y](pc::Machine& m) { m.mouse().host_move(x, y); });
    }
    MainScreen& press(int x, int y) {
        return then([x, y](pc::Machine& m) {
            m.mouse().host_move(x, y);
            m.mouse().host_button(pc::MouseButton::Left, true);
        });
    }
    // Two presses 40 ms apart, well within the four ticks of a double-click, in one step.
    MainScreen& double_click(int x, int y) {
        const uint64_t at = next_ms;
        t.input.at_ms(at, [x, y](pc::Machine& m) {
            m.mouse().host_move(x, y);
            m.mouse().host_button(pc::MouseButton::Left, true);
        });
        t.input.at_ms(at + 20, [](pc::Machine& m) { m.mouse().host_button(pc::MouseButton::Left, false); });
        t.input.at_ms(at + 40, [](pc::Machine& m) { m.mouse().host_button(pc::MouseButton::Left, true); });
        next_ms += STEP_MS;
        return *this;
    }
    MainScreen& release() {
        return then([](pc::Machine& m) { m.mouse().host_button(pc::MouseButton::Left, false); });
    }
    // The middle pixel of a text cell of the 640 x 350 screen.
    static int cell_x(int col) { return col * 8 + 4; }
    static int cell_y(int row) { return row * 14 + 7; }

    // Runs the program through the steps; `check` sees the machine after the last one, then the
    // window is closed. A program that ended before that step fails the test. Answers the exit
    // status.
    int run(Event check = {}) {
        bool reached = false;
        then([check, &reached](pc::Machine& m) {
            reached = true;
            if (check) check(m);
            m.request_close();
        });
        const int status = start();
        EXPECT_TRUE(reached) << "the program ended before the step after its last one";
        return status;
    }
    // Runs the program through steps that end it: reaching the step after the last one fails the
    // test. Answers the exit status.
    int run_to_quit() {
        then([](pc::Machine& m) {
            ADD_FAILURE() << "the program still ran after its last step";
            m.request_close();
        });
        return start();
    }

    TestMachine t;
    uint64_t next_ms = 600;

  private:
    static int start() {
        std::string name = "KORVANTA";
        char* argv[] = {name.data(), nullptr};
        return korvanta_main(1, argv);
    }
};

// Some pull-down is on the screen: its top strip covers row 1, column 17, in every menu.
inline bool pull_down_shown(pc::Machine& m) {
    return host::ScreenReader(m).cell(1, 17).bg == 3;
}

}  // namespace test
