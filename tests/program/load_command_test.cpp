/*
 * Loads sample files from a simulated disk and sends them to a simulated S612. The tests build a
 * file's bytes, write them to the machine's folder, set current_mask so that the directory dialog
 * lists the file, and run load_to_s612 through steps that each name a text expected on the screen
 * and the keys that answer it. Then they compare the sample in memory, what the S612 got, the bell
 * count and the screen. One test takes a good file of each format, the other cancelled loads, bad
 * files, drive faults and failed sends.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "commands/load_command.h"
#include "commands/load_format.h"
#include "files/file_612.h"
#include "files/file_smp.h"
#include "frame/program_state.h"
#include "pc/dos.h"
#include "program/transfer_fixture.h"

namespace {

using files_test::put32;
using files_test::sample_memory;
using namespace transfer_test;

// 32256 points, as many as the store holds, so that each becomes the sample of its index; `declared`
// is the count the header gives.
std::string file_smp(int32_t declared = SAMPLE_COUNT) {
    std::string bytes(SMP_HEADER_BYTES, '\0');
    // The name is exactly 12 characters, so the replacement leaves the header's length as it is.
    bytes.replace(0, 12, "TEST SAMPLES");
    put32(bytes, SMP_COUNT_AT, declared);
    for (int32_t i = 0; i < SAMPLE_COUNT; ++i) {
        // The 12-bit value runs from 0 to 4094 and sits in the upper bits of the point: index 1
        // gives 0x0010, stored low byte first as 10 00.
        const auto point = static_cast<uint16_t>((i % 4095) << 4);
        bytes += {static_cast<char>(point & 0xFF), static_cast<char>(point >> 8)};
    }
    std::string trailer(SMP_TRAILER_BYTES, '\0');
    put32(trailer, SMP_RATE_AT, 44100);
    return bytes + trailer;
}

std::vector<uint16_t> smp_samples() {
    std::vector<uint16_t> samples(SAMPLE_COUNT);
    // Loading shifts the signed 12-bit points to unsigned samples by adding 0x800 modulo 4096:
    // point 0 becomes 0x800, 0x7FF becomes 0xFFF and 0x800 becomes 0.
    for (int32_t i = 0; i < SAMPLE_COUNT; ++i) samples[i] = static_cast<uint16_t>((i % 4095 + 0x800) & 0xFFF);
    return samples;
}

// The S612 holds what memory holds.
void expect_sim_holds_memory(const Transfer& x, const std::string& what) {
    const s612sim::SimMemory& held = x.sim->memory();
    EXPECT_EQ(std::memcmp(held.settings.data(), program_state.sample_header.bytes, SAMPLE_HEADER_BYTES), 0)
        << what;
    // Comparing inside EXPECT_TRUE keeps a failure from listing thousands of samples.
    EXPECT_TRUE(midi_test::samples_of(held) == midi_test::store_samples()) << what;
}

struct FormatCase {
    const char* name;
    // An index into LOAD_FORMATS: 0 for .612, 1 for .SMP, 2 for .SYX.
    uint16_t format;     // the load format whose mask the dialog lists
    const Shown* panel;  // the reader's own panel, shown before the transfer panel
    std::string bytes;
};

// Each format is read by its reader, drawn and sent whole; the dialog opens on the one file.
TEST(LoadCommand, ReadsEachFormatDrawsItAndSendsItToTheS612) {
    const Sample s = sample_of(7);
    const FormatCase cases[] = {
        {"S.612", 0, nullptr, file_612(s)},
        {"S.SMP", 1, &SMP_CONVERSION, file_smp()},
        {"S.SYX", 2, &SYX_IMPORT, file_syx(s)},
    };
    for (const FormatCase& c : cases) {
        Transfer x;
        x.f.folder.write(c.name, c.bytes);
        // The mask must match the file's extension, or the dialog would not list the file for
        // Enter to pick.
        std::strcpy(current_mask, LOAD_FORMATS[c.format].mask);
        const std::string before = host::ScreenReader(x.machine()).dump();
        std::vector<Step> steps = {{DIRECTORY, {KEY_ENTER}}};
        if (c.panel) steps.push_back({*c.panel, {}});
        steps.push_back({TRANSFER, {}});
        // run answers how many steps were reached; a smaller number means an expected panel never
        // came up.
        EXPECT_EQ(x.run(load_to_s612, steps), steps.size()) << c.name;
        if (c.format == 1) {
            EXPECT_TRUE(midi_test::store_samples() == smp_samples()) << c.name;
            // The two header calls below overwrite the global header, so the loaded one is kept
            // aside and put back for the comparison with the S612.
            const SampleHeader loaded = program_state.sample_header;
            header_set_defaults();
            header_scrub();
            EXPECT_EQ(std::memcmp(loaded.bytes, program_state.sample_header.bytes, SAMPLE_HEADER_BYTES), 0)
                << "the default header";
            program_state.sample_header = loaded;
        } else {
            EXPECT_EQ(sample_memory(), scrubbed(s.memory())) << c.name;
        }
        expect_sim_holds_memory(x, c.name);
        EXPECT_FALSE(x.f.shows(TRANSFER.text)) << c.name;
        EXPECT_NE(host::ScreenReader(x.machine()).dump(), before) << c.name << ": the waveform is drawn";
        EXPECT_EQ(x.bells(), 0u) << c.name;
    }
}

enum class Outcome {
    Unchanged,  // nothing read, nothing shown
    Refused,    // the bell and the load error panel; the sample in memory as it was
    Loaded,     // memory holds the file, whatever the send did
};

struct FaultCase {
    const char* name;
    const char* file;
    std::string bytes;
    std::vector<Step> steps;
    Outcome outcome;
    // Null means that nothing may be printed and the screen must end exactly as it began.
    const char* printed = nullptr;  // at the text cursor
    bool card_stuck = false;
    bool midi_off = false;
};

// The panel names the file centred on its row 10, under the message.
Step load_error(const char* name) {
    // Centres the name on 80 columns, rounding so that an odd spare column falls on the left:
    // "S.612" has 5 characters, so it starts at (81 - 5) / 2 = 38.
    const int col = (81 - static_cast<int>(std::strlen(name))) / 2;
    return {{10, col, name}, {KEY_ENTER}, [](pc::Machine& m) {
                // The step itself only looks for the file name, so the message above it is checked
                // here.
                EXPECT_TRUE(LOAD_ERROR.on(host::ScreenReader(m)));
            }};
}

std::filesystem::path c_folder(pc::Machine& m) {
    // Relies on C: being the first drive in the configuration.
    return m.config().drives.front().host_dir;
}

// The file goes, or the drive fails, between the listing, which opens on it, and the Enter that
// picks it.
Step picked_after(std::function<void(pc::Machine&)> change) {
    return {{4, 3, "S.612"}, {KEY_ENTER}, std::move(change)};
}

TEST(LoadCommand, AFileThatCannotBeReadIsReportedAndChangesNothing) {
    const Sample s = sample_of(3);
    std::string bad_end = file_syx(s);
    // The length stays right and only the last byte is wrong, so the import panel appears before
    // the error does.
    bad_end.back() = '\x00';
    const Step pick = {DIRECTORY, {KEY_ENTER}};
    // Each bad file misses by little: the .612 file lacks one byte, and the .SMP header declares
    // 32257 points where 32256 follow, which leaves the file two bytes short.
    const FaultCase cases[] = {
        {"cancelled", "S.612", file_612(s), {{DIRECTORY, {KEY_ESC}}}, Outcome::Unchanged},
        {"a short .612 file",
         "S.612",
         file_612(s).substr(0, FILE_612_BYTES - 1),
         {pick, load_error("S.612")},
         Outcome::Refused},
        {"a .SYX file without its last F7",
         "S.SYX",
         bad_end,
         {pick, {SYX_IMPORT, {}}, load_error("S.SYX")},
         Outcome::Refused},
        {"a .SMP file shorter than its count",
         "S.SMP",
         file_smp(SAMPLE_COUNT + 1),
         {pick, load_error("S.SMP")},
         Outcome::Refused},
        {"a .SMP file of no points", "S.SMP", file_smp(0), {pick, load_error("S.SMP")}, Outcome::Refused},
        {"a file gone before it was picked",
         "S.612",
         file_612(s),
         {picked_after([](pc::Machine& m) { std::filesystem::remove(c_folder(m) / "S.612"); }),
          load_error("S.612")},
         Outcome::Refused,
         "File not found."},
        {"a read fault",
         "S.612",
         file_612(s),
         {picked_after([](pc::Machine& m) { m.dos().inject_fault('C', pc::DosFault::ReadError); }),
          load_error("S.612")},
         Outcome::Refused},
        {"a drive not ready",
         "S.612",
         file_612(s),
         {picked_after([](pc::Machine& m) { m.dos().inject_fault('C', pc::DosFault::NotReady); }),
          {NOT_READY, {KEY_ENTER}},
          load_error("S.612")},
         Outcome::Refused},
        {"a card that stays busy",
         "S.612",
         file_612(s),
         {pick, {TRANSFER, {}}, {SEND_ERROR, {KEY_ENTER}}},
         Outcome::Loaded,
         nullptr,
         true},
        // The transfer panel only flashes up: every exchange fails at once.
        {"no MIDI interface (-N)", "S.612", file_612(s), {pick}, Outcome::Loaded, nullptr, false, true},
    };
    for (const FaultCase& c : cases) {
        pc::MachineConfig config;
        config.mpu_busy_stuck = c.card_stuck;
        Transfer x(midi_test::sim_options(), config);
        // A global that outlives the machine, so it is set for each case and switched on again
        // after the loop for later tests.
        mpu_enabled = !c.midi_off;
        x.f.folder.write(c.file, c.bytes);
        // Builds the mask from the last dot on: "S.SYX" gives "*.SYX".
        std::strcpy(current_mask, (std::string("*") + std::strrchr(c.file, '.')).c_str());
        // The reference for refused and cancelled loads, taken once the machine is set up and
        // before the load runs.
        const std::string memory = sample_memory();
        const std::string before = host::ScreenReader(x.machine()).dump();
        // DOS messages are printed at the text cursor, so it gets a fixed place before the load.
        cursor_set(20, 0);
        EXPECT_EQ(x.run(load_to_s612, c.steps), c.steps.size()) << c.name;
        x.machine().dos().inject_fault('C', pc::DosFault::None);
        // Holds for the Loaded cases too, since there the interface is stuck or switched off.
        EXPECT_TRUE(x.sim->received().empty()) << c.name << ": nothing reaches the S612";
        EXPECT_FALSE(x.f.shows(TRANSFER.text)) << c.name;
        // Only a refused file rings the bell; a failed send shows its panel without it.
        EXPECT_EQ(x.bells(), c.outcome == Outcome::Refused ? 1u : 0u) << c.name;
        if (c.outcome == Outcome::Loaded) {
            EXPECT_EQ(sample_memory(), scrubbed(s.memory())) << c.name;
            // A loaded file has replaced the sample, so the checks below for unchanged memory and
            // screen do not apply.
            continue;
        }
        EXPECT_EQ(sample_memory(), memory) << c.name << ": the sample in memory is as it was";
        if (c.printed) {
            EXPECT_TRUE(x.f.shows(c.printed)) << c.name;
        } else {
            EXPECT_EQ(host::ScreenReader(x.machine()).dump(), before)
                << c.name << ": the waveform is not redrawn and nothing is printed";
        }
    }
    mpu_enabled = 1;
}

}  // namespace
