// A headless PC on the virtual clock set up as the program has it once started (graphics screen,
// sample store, timer hook), with a peer on its MIDI cable: the simulated S612, or a wire that
// delivers exactly the bytes a test gives it.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "frame/interrupt_hooks.h"
#include "host/script/screen_reader.h"
#include "midi/mpu_driver.h"
#include "pc/bios_keyboard.h"
#include "pc/lib/memory.h"
#include "pc/mpu401.h"
#include "pc/planar_memory.h"
#include "pc/timer.h"
#include "s612sim/s612_sim.h"
#include "sample/sample_store.h"
#include "screen/display.h"
#include "support/screen_cells.h"
#include "support/test_machine.h"

namespace midi_test {

using Bytes = std::vector<uint8_t>;

// Sends what the test hands it, a wire time a byte, and keeps what it hears.
class Wire final : public pc::MidiLink {
  public:
    // The bytes reach the card one after another, the first at `when`.
    void deliver(pc::Nanoseconds when, const Bytes& bytes) {
        for (uint8_t b : bytes) {
            arrivals_.emplace_back(when, b);
            when += s612sim::WIRE_BYTE_TIME;
        }
    }
    void send(uint8_t byte, pc::Nanoseconds) override { heard.push_back(byte); }
    void receive(std::vector<uint8_t>& out, pc::Nanoseconds now) override {
        while (!arrivals_.empty() && arrivals_.front().first <= now) {
            out.push_back(arrivals_.front().second);
            arrivals_.pop_front();
        }
    }
    pc::Nanoseconds next_arrival(pc::Nanoseconds) const override {
        return arrivals_.empty() ? UINT64_MAX : arrivals_.front().first;
    }

    Bytes heard;

  private:
    std::deque<std::pair<pc::Nanoseconds, uint8_t>> arrivals_;
};

inline s612sim::SimOptions sim_options(int channel = 1, uint32_t block = 256, uint32_t delay_ms = 0) {
    s612sim::SimOptions o;
    o.channel = channel;
    o.block_samples = block;
    o.delay_ms = delay_ms;
    return o;
}

inline s612sim::SimOptions with_fault(const std::string& fault, s612sim::SimOptions o = sim_options()) {
    EXPECT_EQ(s612sim::add_fault(o, fault), "");
    return o;
}

// A ramp through every 12-bit value, unlike the store's clear state and the simulator's tone.
inline s612sim::SimMemory ramp_memory() {
    s612sim::SimMemory m;
    for (size_t i = 0; i < m.samples.size(); ++i) m.samples[i] = static_cast<uint16_t>((i * 7) & 0xFFF);
    for (size_t i = 0; i < m.settings.size(); ++i) m.settings[i] = static_cast<uint8_t>(0x90 + i);
    return m;
}

// The percentage above the transfer bar, at row 11 from column 40; -1 while it shows none.
inline int shown_percent(const host::ScreenReader& screen) {
    const std::string text = test::cells_text(screen, 11, 40, 4);
    return text.find('%') == std::string::npos ? -1 : std::stoi(text);
}

struct MidiMachine {
    explicit MidiMachine(pc::MidiLink* peer, pc::MachineConfig config = {}) : t(std::move(config)) {
        t.machine.set_midi_link(peer);
        EXPECT_NE(display_init(), 0);
        sample_store = pc::dos_alloc_far(SAMPLE_STORE_BYTES);
        sample_store_clear();
        hooks_install();
    }
    ~MidiMachine() {
        hooks_remove();
        t.machine.set_midi_link(nullptr);
    }

    uint64_t ticks() { return t.machine.timer().ticks_since_power_on(); }
    pc::Nanoseconds now() { return t.machine.clock().now(); }
    // Runs the machine until just after its next timer tick, so that a countdown loaded now runs out
    // exactly its count of ticks later.
    void align_to_tick() {
        const pc::Nanoseconds at = pc::Timer::tick_time(ticks() + 1) + 10 * pc::NS_PER_US;
        while (now() < at) t.machine.idle(at);
    }
    // The card in UART mode with nothing waiting, as every exchange starts.
    void uart_mode() {
        ASSERT_EQ(mpu_command(MPU_UART_MODE), 1);
        mpu_flush_input();
    }
    // Every `ms` of virtual time, `look` gets the screen if it changed since its last look, until it
    // answers true. Reading the cells costs far more than comparing the planes, and a program
    // waiting out a time-out leaves the screen as it is for seconds.
    template <typename Look>
    void watch(uint64_t ms, Look look) {
        watch_changes(ms, look, std::make_shared<Bytes>());
    }
    // Every `ms`, the percentage above the transfer bar joins `percents` when it changed, until 100.
    void watch_percents(uint64_t ms, std::vector<int>& percents) {
        watch(ms, [&percents](const host::ScreenReader& screen) {
            const int p = shown_percent(screen);
            if (p >= 0 && (percents.empty() || percents.back() != p)) percents.push_back(p);
            return p == 100;
        });
    }
    // Presses Enter once `text` shows, after handing the screen to `seen`.
    template <typename Seen>
    void answer_when_shown(const std::string& text, Seen seen) {
        watch(50, [text, seen](const host::ScreenReader& screen) {
            if (!screen.contains(text)) return false;
            seen(screen);
            pc::current_machine().keyboard().press(0x1C0D);
            return true;
        });
    }

    test::TestMachine t;

  private:
    // True when the planes differ from `seen`, which then takes them.
    static bool screen_changed(const pc::PlanarMemory& memory, Bytes& seen) {
        bool changed = seen.empty();
        seen.resize(pc::PLANE_COUNT * pc::PLANE_BYTES);
        for (int p = 0; p < pc::PLANE_COUNT; ++p) {
            uint8_t* kept = seen.data() + p * pc::PLANE_BYTES;
            if (std::memcmp(kept, memory.plane(p), pc::PLANE_BYTES) == 0) continue;
            std::memcpy(kept, memory.plane(p), pc::PLANE_BYTES);
            changed = true;
        }
        return changed;
    }

    template <typename Look>
    void watch_changes(uint64_t ms, Look look, std::shared_ptr<Bytes> seen) {
        t.input.at(now() + ms * pc::NS_PER_MS, [this, ms, look, seen](pc::Machine& m) {
            if (screen_changed(m.planar_memory(), *seen) && look(host::ScreenReader(m))) return;
            watch_changes(ms, look, seen);
        });
    }
};

inline std::vector<uint16_t> store_samples() {
    std::vector<uint16_t> out(SAMPLE_COUNT);
    for (uint16_t i = 0; i < SAMPLE_COUNT; ++i) out[i] = sample_get(i);
    return out;
}

inline void store_fill(const s612sim::SimMemory& m) {
    for (uint16_t i = 0; i < SAMPLE_COUNT; ++i) sample_set(i, m.samples[i]);
}

inline std::vector<uint16_t> samples_of(const s612sim::SimMemory& m) {
    return {m.samples.begin(), m.samples.end()};
}

inline Bytes request(uint8_t cc, uint8_t op, uint8_t kind) {
    return {0xF0, 0x47, cc, op, 0x20, kind, 0xF7};
}
inline Bytes settings_request(uint8_t cc) {
    return request(cc, 0x41, 0x41);
}
inline Bytes wave_request(uint8_t cc) {
    return request(cc, 0x41, 0x21);
}
inline Bytes next_request(uint8_t cc) {
    return request(cc, 0x42, 0x21);
}

}  // namespace midi_test
