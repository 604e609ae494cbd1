/*
 * Tests the commands that look for the S612 over MIDI, choose its channel and reset the MPU card,
 * with a simulated S612 on the cable. Where a command shows a result box, the test first queues a
 * watcher that captures the box and presses Enter, and only then calls the command, which waits
 * for that key. Afterwards it compares the chosen channel, the check mark in the menu cells and
 * the bytes the simulator heard. Channel numbers count from 1 on the screen and in the simulator's
 * options, but from 0 in midi_channel and in the requests.
 */
#include <gtest/gtest.h>

#include <string>

#include "data/menus.h"
#include "frame/entry.h"
#include "frame/program_state.h"
#include "frame/subcommand_entry.h"
#include "midi/connection_commands.h"
#include "midi/midi_channel.h"
#include "pc/pic.h"
#include "program/midi_fixture.h"

namespace {

using namespace midi_test;

constexpr uint8_t CHECK_MARK = 0xFB;

// The channel bytes of the settings requests the S612 heard, in order.
std::vector<uint8_t> probed_channels(const Bytes& heard) {
    std::vector<uint8_t> out;
    // A request is seven bytes with the channel at index 2. The expected request is rebuilt from
    // that same byte, so the framing is checked here while the channel itself is left to the
    // caller. Fewer than seven bytes at the end are ignored.
    for (size_t i = 0; i + 7 <= heard.size(); i += 7) {
        EXPECT_EQ(Bytes(heard.begin() + i, heard.begin() + i + 7), settings_request(heard[i + 2]));
        out.push_back(heard[i + 2]);
    }
    return out;
}

std::vector<uint8_t> channels_up_to(uint8_t last) {
    std::vector<uint8_t> out;
    for (uint8_t c = 0; c <= last; ++c) out.push_back(c);
    return out;
}

// The row of the MIDI pull-down that carries the check mark; -1 for none or more than one.
int marked_row() {
    int row = -1;
    for (int r = 0; r < MIDI_MENU_ROWS; ++r) {
        for (int c = 0; c < MIDI_MENU_WIDTH; ++c) {
            // A cell takes two bytes, the character first, so row r, column c starts at byte (r *
            // MIDI_MENU_WIDTH + c) * 2.
            if (midi_menu_cells[(r * MIDI_MENU_WIDTH + c) * 2] != CHECK_MARK) continue;
            // A single mark outside the mark column gives -1 as well.
            if (row != -1 || c != MIDI_MENU_MARK_COL) return -1;
            row = r;
        }
    }
    return row;
}

struct Shown {
    std::string text;
    // No test expects -2, so a box that was never captured fails the colour checks.
    int fg = -2, bg = -2;
};

// The text at row 11 and the colours of its first letter.
Shown shown_at(const host::ScreenReader& screen, int col, int width) {
    const std::string text = test::cells_text(screen, 11, col, width);
    // The boxes' texts begin with a space, so the colours come from the first letter: column 32
    // for " CONNECTED AT CH 3 " at column 31.
    const int letter = col + static_cast<int>(text.find_first_not_of(' '));
    return {text, screen.cell(11, letter).fg, screen.cell(11, letter).bg};
}

struct ScanCase {
    int sim_channel;
    bool mono;
    int scan_fg;
};

TEST(AutoConnection, ScansFromChannel1AndKeepsTheFirstThatAnswers) {
    const ScanCase cases[] = {{3, false, 4}, {3, true, 0}, {1, false, 4}, {9, false, 4}};
    for (const ScanCase& c : cases) {
        s612sim::S612Sim sim(sim_options(c.sim_channel));
        MidiMachine m(&sim);
        monochrome = c.mono;
        // None of the cases ends on 6, so a channel merely left as it was cannot pass, nor can a
        // scan that starts from the current channel.
        midi_channel = 6;
        const std::string before = host::ScreenReader(m.t.machine).dump();
        std::vector<Shown> scans;
        // Looks every 20 ms and keeps a scanning text only when it differs from the last one kept,
        // so a channel seen in several looks counts once. It stops at the result box, which the
        // second watcher below answers.
        m.watch(20, [&](const host::ScreenReader& screen) {
            const Shown s = shown_at(screen, 31, 18);
            if (s.text.starts_with("Scanning channel ") && (scans.empty() || scans.back().text != s.text))
                scans.push_back(s);
            return screen.contains(" CONNECTED AT CH ");
        });
        Shown result;
        m.answer_when_shown(" CONNECTED AT CH ",
                            [&](const host::ScreenReader& screen) { result = shown_at(screen, 31, 19); });
        EXPECT_EQ(auto_connect(), 0);

        // Must stop the test on a mismatch, because the loop below indexes scans up to this count.
        // An S612 on channel 3 gives three texts, for channels 1 to 3, and the probed bytes 0, 1,
        // 2.
        ASSERT_EQ(scans.size(), static_cast<size_t>(c.sim_channel)) << c.sim_channel;
        for (int i = 0; i < c.sim_channel; ++i) {
            EXPECT_EQ(scans[i].text, "Scanning channel " + std::to_string(i + 1));
            EXPECT_EQ(scans[i].fg, c.scan_fg);
            EXPECT_EQ(scans[i].bg, 7);
        }
        EXPECT_EQ(result.text, " CONNECTED AT CH " + std::to_string(c.sim_channel) + " ");
        EXPECT_EQ(result.fg, 15);
        EXPECT_EQ(result.bg, 2);
        EXPECT_EQ(midi_channel, c.sim_channel - 1);
        EXPECT_EQ(marked_row(), MIDI_MENU_CHANNEL_ROW + c.sim_channel - 1);
        EXPECT_EQ(probed_channels(sim.received()), channels_up_to(static_cast<uint8_t>(c.sim_channel - 1)));
        EXPECT_EQ(host::ScreenReader(m.t.machine).dump(), before);
    }
}

TEST(AutoConnection, WithNoAnswerOnAnyChannelFallsBackToChannel1) {
    for (const bool interface_on : {true, false}) {
        s612sim::S612Sim sim(with_fault("silent"));
        MidiMachine m(&sim);
        mpu_enabled = interface_on;
        midi_channel = 4;
        Shown result;
        m.answer_when_shown(" DISCONNECTED ",
                            [&](const host::ScreenReader& screen) { result = shown_at(screen, 33, 14); });
        EXPECT_EQ(auto_connect(), 0);
        EXPECT_EQ(result.text, " DISCONNECTED ");
        EXPECT_EQ(result.fg, 15);
        EXPECT_EQ(result.bg, 4);
        EXPECT_EQ(midi_channel, 0);
        EXPECT_EQ(marked_row(), MIDI_MENU_CHANNEL_ROW);
        // Each probe waits out the reply time-out before the next channel.
        EXPECT_EQ(probed_channels(sim.received()), interface_on ? channels_up_to(8) : std::vector<uint8_t>{});
        // Nine probes of 38 ticks make 342. The count runs from power-on and includes the set-up,
        // so it can only be a lower bound.
        EXPECT_GE(m.ticks(), interface_on ? 9u * 38 : 0u);
    }
}

// The simulated S612 behind a cable that notes the tick at which each message to it begins.
class TickedCable final : public pc::MidiLink {
  public:
    TickedCable(pc::MidiLink& far, pc::Machine& machine) : far_(far), machine_(machine) {}
    void send(uint8_t byte, pc::Nanoseconds when) override {
        // 0xF0 opens a system exclusive message, so each request adds one entry however many bytes
        // follow.
        if (byte == 0xF0) starts.push_back(machine_.timer().ticks_since_power_on());
        far_.send(byte, when);
    }
    void receive(std::vector<uint8_t>& out, pc::Nanoseconds now) override { far_.receive(out, now); }
    pc::Nanoseconds next_arrival(pc::Nanoseconds now) const override { return far_.next_arrival(now); }
    bool ready() const override { return far_.ready(); }

    std::vector<uint64_t> starts;

  private:
    pc::MidiLink& far_;
    pc::Machine& machine_;
};

// On the host's clock with nothing pumping, as `korvanta detect` runs: a probe the S612 never
// answers costs the reply's 38 ticks and the reset's 19, 57 in all, so the scan of nine channels
// takes 9 x 57 = 513 ticks from the tick it began on.
TEST(AutoConnection, OnTheRealClockEachUnansweredProbeCosts57Ticks) {
    test::TestMachine t(test::RealClock{});
    s612sim::S612Sim sim(with_fault("silent"));
    TickedCable cable(sim, t.machine);
    t.machine.set_midi_link(&cable);
    ASSERT_EQ(subcommand_start(0), 1);
    // Waits for a tick to begin; starting partway through one could put the exact count of 513 off
    // by a tick.
    const uint64_t before = t.machine.timer().ticks_since_power_on();
    while (t.machine.timer().ticks_since_power_on() == before) t.machine.idle();
    const uint64_t began = t.machine.timer().ticks_since_power_on();
    EXPECT_EQ(subcommand_detect(), 0);
    EXPECT_EQ(t.machine.timer().ticks_since_power_on() - began, 513u);
    ASSERT_EQ(cable.starts.size(), 9u);
    for (size_t i = 1; i < cable.starts.size(); ++i)
        EXPECT_EQ(cable.starts[i] - cable.starts[i - 1], 57u) << i;
    subcommand_end();
    // The machine was declared first and so is destroyed last; it must let go of the cable before
    // the cable and the simulator are gone.
    t.machine.set_midi_link(nullptr);
}

struct CheckCase {
    const char* what;
    s612sim::SimOptions sim;
    // Counted from 0, unlike the channel in sim: 0 here matches sim_options(1), while
    // sim_options(2) leaves the probe unanswered.
    uint8_t channel;
    bool interface_on;
    const char* result;
    int col;
};

TEST(CheckConnection, ShowsWhetherTheS612AnswersOnTheChannelAndKeepsIt) {
    const CheckCase cases[] = {
        {"answered", sim_options(1), 0, true, " CONNECTED ", 35},
        {"answered on channel 9", sim_options(9), 8, true, " CONNECTED ", 35},
        {"another channel byte in the reply", with_fault("wrongchannel", sim_options(4)), 3, true,
         " CONNECTED ", 35},
        {"not on this channel", sim_options(2), 0, true, " DISCONNECTED ", 33},
        {"interface off", sim_options(1), 0, false, " DISCONNECTED ", 33},
    };
    for (const CheckCase& c : cases) {
        s612sim::S612Sim sim(c.sim);
        MidiMachine m(&sim);
        mpu_enabled = c.interface_on;
        midi_channel = c.channel;
        const std::string before = host::ScreenReader(m.t.machine).dump();
        Shown result;
        bool titled = false;
        // The leading space in " CONNECTED " matters: without it the search would also match
        // inside "DISCONNECTED".
        const std::string text = c.result;
        m.answer_when_shown(text, [&](const host::ScreenReader& screen) {
            result = shown_at(screen, c.col, static_cast<int>(text.size()));
            titled = test::cells_text(screen, 9, 31, 19) == "CHECKING CONNECTION";
        });
        EXPECT_EQ(check_connection(), 0);
        EXPECT_EQ(result.text, c.result) << c.what;
        EXPECT_EQ(result.bg, text == " CONNECTED " ? 2 : 4) << c.what;
        EXPECT_TRUE(titled) << c.what;
        EXPECT_EQ(midi_channel, c.channel) << c.what;
        // Exactly one request goes out, answered or not, and none with the interface off.
        EXPECT_EQ(probed_channels(sim.received()), c.interface_on ? Bytes{c.channel} : Bytes{}) << c.what;
        EXPECT_EQ(m.t.machine.mpu401()->uart_mode(), false) << c.what;
        EXPECT_EQ(host::ScreenReader(m.t.machine).dump(), before) << c.what;
    }
}

TEST(Channels, ChoosingOneMovesOnlyTheCheckMark) {
    const auto before = midi_menu_cells;
    EXPECT_EQ(marked_row(), MIDI_MENU_CHANNEL_ROW);
    EXPECT_EQ(select_channel(4), 0);
    EXPECT_EQ(midi_channel, 4);
    EXPECT_EQ(marked_row(), 10);
    size_t changed = 0;
    for (size_t i = 0; i < before.size(); ++i) changed += before[i] != midi_menu_cells[i];
    // Just two character bytes differ, the old mark's cell and the new one's; the attribute bytes
    // stay as they were.
    EXPECT_EQ(changed, 2u);
}

TEST(ResetMpu, PutsTheCardBackInItsDefaultModeAndShowsNothing) {
    s612sim::S612Sim sim;
    MidiMachine m(&sim);
    // Gives the reset something to undo; otherwise the mode check below would pass without it.
    m.uart_mode();
    const std::string before = host::ScreenReader(m.t.machine).dump();
    EXPECT_EQ(reset_mpu_command(), 0);
    EXPECT_FALSE(m.t.machine.mpu401()->uart_mode());
    // A set bit in the PIC's mask blocks that interrupt line, so the card's interrupt is off after
    // the reset.
    EXPECT_NE(m.t.machine.pic().mask() & MPU_IRQ_MASK, 0);
    EXPECT_EQ(host::ScreenReader(m.t.machine).dump(), before);
}

int run_program(std::vector<std::string> args) {
    // The program name goes in before any pointer is taken, since inserting moves the strings.
    // args is a copy owned by this call, so the pointers in argv hold until korvanta_main returns;
    // the closing null is not counted in argc.
    args.insert(args.begin(), "KORVANTA");
    std::vector<char*> argv;
    for (std::string& s : args) argv.push_back(s.data());
    argv.push_back(nullptr);
    return korvanta_main(static_cast<int>(args.size()), argv.data());
}

struct StartCase {
    std::vector<std::string> args;
    const char* scan_result;  // null: no scan
    bool touches_card;
};

TEST(StartUp, ResetsTheInterfaceAtStartAndExitAndScansWithDashA) {
    const StartCase cases[] = {
        {{}, nullptr, true},
        {{"-a"}, " CONNECTED AT CH 1 ", true},
        {{"-N"}, nullptr, false},
        {{"/A", "/n"}, " DISCONNECTED ", false},
    };
    for (const StartCase& c : cases) {
        // The cases share one process, so switches set by an earlier run would otherwise carry
        // over into the next.
        auto_connect_at_start = 0;
        mpu_enabled = 1;
        s612sim::S612Sim sim;
        test::TestMachine t;
        t.machine.set_midi_link(&sim);
        t.input.at_ms(500, [](pc::Machine& machine) { machine.keyboard().press(0x1C0D); });  // the title
        bool scanned = false;
        t.input.at_ms(15000, [&](pc::Machine& machine) {
            // Without an expected result this looks for "Scanning", which must then be absent.
            scanned = host::ScreenReader(machine).contains(c.scan_result ? c.scan_result : "Scanning");
            // Left in UART mode behind the program's back: only the reset at exit takes it out.
            machine.ports().out(MPU_STATUS_PORT, MPU_UART_MODE);
            machine.request_close();
        });
        EXPECT_EQ(run_program(c.args), 0);
        EXPECT_TRUE(t.input.done()) << "the program ended before the look at the screen";
        EXPECT_EQ(scanned, c.scan_result != nullptr) << c.args.size();
        EXPECT_EQ((t.machine.pic().mask() & MPU_IRQ_MASK) != 0, c.touches_card) << c.args.size();
        // With the interface switched off, the exit leaves the card alone and the UART mode set
        // above survives.
        EXPECT_EQ(t.machine.mpu401()->uart_mode(), !c.touches_card) << c.args.size();
        // Only "-a" alone puts bytes on the cable: "/A" with "/n" still shows a result but sends
        // nothing.
        EXPECT_EQ(!sim.received().empty(), c.scan_result && c.touches_card) << c.args.size();
        t.machine.set_midi_link(nullptr);
    }
}

}  // namespace
