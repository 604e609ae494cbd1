// Shared by the tests of Load Disk to S612 and Save S612 to Disk: the sample-file PC of
// files_fixture.h with the simulated S612 on its MIDI cable, input that answers what the screen
// shows one step after the other, and builders of the sample files.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "files_fixture.h"
#include "pc/bios_keyboard.h"
#include "pc/speaker.h"
#include "program/midi_fixture.h"
#include "s612sim/s612_sim.h"
#include "screen/input.h"

namespace transfer_test {

constexpr uint8_t SCRUBBED[] = {7, 8, 9, 15, 28, 29, 30, 31};

// A sample's header and packed store, as sample_memory() lays them out.
struct Sample {
    std::string header;  // 32 bytes
    std::string store;   // 48384 packed bytes
    std::string memory() const { return header + store; }
};

inline Sample sample_of(uint32_t seed) {
    const std::string bytes = files_test::pattern(SAMPLE_HEADER_BYTES + SAMPLE_STORE_BYTES, seed);
    return {bytes.substr(0, SAMPLE_HEADER_BYTES), bytes.substr(SAMPLE_HEADER_BYTES)};
}

// The sample after a send: the header bytes the S612 must get as zero are zero in memory too.
inline std::string scrubbed(std::string memory) {
    for (uint8_t i : SCRUBBED) memory[i] = '\0';
    return memory;
}

inline uint16_t packed_sample(const std::string& store, size_t i) {
    const auto* b = reinterpret_cast<const uint8_t*>(store.data()) + 3 * (i / 2);
    return static_cast<uint16_t>(i % 2 == 0 ? b[0] | (b[1] >> 4) << 8 : (b[1] & 0x0F) << 8 | b[2]);
}

// The sample as each format's file holds it, the .SYX dumps on channel 1.
inline std::string file_612(const Sample& s) {
    return s.header + std::string(32, '\0') + s.store;
}

inline std::string syx_header(uint8_t kind) {
    return {'\xF0', '\x47', '\x00', '\x44', '\x20', static_cast<char>(kind)};
}

inline std::string file_syx(const Sample& s) {
    std::string bytes = syx_header(0x41);
    for (char c : s.header) {
        const auto [first, second] = s612sim::encode_settings_byte(static_cast<uint8_t>(c));
        bytes += {static_cast<char>(first), static_cast<char>(second)};
    }
    bytes += '\xF7';
    bytes += syx_header(0x21);
    for (size_t i = 0; i < SAMPLE_COUNT; ++i) {
        const auto [first, second] = s612sim::encode_sample(packed_sample(s.store, i));
        bytes += {static_cast<char>(first), static_cast<char>(second)};
    }
    return bytes + '\xF7';
}

// A text at a screen cell, looked for every `every_ms`: a reader's or writer's panel shows only
// for a moment. The looks read the screen, and that is costly.
struct Shown {
    int row, col;
    const char* text;
    uint64_t every_ms = 20;

    // Cell by cell, so that a look at a screen without it costs about one cell.
    bool on(const host::ScreenReader& screen) const {
        for (int i = 0; text[i]; ++i)
            if (screen.cell(row, col + i).ch != static_cast<uint8_t>(text[i])) return false;
        return true;
    }
};

constexpr Shown DIRECTORY = {2, 6, "DIRECTORY"};
constexpr Shown TRANSFER = {9, 26, "MIDI DATA TRANSFER IN PROGRESS"};
// The transfer panel's bar done, just before the panel closes.
constexpr Shown ALL_TRANSFERRED = {11, 40, "100%"};
constexpr Shown SYX_IMPORT = {6, 28, "FILE IMPORT  IN PROGRESS", 1};
constexpr Shown SYX_EXPORT = {6, 28, "FILE EXPORT  IN PROGRESS", 1};
constexpr Shown SMP_CONVERSION = {6, 26, "FILE CONVERSION IN PROGRESS", 1};
constexpr Shown LOAD_ERROR = {8, 31, "Error reading file!"};
constexpr Shown SEND_ERROR = {9, 26, "Error sending data to S612!"};
constexpr Shown READ_ERROR = {8, 25, "Error reading data from S612!"};
constexpr Shown FILENAME_PROMPT = {10, 19, "Enter Filename for Storage:"};
constexpr Shown WRITE_ERROR = {10, 31, "FILE WRITE ERROR!"};
constexpr Shown NOT_READY = {10, 32, "Drive not ready"};

// When `shown` shows, `seen` (if any) looks at the screen, and a moment later `keys` (if any) are
// pressed: by then the program waits for them (a wait for a key first drops the keys waiting).
struct Step {
    Shown shown;
    std::vector<KeyCode> keys;
    std::function<void(pc::Machine&)> seen = {};
};

// The characters of `text` as the keyboard gives them, then Enter.
inline std::vector<KeyCode> typed(const std::string& text) {
    std::vector<KeyCode> keys(text.begin(), text.end());
    keys.push_back(KEY_ENTER);
    return keys;
}

constexpr uint64_t KEY_DELAY_MS = 50;
// Longer than any exchange with the S612 on the virtual clock; a command still running then waits
// for something no step gives, and the window is closed on it.
constexpr uint64_t GIVE_UP_MS = 40000;

struct Transfer {
    explicit Transfer(s612sim::SimOptions options = midi_test::sim_options(), pc::MachineConfig config = {})
        : sim(std::make_unique<s612sim::S612Sim>(options, midi_test::ramp_memory())), f(std::move(config)) {
        f.t.machine.set_midi_link(sim.get());
    }
    ~Transfer() { f.t.machine.set_midi_link(nullptr); }

    // Runs `command` while the steps answer the screen. Answers how many steps were taken; false
    // in `ended` when the window had to be closed on the command.
    size_t run(int16_t (*command)(), std::vector<Step> steps, bool* ended = nullptr) {
        steps_ = std::move(steps);
        taken_ = 0;
        look();
        f.t.input.at_ms(f.t.now_ms() + GIVE_UP_MS, [](pc::Machine& m) { m.request_close(); });
        bool finished = true;
        try {
            EXPECT_EQ(command(), 0);
        } catch (const pc::CloseRequest&) {
            finished = false;
        }
        if (ended) *ended = finished;
        EXPECT_TRUE(finished) << "the command waited for what no step gave";
        return taken_;
    }

    pc::Machine& machine() { return f.t.machine; }
    unsigned bells() { return f.t.machine.speaker().bells(); }

    std::unique_ptr<s612sim::S612Sim> sim;
    files_test::Fixture f;

  private:
    void look() {
        if (taken_ == steps_.size()) return;
        f.t.input.at_ms(f.t.now_ms() + steps_[taken_].shown.every_ms, [this](pc::Machine& m) {
            const Step& step = steps_[taken_];
            if (!step.shown.on(host::ScreenReader(m))) return look();
            if (step.seen) step.seen(m);
            if (step.keys.empty()) return next();
            f.t.input.at_ms(f.t.now_ms() + KEY_DELAY_MS, [this, keys = step.keys](pc::Machine& later) {
                for (KeyCode k : keys) later.keyboard().press(k);
                next();
            });
        });
    }
    void next() {
        ++taken_;
        look();
    }

    std::vector<Step> steps_;
    size_t taken_ = 0;
};

}  // namespace transfer_test
