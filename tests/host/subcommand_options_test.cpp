// The subcommands' options as a user types them, through the built binary on real files: what
// part of a sound file is taken and at what level, where outputs go, what info answers, and the
// status of every way a run can end.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <csignal>
#include <limits>
#include <thread>

#include "support/sound_files.h"
#include "support/subcommand_fixture.h"

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;
using test::sample_612;
using SubcommandOptions = test::SubcommandRuns;

struct StatusCase {
    std::vector<std::string> args;
    int status;
    const char* error;  // a part of standard error
};

// Each fault of a command line is status 2 and named, and nothing is written.
TEST_F(SubcommandOptions, AMistypedOrMisplacedWordIsBadUsage) {
    put("a.612", sample_612());
    const StatusCase cases[] = {
        {{"sedn", "a.612"}, 2, "korvanta: unknown subcommand 'sedn' (did you mean 'send'?)\n"},
        {{"cnovert", "a.612"}, 2, "unknown subcommand 'cnovert' (did you mean 'convert'?)"},
        {{"frobnicate"}, 2, "korvanta: unknown subcommand 'frobnicate'\n"},
        {{"detect", "--channel", "3"}, 2, "detect: --channel does not apply"},
        {{"info", "--channel", "5", "a.612"}, 2, "info: --channel does not apply"},
        {{"info", "-n", "a.612"}, 2, "info: -n does not apply"},
        {{"send", "--json", "a.612"}, 2, "send: --json does not apply"},
        {{"info", "--midi", "sim", "a.612"}, 2, "info: --midi does not apply"},
        {{"send", "a.612", "--screenshot", "s.png"}, 2, "send: --screenshot is for the window"},
        {{"send", "a.612", "--script", "s.txt"}, 2, "send: --script is for the window"},
        {{"convert", "a.612", "--to", "syx", "--fullscreen"}, 2, "--fullscreen is for the window"},
        {{"--adapter", "cga", "info", "a.612"}, 2, "info: --adapter is for the window"},
        {{"play", "--headless", "a.612"}, 2, "play: --headless is for the window"},
        {{"convert", "a.612", "--to", "mp3"}, 2, "--to: no writer for 'mp3' files"},
        {{"convert", "a.612", "-o", "x.mp3"}, 2, "no writer for '.MP3' files"},
        {{"convert", "a.612", "a.612", "-o", "one.612"}, 2, "convert: -o takes one input"},
        {{"convert", "a.612", "-o", "nowhere/", "--to", "syx"}, 2, "nowhere/: no such folder"},
        {{"convert", "a.612", "-o", "-"}, 2, "convert: -o - needs --to"},
        {{"send", "--midi", "none", "a.612"}, 2, "send: no MIDI interface"},
        {{"fetch", "--midi", "none", "b.612"}, 2, "fetch: no MIDI interface"},
        {{"detect", "--midi", "none"}, 2, "detect: no MIDI interface"},
        {{"send", "--midi", "device:" + path("no-such-line"), "a.612"}, 2, "no-such-line"},
        {{"info", "--start", "soon", "a.612"}, 2, "--start: 'soon' is not a time"},
        {{"info", "--length", "-1", "a.612"}, 2, "--length: '-1' is not a time"},
        {{"info", "--length", "1.5f", "a.612"}, 2, "--length: '1.5f' is not a time"},
        {{"info", "--gain", "loud", "a.612"}, 2, "--gain: 'loud' is not a gain"},
        {{"info", "--mix", "up", "a.612"}, 2, "--mix: 'up' is not mean, left, right"},
        {{"fetch", "--series", "disk.612"}, 2, "--series: 'disk.612' needs one number"},
        {{"fetch", "--series", "%s-%d.612"}, 2, "needs one number"},
    };
    for (const StatusCase& c : cases) {
        EXPECT_EQ(korvanta(c.args), c.status) << c.args[0] << " " << c.error;
        EXPECT_NE(err().find(c.error), std::string::npos) << err();
    }
    EXPECT_EQ(files(), std::vector<std::string>{"a.612"});
}

// The host's options may come before the subcommand's word, as a user puts them.
TEST_F(SubcommandOptions, OptionsBeforeTheSubcommandApply) {
    const test::SoundSpec shape{SF_FORMAT_WAV | SF_FORMAT_PCM_16, 16000, 1};
    ASSERT_TRUE(test::write_sound(path("a.wav"), shape, test::sine(500, shape, 0.5, 16000)));
    ASSERT_EQ(korvanta({"--rate", "16000", "convert", "a.wav", "--to", "612"}), 0) << err();
    // Read at its own rate: no resampling, the rest padded.
    EXPECT_EQ(err(), "a.wav: 16000 Hz 1 ch 16 bit, 1.000 s; padded 16256 samples\n");
    EXPECT_EQ(fs::file_size(path("a.612")), 48448u);
}

struct ReportCase {
    std::vector<std::string> options;
    const char* line;
};

// One line on standard error tells what each import did; -q keeps it quiet.
TEST_F(SubcommandOptions, EachImportSaysWhatItTookCutAndPadded) {
    const test::SoundSpec kick{SF_FORMAT_WAV | SF_FORMAT_PCM_24, 44100, 2};
    ASSERT_TRUE(test::write_sound(path("kick.wav"), kick, test::sine(100, kick, 0.5, 22579)));
    const test::SoundSpec longer{SF_FORMAT_WAV | SF_FORMAT_PCM_16, 48000, 2};
    ASSERT_TRUE(test::write_sound(path("long.wav"), longer, test::sine(300, longer, 0.5, 480000)));
    const ReportCase cases[] = {
        {{"kick.wav"},
         "kick.wav: 44100 Hz 2 ch 24 bit, 0.512 s; resampled to 32000 Hz; padded 15872 samples\n"},
        {{"long.wav"}, "long.wav: 48000 Hz 2 ch 16 bit, 10.000 s; resampled to 32000 Hz; 8.992 s cut\n"},
        {{"long.wav", "--start", "1.5", "--length", "250ms"},
         "long.wav: 48000 Hz 2 ch 16 bit, 10.000 s; 0.250 s from 1.500 s; resampled to 32000 Hz; padded "
         "24256 "
         "samples\n"},
        {{"long.wav", "--start", "9.5s"},
         "long.wav: 48000 Hz 2 ch 16 bit, 10.000 s; 0.500 s from 9.500 s; resampled to 32000 Hz; padded "
         "16256 "
         "samples\n"},
        {{"long.wav", "--start", "48000f", "--length", "24000f"},
         "long.wav: 48000 Hz 2 ch 16 bit, 10.000 s; 0.500 s from 1.000 s; resampled to 32000 Hz; padded "
         "16256 "
         "samples\n"},
        {{"long.wav", "--rate", "8000", "--length", "4"},
         "long.wav: 48000 Hz 2 ch 16 bit, 10.000 s; 4.000 s from 0.000 s; resampled to 8000 Hz; padded 256 "
         "samples\n"},
        {{"-q", "long.wav"}, ""},
    };
    for (const ReportCase& c : cases) {
        std::vector<std::string> args{"convert", "--to", "612", "-o", path("out/")};
        fs::create_directories(path("out"));
        args.insert(args.end(), c.options.begin(), c.options.end());
        EXPECT_EQ(korvanta(args), 0) << err();
        EXPECT_EQ(err(), c.line);
    }
    EXPECT_EQ(korvanta({"info", "long.wav", "--start", "10"}), 1);
    EXPECT_NE(err().find("long.wav: --start is past the file's end (480000 frames)"), std::string::npos)
        << err();
}

// The 16-bit values of a WAV file this program wrote.
std::vector<int16_t> wav_values(const std::string& file) {
    SF_INFO info{};
    SNDFILE* f = sf_open(file.c_str(), SFM_READ, &info);
    std::vector<int16_t> values(static_cast<size_t>(info.frames));
    if (f) sf_read_short(f, values.data(), info.frames);
    sf_close(f);
    return values;
}

// NaN is silence and whatever lies beyond full scale is cut to it before the resampler: one NaN,
// +Inf, -Inf and 1e10 in a float file gave 4666 full-scale samples at 48 kHz, and a word of none.
TEST_F(SubcommandOptions, NotANumberIsSilenceAndBeyondFullScaleIsClippedAndCounted) {
    const test::SoundSpec shape{SF_FORMAT_WAV | SF_FORMAT_FLOAT, 48000, 1};
    std::vector<float> frames(4800, 0.0f);
    frames[1000] = std::numeric_limits<float>::quiet_NaN();
    frames[2000] = std::numeric_limits<float>::infinity();
    frames[3000] = -std::numeric_limits<float>::infinity();
    frames[4000] = 1e10f;
    ASSERT_TRUE(test::write_sound(path("odd.wav"), shape, frames));
    ASSERT_EQ(korvanta({"convert", "odd.wav", "-o", path("out.wav")}), 0) << err();
    EXPECT_EQ(err(),
              "odd.wav: 48000 Hz 1 ch 32 bit, 0.100 s; resampled to 32000 Hz; 3 clipped; padded 29056 "
              "samples\n");
    const std::vector<int16_t> values = wav_values(path("out.wav"));
    ASSERT_EQ(values.size(), 32256u);
    // Three clipped impulses ring through the resampler: a few samples touch full scale, no bursts.
    const auto full =
        std::count_if(values.begin(), values.end(), [](int16_t v) { return std::abs(v) >= 2047 * 16; });
    EXPECT_LE(full, 6);
    // NaN alone: silence.
    std::vector<float> nan_only(4800, 0.0f);
    nan_only[100] = std::numeric_limits<float>::quiet_NaN();
    ASSERT_TRUE(test::write_sound(path("nan.wav"), shape, nan_only));
    ASSERT_EQ(korvanta({"info", "--json", "nan.wav"}), 0) << err();
    const nlohmann::json info = nlohmann::json::parse(out());
    EXPECT_EQ(info["peak_steps"], 0);
    EXPECT_EQ(info["clipped_samples"], 0);
}

struct LevelCase {
    std::vector<std::string> options;
    int peak_low, peak_high;  // 12-bit steps from the centre
    int clipped;
    double dc;  // the mean of the 32256 samples, in steps
};

// Levels and channels chosen: the taken part's peak to full scale, a gain in dB with its clipped
// count, one channel alone. The file: 1000 frames at the S612's rate, left +0.25, right -0.125.
TEST_F(SubcommandOptions, TheLevelAndTheChannelAreTheUsersToChoose) {
    const test::SoundSpec shape{SF_FORMAT_WAV | SF_FORMAT_FLOAT, 32000, 2};
    std::vector<float> frames;
    for (int i = 0; i < 1000; ++i) frames.insert(frames.end(), {0.25f, -0.125f});
    ASSERT_TRUE(test::write_sound(path("two.wav"), shape, frames));
    const LevelCase cases[] = {
        // The mean, 0.0625 of full scale: 128 steps on 1000 samples.
        {{}, 128, 128, 0, 128.0 * 1000 / 32256},
        {{"--mix", "left"}, 512, 512, 0, 512.0 * 1000 / 32256},
        {{"--mix", "right"}, 256, 256, 0, -256.0 * 1000 / 32256},
        {{"--mix", "1"}, 512, 512, 0, 512.0 * 1000 / 32256},
        {{"--normalize"}, 2047, 2047, 0, 2047.0 * 1000 / 32256},
        {{"--mix", "right", "--normalize"}, 2047, 2047, 0, -2047.0 * 1000 / 32256},
        // +24.08 dB is 16 times: 0.0625 becomes full scale and beyond.
        {{"--gain", "24.1"}, 2047, 2047, 1000, 2047.0 * 1000 / 32256},
        {{"--gain", "-6.0206"}, 63, 65, 0, 64.0 * 1000 / 32256},
    };
    for (const LevelCase& c : cases) {
        std::vector<std::string> args{"info", "--json", "-q", "two.wav"};
        args.insert(args.end(), c.options.begin(), c.options.end());
        ASSERT_EQ(korvanta(args), 0) << err();
        const nlohmann::json info = nlohmann::json::parse(out());
        EXPECT_GE(info["peak_steps"].get<int>(), c.peak_low) << args.back();
        EXPECT_LE(info["peak_steps"].get<int>(), c.peak_high) << args.back();
        EXPECT_EQ(info["clipped_samples"], c.clipped) << args.back();
        EXPECT_NEAR(info["dc_offset_steps"].get<double>(), c.dc, 0.05) << args.back();
    }
    EXPECT_EQ(korvanta({"info", "two.wav", "--mix", "3"}), 1);
    EXPECT_NE(err().find("--mix 3: the file has 2 channels"), std::string::npos) << err();
}

// A file name is bytes: each sequence that is not UTF-8 is one U+FFFD in the JSON (the longest start
// that could have been one), valid UTF-8 stays as it is, control characters are escaped.
TEST_F(SubcommandOptions, InfoJsonIsValidUtf8WhateverTheFileName) {
    const std::string R = "\xEF\xBF\xBD";  // U+FFFD
    const std::pair<std::string, std::string> names[] = {
        {"bad\xff\xfe.612", "bad" + R + R + ".612"},                                   // never a start
        {"cut \xe2\x82x.612", "cut " + R + "x.612"},                                   // cut short
        {"sur\xed\xa0\x80.612", "sur" + R + R + R + ".612"},                           // a surrogate
        {"over\xc0\xaf.612", "over" + R + R + ".612"},                                 // an overlong form
        {"big\xf4\x90\x80\x80.612", "big" + R + R + R + R + ".612"},                   // above U+10FFFF
        {"\xc3\xbcn \xf0\x9f\x8e\xb9\x01.612", "\xc3\xbcn \xf0\x9f\x8e\xb9\x01.612"},  // as it is
    };
    std::vector<std::string> args{"info", "--json", "-q"};
    for (const auto& [name, shown] : names) {
        put(name, sample_612());
        args.push_back(name);
    }
    ASSERT_EQ(korvanta(args), 0) << err();
    EXPECT_NE(out().find("\\u0001.612\""), std::string::npos) << out();
    std::istringstream lines(out());
    for (const auto& [name, shown] : names) {
        std::string line;
        ASSERT_TRUE(std::getline(lines, line)) << out();
        const nlohmann::json info = nlohmann::json::parse(line);
        EXPECT_EQ(info["file"], path(shown)) << line;
    }
}

// info answers by content: a FLAC file named .wav is FLAC; one JSON object a line, parsed.
TEST_F(SubcommandOptions, InfoTellsTheSourceAndWhatAnImportTakesAsJson) {
    const test::SoundSpec flac{SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 32000, 1};
    ASSERT_TRUE(test::write_sound(path("short.wav"), flac, test::sine(440, flac, 0.5, 3200)));
    put("a.612", sample_612());
    ASSERT_EQ(korvanta({"info", "--json", "short.wav", "a.612"}), 0) << err();
    std::istringstream lines(out());
    std::string first, second, none;
    std::getline(lines, first);
    std::getline(lines, second);
    EXPECT_FALSE(std::getline(lines, none));
    const nlohmann::json sound = nlohmann::json::parse(first);
    EXPECT_EQ(sound["file"], path("short.wav"));
    EXPECT_EQ(sound["format"], "FLAC");
    EXPECT_EQ(sound["source_rate"], 32000);
    EXPECT_EQ(sound["source_channels"], 1);
    EXPECT_EQ(sound["source_bits"], 16);
    EXPECT_EQ(sound["source_frames"], 3200);
    EXPECT_DOUBLE_EQ(sound["source_seconds"].get<double>(), 0.1);
    EXPECT_EQ(sound["length_samples"], 3200);
    EXPECT_EQ(sound["padded_samples"], 29056);
    EXPECT_EQ(sound["cut_samples"], 0);
    EXPECT_EQ(sound["clipped_samples"], 0);
    EXPECT_TRUE(sound["broken_off_after_frames"].is_null());
    // A sine of half scale: its peak -6 dBFS, its RMS 3 dB under that over the tenth it fills.
    EXPECT_NEAR(sound["peak_dbfs"].get<double>(), -6.02, 0.05);
    EXPECT_NEAR(sound["rms_dbfs"].get<double>(), -9.03 - 10 * std::log10(32256.0 / 3200), 0.1);
    const nlohmann::json own = nlohmann::json::parse(second);
    EXPECT_EQ(own["format"], ".612");
    EXPECT_EQ(own["settings"], "909192939495969798999A9B9C9D9E9FA0A1A2A3A4A5A6A7A8A9AAABACADAEAF");
    EXPECT_EQ(own["length_samples"], 32256);
    EXPECT_FALSE(own.contains("source_rate"));
    // The same in lines for a person: the length is what the file gave, not the store's.
    ASSERT_EQ(korvanta({"info", "short.wav"}), 0) << err();
    EXPECT_NE(out().find("  format     FLAC\n  source     32000 Hz 1 ch 16 bit, 3200 frames, 0.100 s\n"
                         "  import     3200 samples at 32000 Hz, 29056 padded, 0 clipped\n"),
              std::string::npos)
        << out();
    EXPECT_NE(out().find("  length     3200 samples\n"), std::string::npos) << out();
}

// A file shorter than its header says is padded, and told.
TEST_F(SubcommandOptions, AFileThatBreaksOffIsToldWhere) {
    const test::SoundSpec wav{SF_FORMAT_WAV | SF_FORMAT_PCM_16, 32000, 1};
    ASSERT_TRUE(test::write_sound(path("whole.wav"), wav, test::sine(440, wav, 0.5, 3200)));
    const std::string whole = test::read_file(path("whole.wav"));
    // 44 bytes of header, then the first 1000 of its 3200 frames.
    put("cut.wav", whole.substr(0, 44 + 2000));
    ASSERT_EQ(korvanta({"convert", "cut.wav", "--to", "612"}), 0) << err();
    EXPECT_EQ(err(),
              "cut.wav: 32000 Hz 1 ch 16 bit, 0.031 s; the file breaks off after 1000 frames; padded "
              "31256 samples\n");
    // A short .612 and a sound file with no rate: the reason in plain words.
    put("short.612", sample_612().substr(0, 1200));
    std::string norate = whole;
    norate.replace(24, 4, std::string(4, '\0'));
    put("norate.wav", norate);
    EXPECT_EQ(korvanta({"info", "short.612", "norate.wav"}), 1);
    EXPECT_EQ(err(), "korvanta: " + path("short.612") + ": 48448 bytes expected, 1200 found\nkorvanta: " +
                         path("norate.wav") + ": no sample rate or channel count in it\n");
}

// -o DIR/ writes each output there, in its input's case; two inputs for one output are refused
// before anything is written; -n keeps what exists, with status 1.
TEST_F(SubcommandOptions, OutputsGoToAFolderInTheInputsCaseAndNeverTwiceToOne) {
    put("A.612", sample_612());
    put("kick.612", sample_612());
    fs::create_directory(path("out"));
    ASSERT_EQ(korvanta({"convert", "A.612", "kick.612", "-o", "out", "--to", "syx"}), 0) << err();
    std::vector<std::string> written;
    for (const auto& e : fs::directory_iterator(path("out"))) written.push_back(e.path().filename().string());
    std::sort(written.begin(), written.end());
    EXPECT_EQ(written, (std::vector<std::string>{"A.SYX", "kick.syx"}));

    fs::create_directory(path("sub"));
    put("sub/kick.612", sample_612());
    EXPECT_EQ(korvanta({"convert", "kick.612", "sub/kick.612", "-o", "out/", "--to", "wav"}), 2);
    EXPECT_NE(err().find("would both be written to " + path("out/kick.wav") + "; nothing written"),
              std::string::npos)
        << err();
    EXPECT_FALSE(fs::exists(path("out/kick.wav")));

    put("out/A.SYX", "kept");
    fs::remove(path("out/kick.syx"));
    EXPECT_EQ(korvanta({"convert", "-n", "A.612", "kick.612", "-o", "out/", "--to", "syx"}), 1);
    EXPECT_EQ(err(), "korvanta: " + path("out/A.SYX") + ": exists; kept (--no-clobber)\n");
    EXPECT_EQ(test::read_file(path("out/A.SYX")), "kept");
    EXPECT_EQ(fs::file_size(path("out/kick.syx")), 64590u);
    put("held.612", sample_612());
    EXPECT_EQ(
        korvanta({"fetch", "--no-clobber", "kick.612", "--virtual-time", "--sim-sample", path("held.612")}),
        1);
    EXPECT_EQ(err(), "korvanta: " + path("kick.612") + ": exists; kept (--no-clobber)\n");
}

// Standard input and output in a pipe, as sox and flac take them.
TEST_F(SubcommandOptions, ADashIsStandardInputAndOutputInAPipe) {
    if (!test::on_path("sox")) GTEST_SKIP() << "sox is not installed";
    const std::string korvanta_binary = KORVANTA_BINARY;
    const std::string pipe = "sox -n -r 44100 -c 2 -b 16 -t wav - synth 0.5 sine 440 gain -6 | " +
                             korvanta_binary + " convert - -o x.612 && " + korvanta_binary +
                             " convert x.612 -o - --to wav | sox -t wav - -n stat";
    test::ChildProcess p({"sh", "-c", pipe}, {}, path("out.txt"), path("err.txt"));
    ASSERT_EQ(p.wait(60s), 0) << err();
    EXPECT_EQ(fs::file_size(path("x.612")), 48448u);
    EXPECT_NE(
        err().find("stdin: 44100 Hz 2 ch 16 bit, 0.500 s; resampled to 32000 Hz; padded 16256 samples\n"),
        std::string::npos)
        << err();
    // sox read the WAV from the pipe whole: the store's 32256 samples, 1.008 s at 32000 Hz.
    EXPECT_NE(err().find("Samples read:             32256"), std::string::npos) << err();
    EXPECT_NE(err().find("Length (seconds):      1.008000"), std::string::npos) << err();
    EXPECT_EQ(files(), std::vector<std::string>{"x.612"}) << "no file of its own left behind";
    // Standard output that takes nothing (a full disk) fails the convert, and says so.
    test::ChildProcess full({KORVANTA_BINARY, "convert", "x.612", "-o", "-", "--to", "wav"}, {}, "/dev/full",
                            path("err.txt"));
    ASSERT_EQ(full.wait(60s), 1);
    EXPECT_EQ(err(), "korvanta: -: standard output could not be written: No space left on device\n");
    EXPECT_EQ(files(), std::vector<std::string>{"x.612"});
}

// Standard input that holds nothing is told so; one that never ends is stopped by Ctrl-C like any
// run, and what was copied of it goes with its folder.
TEST_F(SubcommandOptions, StandardInputEmptyOrStoppedWhileReadLeavesNothing) {
    fs::create_directory(path("tmp"));
    const std::vector<std::string> env{"TMPDIR=" + path("tmp")};
    const std::string convert = std::string("exec ") + KORVANTA_BINARY + " convert - -o x.612 < ";
    test::ChildProcess empty({"sh", "-c", convert + "/dev/null"}, env, path("out.txt"), path("err.txt"));
    EXPECT_EQ(empty.wait(60s), 1);
    EXPECT_EQ(err(), "korvanta: -: standard input is empty\n");

    ASSERT_EQ(mkfifo(path("in").c_str(), 0600), 0);
    const int writer = open(path("in").c_str(), O_RDWR | O_CLOEXEC);  // never ends: a writer stays
    ASSERT_GE(writer, 0);
    ASSERT_EQ(::write(writer, "RIFF", 4), 4);
    test::ChildProcess held({"sh", "-c", convert + path("in")}, env, path("out.txt"), path("err.txt"));
    const auto copied = [&] {
        for (const auto& e : fs::recursive_directory_iterator(path("tmp")))
            if (e.path().filename() == "stdin") return true;
        return false;
    };
    for (int i = 0; i < 2000 && !copied(); ++i) std::this_thread::sleep_for(10ms);
    ASSERT_TRUE(copied());
    kill(held.pid(), SIGINT);
    EXPECT_EQ(held.wait(60s), 130);
    close(writer);
    EXPECT_TRUE(fs::is_empty(path("tmp"))) << "the copy of standard input is left behind";
    EXPECT_EQ(files(), (std::vector<std::string>{"in", "tmp"}));
}

// A file in any folder, any number of folders in one batch: each reached for its own load.
TEST_F(SubcommandOptions, ABatchOverMoreFoldersThanDriveLettersConvertsEach) {
    std::vector<std::string> args{"convert", "--to", "syx", "--drive", "C=" + path("")};
    for (int i = 0; i < 30; ++i) {
        const std::string folder = "folder-with-a-long-name-" + std::to_string(i);
        fs::create_directory(path(folder));
        put(folder + "/sample " + std::to_string(i) + ".612", sample_612());
        args.push_back(folder + "/sample " + std::to_string(i) + ".612");
    }
    // One outside the only drive given.
    const std::string outside = test::make_temp_dir("korvanta-outside");
    std::ofstream(outside + "/far.612", std::ios::binary) << sample_612();
    args.push_back(outside + "/far.612");
    EXPECT_EQ(korvanta(args), 0) << err();
    for (int i = 0; i < 30; ++i) {
        const std::string syx =
            path("folder-with-a-long-name-" + std::to_string(i) + "/sample " + std::to_string(i) + ".syx");
        EXPECT_EQ(fs::file_size(syx), 64590u) << syx;
    }
    EXPECT_EQ(fs::file_size(outside + "/far.syx"), 64590u);
    fs::remove_all(outside);
}

struct SignalCase {
    int signal;
    int status;
};

// Ended by a signal, a subcommand answers as the shell counts it: 128 and the signal's number;
// a fetch writes nothing.
TEST_F(SubcommandOptions, ASignalEndsARunWithTheShellsStatus) {
    for (const SignalCase c : {SignalCase{SIGINT, 130}, SignalCase{SIGTERM, 143}, SignalCase{SIGHUP, 129}}) {
        test::ChildProcess p({KORVANTA_BINARY, "fetch", "cut.612"}, {}, path("out.txt"), path("err.txt"));
        for (int i = 0; i < 1000 && err().find("fetch: 10 %") == std::string::npos; ++i)
            std::this_thread::sleep_for(10ms);
        ASSERT_NE(err().find("fetch: 10 %"), std::string::npos) << err();
        kill(p.pid(), c.signal);
        EXPECT_EQ(p.wait(20s), c.status) << c.signal;
        EXPECT_TRUE(files().empty());
    }
}

// detect says which channel it tries, a line each when standard error is no terminal, and Ctrl-C
// ends it in the middle of a scan.
TEST_F(SubcommandOptions, DetectTellsEachChannelItTriesAndStopsOnCtrlC) {
    ASSERT_EQ(korvanta({"detect", "--virtual-time", "--sim-channel", "3"}), 0) << err();
    EXPECT_EQ(out(), "3\n");
    EXPECT_EQ(err(), "detect: trying channel 1\ndetect: trying channel 2\ndetect: trying channel 3\n");
    test::ChildProcess p({KORVANTA_BINARY, "detect", "--sim-fault", "silent"}, {}, path("out.txt"),
                         path("err.txt"));
    for (int i = 0; i < 1000 && err().find("channel 2") == std::string::npos; ++i)
        std::this_thread::sleep_for(10ms);
    ASSERT_NE(err().find("channel 2"), std::string::npos) << err();
    kill(p.pid(), SIGINT);
    EXPECT_EQ(p.wait(20s), 130);
    EXPECT_EQ(err().find("channel 9"), std::string::npos) << err();
}

// The line the stand-alone S612 printed once it serves it; empty when it did not start.
std::string simulator_line(const std::string& printed_to) {
    std::string line;
    for (int i = 0; i < 500 && line.find('\n') == std::string::npos; ++i) {
        std::this_thread::sleep_for(10ms);
        line = test::read_file(printed_to);
    }
    return line.substr(0, line.find('\n'));
}

// Too little far memory for the values to listen to is told as such, not as a missing output.
TEST_F(SubcommandOptions, PlayNamesAMemoryFailure) {
    put("a.612", sample_612());
    const std::vector<std::string> disk = {"SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=" + path("played.raw"),
                                           "SDL_DISKAUDIODELAY=1"};
    EXPECT_EQ(korvanta({"play", "--memory", "100000", "a.612"}, disk), 1);
    EXPECT_EQ(err(), "korvanta: " + path("a.612") + ": Not enough memory to listen\n");
    EXPECT_FALSE(fs::exists(path("played.raw")));
}

// A sound output that opens but takes nothing played fails the run, with nothing played.
TEST_F(SubcommandOptions, PlayFailsWhenTheSoundOutputRefusesTheSample) {
    put("a.612", sample_612());
    const std::vector<std::string> refusing = {
        "SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=" + path("played.raw"), "SDL_DISKAUDIODELAY=1",
        std::string("LD_PRELOAD=") + REFUSE_SDL_QUEUE,
        "ASAN_OPTIONS=verify_asan_link_order=0:detect_leaks=0"};
    EXPECT_EQ(korvanta({"play", "a.612"}, refusing), 1);
    EXPECT_NE(err(), "") << "a refusal is told";
}

// A backup of a library, one sample at a time, against the stand-alone S612 over a real line:
// each saved under the pattern's next free number, Enter for the next, q (or Ctrl-C) to stop.
TEST_F(SubcommandOptions, ASeriesFetchSavesOneAfterAnotherThroughItsPrompts) {
    test::ChildProcess sim({S612SIM_BINARY, "--pty", "--sim-pacing", "off", "--sim-block", "4096"}, {},
                           path("sim.txt"), path("sim-err.txt"));
    const std::string line = simulator_line(path("sim.txt"));
    ASSERT_FALSE(line.empty()) << test::read_file(path("sim-err.txt"));
    const int held = open(line.c_str(), O_RDWR | O_NOCTTY);
    ASSERT_GE(held, 0);
    put("disk1-01.612", "an older backup");
    ASSERT_EQ(mkfifo(path("keys").c_str(), 0600), 0);
    const int keys = open(path("keys").c_str(), O_RDWR);
    ASSERT_GE(keys, 0);
    const std::string run = std::string("exec ") + KORVANTA_BINARY +
                            " fetch -q --series 'disk1-%02d.612' --no-midi-pacing --midi device:" + line +
                            " <keys";
    const auto prompted = [&](const std::string& name) {
        const std::string prompt =
            "Saved " + name + ". Load the next sample on the S612 and press Enter (q to stop)\n";
        for (int i = 0; i < 3000 && err().find(prompt) == std::string::npos; ++i)
            std::this_thread::sleep_for(10ms);
        return err().find(prompt) != std::string::npos;
    };
    {
        test::ChildProcess p({"sh", "-c", run}, {}, path("out.txt"), path("err.txt"));
        ASSERT_TRUE(prompted("disk1-02.612")) << err();
        ASSERT_EQ(write(keys, "\n", 1), 1);
        ASSERT_TRUE(prompted("disk1-03.612")) << err();
        ASSERT_EQ(write(keys, "q\n", 2), 2);
        EXPECT_EQ(p.wait(20s), 0) << err();
    }
    EXPECT_NE(err().find("korvanta: 2 saved: disk1-02.612, disk1-03.612\n"), std::string::npos) << err();
    EXPECT_EQ(test::read_file(path("disk1-01.612")), "an older backup");
    EXPECT_EQ(fs::file_size(path("disk1-02.612")), 48448u);
    EXPECT_EQ(fs::file_size(path("disk1-03.612")), 48448u);
    // Ctrl-C at the prompt: the one saved stays, status 130.
    {
        test::ChildProcess p({"sh", "-c", run}, {}, path("out.txt"), path("err.txt"));
        ASSERT_TRUE(prompted("disk1-04.612")) << err();
        kill(p.pid(), SIGINT);
        EXPECT_EQ(p.wait(20s), 130) << err();
    }
    EXPECT_NE(err().find("korvanta: 1 saved: disk1-04.612\n"), std::string::npos) << err();
    EXPECT_EQ(fs::file_size(path("disk1-04.612")), 48448u);
    close(keys);
    close(held);
    EXPECT_EQ(files(), (std::vector<std::string>{"disk1-01.612", "disk1-02.612", "disk1-03.612",
                                                 "disk1-04.612", "keys"}));
}

// A name another process takes while a fetch runs (21 s on the wire) is not written over: -n keeps
// the newcomer and fails, a series saves under the next free number.
TEST_F(SubcommandOptions, AFetchWritesOverNoFileThatCameWhileItRan) {
    test::ChildProcess kept({KORVANTA_BINARY, "fetch", "-n", "b.612"}, {}, path("kept-out.txt"),
                            path("kept-err.txt"));
    test::ChildProcess series(
        {"sh", "-c", std::string("echo q | exec ") + KORVANTA_BINARY + " fetch --series 'a%d.612'"}, {},
        path("out.txt"), path("err.txt"));
    const auto under_way = [&](const std::string& err_file) {
        for (int i = 0; i < 6000 && test::read_file(err_file).find("fetch: 10 %") == std::string::npos; ++i)
            std::this_thread::sleep_for(10ms);
        return test::read_file(err_file).find("fetch: 10 %") != std::string::npos;
    };
    ASSERT_TRUE(under_way(path("kept-err.txt"))) << test::read_file(path("kept-err.txt"));
    ASSERT_TRUE(under_way(path("err.txt"))) << err();
    put("b.612", "another's");
    put("a1.612", "another's");
    EXPECT_EQ(kept.wait(120s), 1);
    EXPECT_EQ(series.wait(120s), 0) << err();
    EXPECT_NE(test::read_file(path("kept-err.txt")).find("b.612: exists; kept (--no-clobber)\n"),
              std::string::npos)
        << test::read_file(path("kept-err.txt"));
    EXPECT_NE(err().find("korvanta: 1 saved: a2.612\n"), std::string::npos) << err();
    EXPECT_TRUE(test::read_file(path("b.612")) == "another's");
    EXPECT_TRUE(test::read_file(path("a1.612")) == "another's");
    EXPECT_EQ(fs::file_size(path("a2.612")), 48448u);
}

// Ctrl-C in the middle of a series' transfer still tells what was saved (nothing here), and the
// name it was fetching for is not left behind.
TEST_F(SubcommandOptions, ASeriesStoppedInATransferTellsWhatItSaved) {
    test::ChildProcess p(
        {"sh", "-c", std::string("exec ") + KORVANTA_BINARY + " fetch --series 'a%d.612' </dev/null"}, {},
        path("out.txt"), path("err.txt"));
    for (int i = 0; i < 6000 && err().find("fetch: 10 %") == std::string::npos; ++i)
        std::this_thread::sleep_for(10ms);
    ASSERT_NE(err().find("fetch: 10 %"), std::string::npos) << err();
    kill(p.pid(), SIGINT);
    EXPECT_EQ(p.wait(60s), 130) << err();
    EXPECT_NE(err().find("korvanta: 0 saved\n"), std::string::npos) << err();
    EXPECT_EQ(files(), std::vector<std::string>{});
}

// Both programs have their manual page, with the sections a user looks for.
TEST_F(SubcommandOptions, TheManualPagesHaveTheirSections) {
    if (!test::on_path("help2man")) GTEST_SKIP() << "help2man is not installed";
    for (const std::string binary : {KORVANTA_BINARY, S612SIM_BINARY}) {
        test::ChildProcess make(
            {std::string(KORVANTA_SOURCE_DIR) + "/tools/make-man", binary, path("page.1")}, {},
            path("out.txt"), path("err.txt"));
        ASSERT_EQ(make.wait(60s), 0) << err();
        const std::string page = test::read_file(path("page.1"));
        EXPECT_NE(page.find(".SH \"EXIT STATUS\""), std::string::npos) << binary;
        EXPECT_NE(page.find(".SH EXAMPLES"), std::string::npos) << binary;
        if (binary == KORVANTA_BINARY) {
            for (const char* section : {".SH ENVIRONMENT", ".SH KEYS", ".SH FILES", ".SS play"})
                EXPECT_NE(page.find(section), std::string::npos) << section;
            EXPECT_NE(page.find("S612SYX"), std::string::npos);
        }
    }
    test::ChildProcess version({S612SIM_BINARY, "--version"}, {}, path("out.txt"), path("err.txt"));
    EXPECT_EQ(version.wait(10s), 0);
    EXPECT_EQ(out(), "s612sim 2.00\n");
}

}  // namespace
