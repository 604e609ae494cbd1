/*
 * Runs the save command from the name prompt through the fetch from a simulated S612 to the file
 * on the host's disk. Each case builds a fresh Transfer and gives it a list of steps, each a text
 * to wait for, the keys to press then and sometimes a check of the screen. The run returns how
 * many steps were met, so a missing window shows up as a short count. Afterwards the sample in
 * memory, the folder and the simulator's received bytes are compared with what the case allows.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <functional>
#include <string>
#include <vector>

#include "commands/save_command.h"
#include "files/file_612.h"
#include "files/file_syx.h"
#include "frame/program_state.h"
#include "pc/dos.h"
#include "program/transfer_fixture.h"

namespace {

using files_test::sample_memory;
using namespace transfer_test;

// What the simulated S612 holds, as a sample in memory.
Sample held_by(const s612sim::SimMemory& held) {
    // Built from the simulator's own memory and not from the program's, so it is an independent
    // answer to compare memory and files with.
    Sample s{std::string(held.settings.begin(), held.settings.end()), std::string(SAMPLE_STORE_BYTES, '\0')};
    // Two 12-bit samples share three bytes: the low byte of the first, both high nibbles with the
    // first one's on top, then the low byte of the second. 0x123 and 0x456 become 23 14 56. The
    // step of two keeps 3 * i / 2 exact and needs an even number of samples.
    for (size_t i = 0; i < SAMPLE_COUNT; i += 2) {
        const uint16_t a = held.samples[i], b = held.samples[i + 1];
        s.store[3 * i / 2] = static_cast<char>(a & 0xFF);
        s.store[3 * i / 2 + 1] = static_cast<char>((a >> 8) << 4 | b >> 8);
        s.store[3 * i / 2 + 2] = static_cast<char>(b & 0xFF);
    }
    return s;
}

Step name_typed(const std::string& name) {
    return {FILENAME_PROMPT, typed(name)};
}

struct SaveCase {
    const char* typed;
    const char* file;  // as the host has it
    bool syx;
    const Shown* panel;  // the writer's own, looked for after the transfer (costly: once is enough)
};

// The name picks the writer by its extension, in any case; a bare name is saved as .612; a name
// with a directory goes there.
TEST(SaveCommand, FetchesTheS612sSampleAndWritesTheFileTheNameAsksFor) {
    const SaveCase cases[] = {
        {"PIANO", "PIANO.612", false, nullptr},        {"piano.612", "PIANO.612", false, nullptr},
        {"tone.syx", "TONE.SYX", true, &SYX_EXPORT},   {"TONE.SYX", "TONE.SYX", true, nullptr},
        {"SUB\\DEEP", "SUB/DEEP.612", false, nullptr}, {"C:\\SUB\\X.BAK", "SUB/X.BAK", false, nullptr},
    };
    for (const SaveCase& c : cases) {
        Transfer x;
        x.f.folder.make_folder("SUB");
        std::vector<Step> steps = {name_typed(c.typed), {TRANSFER, {}}};
        if (c.panel) steps.insert(steps.end(), {{ALL_TRANSFERRED, {}}, {*c.panel, {}}});
        EXPECT_EQ(x.run(save_to_disk, steps), steps.size()) << c.typed;
        const Sample held = held_by(x.sim->memory());
        // Saving as .SYX scrubs the settings in memory too, not just in the file, so the expected
        // memory differs between the two kinds.
        const std::string expected_memory = c.syx ? scrubbed(held.memory()) : held.memory();
        EXPECT_EQ(sample_memory(), expected_memory) << c.typed;
        const std::string file = x.f.folder.read(c.file);
        const Sample in_memory{expected_memory.substr(0, SAMPLE_HEADER_BYTES), held.store};
        EXPECT_TRUE(file == (c.syx ? file_syx(in_memory) : file_612(in_memory))) << c.typed;
        // 64590 is a settings message of 6 + 64 + 1 bytes plus a wave message of 64519. The .612
        // size is 64 bytes more than the 48384 that 32256 packed samples take.
        EXPECT_EQ(file.size(), c.syx ? 64590u : 48448u) << c.typed;
        EXPECT_FALSE(x.f.shows(TRANSFER.text)) << c.typed;
    }
}

// Tells how far the command got, which decides whether the S612 was asked and whose sample is in
// memory afterwards.
enum class Outcome {
    Cancelled,   // nothing asked of the S612
    NotFetched,  // the sample in memory as it was
    NotWritten,  // the sample in memory is the S612's
};

struct FaultCase {
    const char* name;
    std::vector<Step> steps;
    Outcome outcome;
    std::function<void(Transfer&)> set_up = {};
    s612sim::SimOptions sim = midi_test::sim_options();
};

// The writer's own report is printed before the panel shows.
Step write_error(const char* printed) {
    // The check looks for the printed reason while the error window is up, so both must be on the
    // screen at the same time.
    return {WRITE_ERROR, {KEY_ENTER}, [printed](pc::Machine& m) {
                EXPECT_TRUE(host::ScreenReader(m).contains(printed));
            }};
}

// The transfer panel is gone before the read error window comes.
const Step READ_ERROR_STEP = {READ_ERROR, {KEY_ENTER}, [](pc::Machine& m) {
                                  EXPECT_FALSE(host::ScreenReader(m).contains(TRANSFER.text));
                              }};

TEST(SaveCommand, NoFailureWritesAFileOrLosesTheOldOne) {
    const FaultCase cases[] = {
        {"Esc in the prompt", {{FILENAME_PROMPT, {'A', KEY_ESC}}}, Outcome::Cancelled},
        {"Ctrl-C in the prompt", {{FILENAME_PROMPT, {'A', KEY_CTRL_C}}}, Outcome::Cancelled},
        {"an empty name", {{FILENAME_PROMPT, {KEY_ENTER}}}, Outcome::Cancelled},
        {"an S612 that does not answer",
         {name_typed("NEW"), READ_ERROR_STEP},
         Outcome::NotFetched,
         {},
         midi_test::with_fault("silent")},
        {"a fetch that breaks off",
         {name_typed("NEW"), READ_ERROR_STEP},
         Outcome::NotFetched,
         {},
         midi_test::with_fault("break:5000")},
        // The transfer panel only flashes up: every exchange fails at once.
        {"no MIDI interface (-N)",
         {name_typed("NEW")},
         Outcome::NotFetched,
         [](Transfer&) { mpu_enabled = 0; }},
        {"a read-only file of that name",
         {name_typed("OLD"), write_error("Read-only file may not be overwritten.")},
         Outcome::NotWritten,
         [](Transfer& x) { ::chmod((x.f.folder.path() / "OLD.612").c_str(), 0444); }},
        {"a disk that fills up",
         {name_typed("OLD"), write_error("File Write Failed.")},
         Outcome::NotWritten,
         [](Transfer& x) { x.machine().dos().inject_fault('C', pc::DosFault::DiskFull, 30000); }},
    };
    const std::string old = "the old file";
    for (const FaultCase& c : cases) {
        Transfer x(c.sim);
        // An earlier case may have switched the interface off, and the flag is not part of the
        // machine, so every round turns it on again.
        mpu_enabled = 1;
        // The old file has to exist before set_up runs, because one case makes it read-only.
        x.f.folder.write("OLD.612", old);
        if (c.set_up) c.set_up(x);
        // Worked out after set_up, which may have switched the interface off; in that case nothing
        // reaches the S612 although the name was accepted.
        const bool heard = c.outcome != Outcome::Cancelled && mpu_enabled;
        const std::string memory = sample_memory();
        cursor_set(20, 0);
        EXPECT_EQ(x.run(save_to_disk, c.steps), c.steps.size()) << c.name;
        x.machine().dos().inject_fault('C', pc::DosFault::None);
        // The exact list also catches a half-written NEW.612 or a temporary file left behind, not
        // only a damaged old file.
        EXPECT_EQ(x.f.files(), std::vector<std::string>{"OLD.612"}) << c.name;
        EXPECT_EQ(x.f.folder.read("OLD.612"), old) << c.name;
        if (c.outcome == Outcome::NotWritten) {
            // The fetch had succeeded before the write failed, so the new sample stays in memory
            // and can still be saved under another name.
            EXPECT_EQ(sample_memory(), held_by(x.sim->memory()).memory()) << c.name;
        } else {
            EXPECT_EQ(sample_memory(), memory) << c.name << ": the sample in memory is as it was";
        }
        // Even the S612 that never answers has received the request, so only cancelled prompts and
        // the switched-off interface leave this empty.
        EXPECT_EQ(x.sim->received().empty(), !heard) << c.name;
        EXPECT_FALSE(x.f.shows(FILENAME_PROMPT.text)) << c.name;
        EXPECT_FALSE(x.f.shows(TRANSFER.text)) << c.name;
    }
    mpu_enabled = 1;
}

}  // namespace
