#include <gtest/gtest.h>

#include <algorithm>
#include <complex>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "commands/host_requests.h"
#include "commands/load_command.h"
#include "commands/save_command.h"
#include "data/file_panels.h"
#include "files/file_sound.h"
#include "host/sound/sound_codecs.h"
#include "pc/sound_service.h"
#include "program/transfer_fixture.h"
#include "support/sound_files.h"
#include "support/temp_folder.h"

namespace {

using namespace transfer_test;
using files_test::sample_memory;

constexpr Shown SOUND_CONVERSION = {6, 26, "FILE CONVERSION IN PROGRESS", 1};

// The conversion panel once the file is read, waiting for a key.
constexpr Shown CONVERSION_DONE = {7, 25, "Press mouse button or any key"};

// The sample-file PC with the host's codecs behind its sound file service.
struct SoundTransfer : Transfer {
    explicit SoundTransfer(pc::MachineConfig config = {}) : Transfer(midi_test::sim_options(), config) {
        machine().sound().set_codecs(&codecs);
    }
    ~SoundTransfer() { machine().sound().set_codecs(nullptr); }

    std::string path(const char* name) const { return (f.folder.path() / name).string(); }
    // The file dropped on the window and taken at the main loop.
    size_t drop(const std::string& host_path, std::vector<Step> steps) {
        machine().sound().drop(host_path);
        return main_loop_pass(std::move(steps));
    }
    size_t main_loop_pass(std::vector<Step> steps) {
        return run(
            [] {
                host_request_handler(nullptr, 0);
                return int16_t{0};
            },
            std::move(steps));
    }

    host::SoundCodecs codecs;
};

std::vector<uint16_t> store() {
    std::vector<uint16_t> samples(SAMPLE_COUNT);
    for (uint16_t i = 0; i < SAMPLE_COUNT; ++i) samples[i] = sample_get(i);
    return samples;
}

// A file loaded straight through the reader, as the drop and the load call it.
std::vector<uint16_t> loaded(const std::string& name) {
    EXPECT_EQ(load_sound_file(name.c_str()), 1) << name;
    return store();
}

// Magnitudes of the Blackman-Harris windowed spectrum, 32768 points.
std::vector<double> spectrum(const std::vector<uint16_t>& samples) {
    constexpr size_t N = 32768;
    std::vector<std::complex<double>> x(N);
    const size_t n = samples.size();
    for (size_t i = 0; i < n; ++i) {
        const double t = 2 * test::PI * i / (n - 1);
        const double w =
            0.35875 - 0.48829 * std::cos(t) + 0.14128 * std::cos(2 * t) - 0.01168 * std::cos(3 * t);
        x[i] = (samples[i] - 2048.0) * w;
    }
    for (size_t i = 1, j = 0; i < N; ++i) {
        size_t bit = N >> 1;
        for (; j & bit; bit >>= 1) j ^= bit;
        j ^= bit;
        if (i < j) std::swap(x[i], x[j]);
    }
    for (size_t len = 2; len <= N; len <<= 1) {
        const std::complex<double> step = std::polar(1.0, -2 * test::PI / len);
        for (size_t i = 0; i < N; i += len) {
            std::complex<double> w = 1;
            for (size_t k = 0; k < len / 2; ++k, w *= step) {
                const std::complex<double> a = x[i + k], b = x[i + k + len / 2] * w;
                x[i + k] = a + b;
                x[i + k + len / 2] = a - b;
            }
        }
    }
    std::vector<double> out(N / 2);
    for (size_t i = 0; i < N / 2; ++i) out[i] = std::abs(x[i]);
    return out;
}

// A 1 kHz tone at 44.1 kHz, -6 dBFS, comes out at its level, clean of harmonics and aliases, the
// same on every load (the dither has a fixed seed); a 20 kHz tone, above the new Nyquist, is gone.
TEST(SoundFiles, ResamplesToTheS612RateKeepingTheLevelAndDroppingWhatItCannotHold) {
    SoundTransfer x;
    const test::SoundSpec shape;
    ASSERT_TRUE(test::write_sound(x.path("TONE.WAV"), shape, test::sine(1000, shape, 0.5, 88200)));
    ASSERT_TRUE(test::write_sound(x.path("HIGH.WAV"), shape, test::sine(20000, shape, 0.5, 88200)));
    const std::vector<uint16_t> tone = loaded("TONE.WAV");
    EXPECT_NEAR(test::level_db(tone), -6.02, 0.1);
    const std::vector<double> bins = spectrum(tone);
    const size_t peak = 1024;  // 1 kHz at 32 kHz in 32768 points
    EXPECT_EQ(std::max_element(bins.begin(), bins.end()) - bins.begin(), peak);
    double worst = 0;
    for (size_t i = 8; i < bins.size(); ++i)
        if (i + 8 < peak || i > peak + 8) worst = std::max(worst, bins[i]);
    EXPECT_LT(test::db(worst / bins[peak]), -70);
    EXPECT_TRUE(loaded("TONE.WAV") == tone) << "the dither repeats";
    EXPECT_LT(test::level_db(loaded("HIGH.WAV")), -60);
}

// A level between two 12-bit steps is dithered about itself, never cut down: 100.25 steps from the
// centre comes out at 100.25 on average over the 32256 samples, above the centre and below. The
// dither starts from one fixed seed, so the file gives these same first samples on every load.
TEST(SoundFiles, ALevelBetweenStepsIsDitheredAboutItselfFromAFixedSeed) {
    SoundTransfer x;
    const test::SoundSpec shape{SF_FORMAT_WAV | SF_FORMAT_FLOAT, 32000, 1};
    for (const double level : {100.25, -100.25}) {
        ASSERT_TRUE(test::write_sound(x.path("LEVEL.WAV"), shape,
                                      std::vector<float>(32256, static_cast<float>(level / 2048))));
        const std::vector<uint16_t> samples = loaded("LEVEL.WAV");
        double sum = 0;
        for (uint16_t s : samples) sum += s - 2048.0;
        EXPECT_NEAR(sum / 32256, level, 0.02) << level;
        if (level > 0) {
            EXPECT_EQ(std::vector<uint16_t>(samples.begin(), samples.begin() + 12),
                      (std::vector<uint16_t>{2148, 2149, 2148, 2148, 2148, 2148, 2148, 2147, 2148, 2149, 2148,
                                             2148}));
        }
    }
}

struct KindCase {
    const char* name;
    test::SoundSpec shape;
    size_t frames;
    const char* type;        // on the panel
    const char* conversion;  // on the panel
    const char* cut;
};

// The panel tells what the file is and what became of it; the channels are mixed by their mean,
// a short file is padded with silence, a long one keeps its start.
TEST(SoundFiles, ReadsWavAiffAndFlacOfAnyShapeAndTellsOnThePanel) {
    const KindCase cases[] = {
        {"S.WAV",
         {SF_FORMAT_WAV | SF_FORMAT_PCM_16, 44100, 2},
         88200,
         "WAV 44100 Hz 2 ch 16 bit",
         "resampled to 32000 Hz",
         "31744"},
        {"S.AIF",
         {SF_FORMAT_AIFF | SF_FORMAT_PCM_24, 48000, 1},
         4800,
         "AIFF 48000 Hz 1 ch 24 bit",
         "resampled to 32000 Hz",
         "0"},
        {"S.FLA",
         {SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 32000, 3},
         20000,
         "FLAC 32000 Hz 3 ch 16 bit",
         "none, already 32000 Hz",
         "0"},
        {"S.WAV",
         {SF_FORMAT_WAV | SF_FORMAT_FLOAT, 32000, 1},
         40000,
         "WAV 32000 Hz 1 ch 32 bit",
         "none, already 32000 Hz",
         "7744"},
    };
    for (const KindCase& c : cases) {
        SoundTransfer x;
        ASSERT_TRUE(test::write_sound(x.path(c.name), c.shape, test::sine(500, c.shape, 0.25, c.frames)))
            << c.name;
        std::string type, cut, conversion;
        // Each was cut or padded: the panel stays until a key.
        const Step panel = {CONVERSION_DONE, {KEY_ENTER}, [&](pc::Machine&) {
                                type = x.f.cells(12, 32, static_cast<int>(std::strlen(c.type)));
                                conversion = x.f.cells(14, 32, static_cast<int>(std::strlen(c.conversion)));
                                cut = x.f.cells(16, 32, static_cast<int>(std::strlen(c.cut)) + 1);
                            }};
        EXPECT_EQ(x.drop(x.path(c.name), {panel, {TRANSFER, {}}}), 2u) << c.name;
        EXPECT_EQ(type, c.type) << c.name;
        EXPECT_EQ(conversion, c.conversion) << c.name;
        EXPECT_EQ(cut, std::string(c.cut) + " ") << c.name;
        const std::vector<uint16_t> samples = store();
        const size_t made = c.frames * 32000 / c.shape.rate;
        EXPECT_NEAR(test::level_db({samples.begin() + 100,
                                    samples.begin() + std::min<size_t>(made, SAMPLE_COUNT) - 100}),
                    -12.04, 0.2)
            << c.name;
        if (made < SAMPLE_COUNT) {
            EXPECT_TRUE(std::all_of(samples.begin() + made + 50, samples.end(), [](uint16_t s) {
                return s == 0x800;
            })) << c.name;
        }
        EXPECT_TRUE(midi_test::samples_of(x.sim->memory()) == samples) << c.name << ": sent to the S612";
    }
}

// A file dropped while a command runs waits for the main loop: the command goes on undisturbed.
TEST(SoundFiles, ADropWhileACommandRunsWaitsForTheMainLoop) {
    SoundTransfer x;
    const test::SoundSpec shape;
    ASSERT_TRUE(test::write_sound(x.path("TONE.WAV"), shape, test::sine(1000, shape, 0.5, 4410)));
    const std::string before = sample_memory();
    const Step prompt = {
        FILENAME_PROMPT, {KEY_ESC}, [&](pc::Machine& m) { m.sound().drop(x.path("TONE.WAV")); }};
    EXPECT_EQ(x.run(save_to_disk, {prompt}), 1u);
    EXPECT_TRUE(sample_memory() == before);
    EXPECT_TRUE(x.machine().sound().drop_waiting());
    EXPECT_EQ(x.main_loop_pass({{CONVERSION_DONE, {KEY_ENTER}}, {TRANSFER, {}}}), 2u);
    EXPECT_FALSE(x.machine().sound().drop_waiting());
    // A tenth of a second of the tone at -6 dB, then silence.
    EXPECT_NEAR(test::level_db(store()), -6.02 + 10 * std::log10(3200.0 / SAMPLE_COUNT), 0.2);
}

// The host's sound output as the PC hands it the values; none when `present` is false.
struct HeardAudio final : pc::Audio {
    explicit HeardAudio(bool output) : present(output) {}
    void beep(unsigned, unsigned) override {}
    bool play(const std::vector<int16_t>& values, unsigned hz) override {
        heard = values;
        rate = hz;
        return present;
    }
    bool present;
    std::vector<int16_t> heard;
    unsigned rate = 0;
};

// F12 in the window asks at the main loop: the store goes out as 16-bit values at the sound rate;
// with no sound output the status line says so.
TEST(SoundFiles, AListenRequestPlaysTheStoreOrTellsThereIsNoSoundOutput) {
    for (const bool present : {true, false}) {
        pc::MachineConfig config;
        config.sound_rate = 16000;
        SoundTransfer x(config);
        HeardAudio audio(present);
        x.machine().set_audio(&audio);
        midi_test::store_fill(x.sim->memory());
        x.machine().sound().request_listen();
        EXPECT_EQ(host_request_handler(nullptr, 0), CONSUMED);
        EXPECT_EQ(host_request_handler(nullptr, 0), 0) << "asked once, played once";
        ASSERT_EQ(audio.heard.size(), 32256u);
        for (uint16_t i = 0; i < SAMPLE_COUNT; ++i)
            ASSERT_EQ(audio.heard[i], (sample_get(i) - 0x800) * 16) << i;
        EXPECT_EQ(audio.rate, 16000u);
        EXPECT_EQ(x.f.cells(2, 44, 28) == "No sound output to listen on", !present);
        x.machine().set_audio(nullptr);
    }
}

struct SaveCase {
    const char* typed;
    const char* file;
    const char* magic;
    size_t magic_at;
    uint32_t rate;
};

// Fetched from the S612, saved as a sound file and dropped back: the store comes back byte for
// byte, with no dither on what the program wrote.
TEST(SoundFiles, ASavedWavOrAiffDroppedBackGivesTheSameStore) {
    const SaveCase cases[] = {
        {"x.wav", "X.WAV", "WAVE", 8, 32000},
        {"KICK.AIF", "KICK.AIF", "AIFF", 8, 32000},
        {"LOW.WAV", "LOW.WAV", "WAVE", 8, 22050},
    };
    for (const SaveCase& c : cases) {
        pc::MachineConfig config;
        config.sound_rate = c.rate;
        std::string fetched, file;
        {
            SoundTransfer x(config);
            const std::vector<Step> fetch = {{FILENAME_PROMPT, typed(c.typed)}, {TRANSFER, {}}};
            EXPECT_EQ(x.run(save_to_disk, fetch), 2u) << c.typed;
            fetched = sample_memory().substr(SAMPLE_HEADER_BYTES);
            file = x.f.folder.read(c.file);
        }
        EXPECT_EQ(file.substr(c.magic_at, 4), c.magic) << c.typed;
        EXPECT_GE(file.size(), SAMPLE_COUNT * 2u) << c.typed;
        // A fresh PC, its store silent: only the file can bring the sample back.
        SoundTransfer x(config);
        x.f.folder.write(c.file, file);
        EXPECT_EQ(x.drop(x.path(c.file), {{TRANSFER, {}}}), 1u) << c.typed;
        EXPECT_TRUE(sample_memory().substr(SAMPLE_HEADER_BYTES) == fetched) << c.typed;
        EXPECT_TRUE(fetched != std::string(SAMPLE_STORE_BYTES, '\0')) << c.typed;
    }
    // The WAV holds (sample - 0x800) x 16 from byte 44, at the rate asked for.
    SoundTransfer x;
    EXPECT_EQ(x.run(save_to_disk, {{FILENAME_PROMPT, typed("V.WAV")}, {TRANSFER, {}}}), 2u);
    const std::string wav = x.f.folder.read("V.WAV");
    ASSERT_EQ(wav.size(), 44u + 2 * 32256);
    EXPECT_EQ(files_test::byte_at(wav, 24) | files_test::byte_at(wav, 25) << 8, 32000);
    for (uint16_t i = 0; i < SAMPLE_COUNT; i += 997) {
        const auto v = static_cast<int16_t>(files_test::byte_at(wav, 44 + 2 * i) |
                                            files_test::byte_at(wav, 45 + 2 * i) << 8);
        EXPECT_EQ(v, (sample_get(i) - 0x800) * 16) << i;
    }
}

enum class Made { Garbage, NoFrames };

struct RefusedCase {
    const char* name;
    Made made;
    const char* reason;
};

// All or nothing: a file that cannot be read leaves memory and the S612 as they were and says why.
TEST(SoundFiles, AFileThatCannotBeReadChangesNothingAndSaysWhy) {
    const RefusedCase cases[] = {
        {"NOISE.WAV", Made::Garbage, "not a sound file this program reads"},
        {"EMPTY.WAV", Made::NoFrames, "no sample frames in the file"},
    };
    for (const RefusedCase& c : cases) {
        SoundTransfer x;
        const std::string path = x.path(c.name);
        if (c.made == Made::Garbage) x.f.folder.write(c.name, files_test::pattern(5000, 3));
        const size_t frames = c.made == Made::NoFrames ? 0 : 100;
        if (c.made != Made::Garbage) {
            ASSERT_TRUE(test::write_sound(path, {}, test::sine(100, {}, 0.5, frames)));
        }
        const std::string before = sample_memory();
        std::string reason;
        const Step refused = {LOAD_ERROR, {KEY_ENTER}, [&](pc::Machine&) {
                                  const int col = 40 - static_cast<int>(std::strlen(c.reason)) / 2;
                                  reason = x.f.cells(11, col, static_cast<int>(std::strlen(c.reason)));
                              }};
        EXPECT_EQ(x.drop(path, {refused}), 1u) << c.name;
        EXPECT_EQ(reason, c.reason) << c.name;
        EXPECT_EQ(x.bells(), 1u) << c.name;
        EXPECT_TRUE(sample_memory() == before) << c.name;
        EXPECT_TRUE(x.sim->received().empty()) << c.name;
    }
}

// A file outside every drive is reached through a spare letter and loads. Values beyond full scale
// are clipped and counted on the panel, which then stays until a key; a file that fits exactly
// and clips nothing leaves the panel at once.
TEST(SoundFiles, AFileOutsideTheDrivesLoadsAndThePanelCountsWhatWasClipped) {
    test::TempFolder elsewhere;
    const test::SoundSpec shape{SF_FORMAT_WAV | SF_FORMAT_FLOAT, 32000, 1};
    std::vector<float> frames(SAMPLE_COUNT, 0.25f);
    ASSERT_TRUE(test::write_sound((elsewhere.path() / "EXACT.WAV").string(), shape, frames));
    for (size_t i = 0; i < 10; ++i) frames[i * 1000] = 1.5f;
    ASSERT_TRUE(test::write_sound((elsewhere.path() / "LOUD.WAV").string(), shape, frames));
    SoundTransfer x;
    std::string clipped;
    const Step panel = {CONVERSION_DONE, {KEY_ENTER}, [&](pc::Machine&) { clipped = x.f.cells(10, 32, 3); }};
    EXPECT_EQ(x.drop((elsewhere.path() / "LOUD.WAV").string(), {panel, {TRANSFER, {}}}), 2u);
    EXPECT_EQ(clipped, "10 ");
    EXPECT_EQ(sample_get(0), 0x800 + 2047);
    EXPECT_EQ(sample_get(1), 0x800 + 512);
    SoundTransfer y;
    EXPECT_EQ(y.drop((elsewhere.path() / "EXACT.WAV").string(), {{TRANSFER, {}}}), 1u);
    EXPECT_EQ(sample_get(0), 0x800 + 512);
}

// A file deep in folders is named on the panel by its own name, inside the frame, not by its path.
TEST(SoundFiles, AFileDeepInFoldersIsNamedInsideThePanel) {
    SoundTransfer x;
    const std::string deep = "FOLDER01/FOLDER02/FOLDER03/FOLDER04/FOLDER05/FOLDER06/FOLDER07";
    std::filesystem::create_directories(x.path(deep.c_str()));
    x.f.folder.write(deep + "/DEEP.WAV", files_test::pattern(5000, 3));
    std::string row;
    const Step refused = {
        LOAD_ERROR, {KEY_ENTER}, [&](pc::Machine&) { row = x.f.cells(LOAD_ERROR_NAME_ROW, 0, 80); }};
    EXPECT_EQ(x.drop(x.path((deep + "/DEEP.WAV").c_str()), {refused}), 1u);
    const size_t at = row.find("DEEP.WAV");
    ASSERT_NE(at, std::string::npos) << row;
    EXPECT_EQ(row.find("FOLDER"), std::string::npos) << row;
    EXPECT_GT(at, 15u);
    EXPECT_LT(at + 8, 65u);
}

}  // namespace
