#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "host/cp437.h"
#include "host/png.h"
#include "sample/sample_store.h"
#include "support/child_process.h"
#include "support/sound_files.h"

namespace {

using namespace std::chrono_literals;

struct Outcome {
    int status;
    std::string stderr_text;
    std::string stdout_text;
};

class KorvantaProcess : public ::testing::Test {
  protected:
    void SetUp() override { dir_ = test::make_temp_dir("korvanta-process"); }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    std::string path(const std::string& name) const { return dir_ + "/" + name; }

    Outcome run(std::vector<std::string> args, const std::string& script) {
        std::ofstream(path("script.txt")) << script;
        args.insert(args.begin(),
                    {KORVANTA_BINARY, "--headless", "--virtual-time", "--script", path("script.txt")});
        return run_bare(args);
    }
    // The program with `args` as they are, no script added.
    Outcome run_bare(std::vector<std::string> args) {
        if (args.empty() || args[0] != "sh") args.insert(args.begin(), KORVANTA_BINARY);
        test::ChildProcess child(args, {}, path("stdout.txt"), path("stderr.txt"));
        const int status = child.wait(60s);
        return {status, test::read_file(path("stderr.txt")), test::read_file(path("stdout.txt"))};
    }

    std::vector<std::string> lines(const std::string& file) const {
        std::istringstream in(test::read_file(path(file)));
        std::vector<std::string> out;
        for (std::string line; std::getline(in, line);) out.push_back(line);
        return out;
    }

    std::string dir_;
};

TEST_F(KorvantaProcess, AScriptSeesTheTitleRemovesItWithAKeyAndEndsTheRun) {
    const Outcome r = run({"--dump", path("end.txt")},
                          "waittext Korvanta, V 2.00\n"
                          "dump " +
                              path("title.txt") +
                              "\n"
                              "key enter\n"
                              "waitgone Korvanta, V 2.00\n"
                              "dump " +
                              path("after.txt") + "\n");
    ASSERT_EQ(r.status, 0) << r.stderr_text;
    const std::vector<std::string> title = lines("title.txt");
    ASSERT_EQ(title.size(), 51u);
    // The title window stands at row 6; its title line is its row 1, from column 44, grey on blue.
    EXPECT_EQ(host::decode_utf8(title[7]).find(U"Korvanta, V 2.00"), 44u) << title[7];
    EXPECT_EQ(title[25], "--");
    EXPECT_EQ(title[26 + 7].substr(44 * 2, 4), "1717");
    EXPECT_EQ(test::read_file(path("after.txt")).find("Korvanta, V 2.00"), std::string::npos);
    EXPECT_EQ(lines("end.txt").size(), 51u);
}

TEST_F(KorvantaProcess, ExitStatusesTellWhatWentWrong) {
    struct Case {
        std::vector<std::string> args;
        const char* script;
        int status;
        const char* message;
    };
    const Case cases[] = {
        {{},
         "waittext Nothing like this 500\n",
         3,
         "script line 1: \"Nothing like this\" not shown after 500 ms"},
        {{"--adapter", "hercules"}, "close\n", 2, "--adapter: unknown adapter 'hercules'"},
        {{"--frobnicate"}, "close\n", 2, "unknown option --frobnicate"},
        {{}, "wait 10\nfly away\n", 2, "script.txt: line 2: unknown command 'fly'"},
        {{"--dump", "/no/such/folder/d.txt"},
         "close\n",
         1,
         "/no/such/folder/d.txt: No such file or directory"},
    };
    for (const Case& c : cases) {
        const Outcome r = run(c.args, c.script);
        EXPECT_EQ(r.status, c.status) << c.script;
        EXPECT_NE(r.stderr_text.find(c.message), std::string::npos) << r.stderr_text;
    }
}

// `drop PATH` goes the way of a file dropped on the window: loaded and sent to the S612. Fetched
// back and saved as a WAV at the rate asked for, it is the file that was dropped.
TEST_F(KorvantaProcess, ADroppedWavReachesTheS612AndComesBackAsTheSameWav) {
    const test::SoundSpec shape{SF_FORMAT_WAV | SF_FORMAT_PCM_16, 22050, 1};
    std::vector<int16_t> frames(SAMPLE_COUNT);
    for (size_t i = 0; i < frames.size(); ++i)
        frames[i] = static_cast<int16_t>((static_cast<int>(i * 13 % 4096) - 2048) * 16);
    ASSERT_TRUE(test::write_sound(path("IN.WAV"), shape, frames));
    const Outcome r = run({"--rate", "22050", "--no-midi-pacing", "--drive", "C=" + dir_},
                          "waittext Korvanta, V 2.00\n"
                          "key enter\n"
                          "drop " +
                              path("IN.WAV") +
                              "\n"
                              "waittext \"MIDI DATA TRANSFER IN PROGRESS\"\n"
                              "waitgone \"MIDI DATA TRANSFER IN PROGRESS\" 60000\n"
                              "key ctrl+s\n"
                              "waittext \"Enter Filename for Storage:\"\n"
                              "type C:\\OUT.WAV\n"
                              "key enter\n"
                              "waittext \"MIDI DATA TRANSFER IN PROGRESS\"\n"
                              "waitgone \"MIDI DATA TRANSFER IN PROGRESS\" 60000\n");
    ASSERT_EQ(r.status, 0) << r.stderr_text;
    EXPECT_TRUE(test::read_file(path("OUT.WAV")) == test::read_file(path("IN.WAV")));
}

// Under a file-size limit below a sample file's size, a save fails as on a full disk: the program
// lives on, says so, and leaves no file behind.
TEST_F(KorvantaProcess, AFileSizeLimitIsAFullDisk) {
    std::filesystem::create_directory(path("c"));
    std::ofstream(path("script.txt"))
        << "waittext \"Korvanta, V 2.00\"\n"
           "key enter\n"
           "waitgone \"Korvanta, V 2.00\"\n"
           "key ctrl+s\n"
           "waittext \"Enter Filename for Storage:\"\n"
           "type BIG\n"
           "key enter\n"
           // The fetch takes about 22 s on the wire; waiting without looking is quicker.
           "wait 25000\n"
           "waittext \"FILE WRITE ERROR!\"\n"
           "dump " +
               path("failed.txt") +
               "\n"
               "key enter\n"
               "waitgone \"FILE WRITE ERROR!\"\n"
               "key alt+f\n"
               "waittext \"Quit Program\"\n"
               "close\n";
    // 40 blocks of 1024 bytes: the .612 file is 48448.
    const Outcome r = run_bare({"sh", "-c", "ulimit -f 40 && exec \"$0\" \"$@\"", KORVANTA_BINARY,
                                "--headless", "--virtual-time", "--no-midi-pacing", "--sim-block", "32256",
                                "--drive", "C=" + path("c"), "--script", path("script.txt")});
    EXPECT_EQ(r.status, 0) << r.stderr_text;
    EXPECT_NE(test::read_file(path("failed.txt")).find("File Write Failed."), std::string::npos);
    EXPECT_TRUE(std::filesystem::is_empty(path("c")));
}

// Options that cannot run as given say why in one line and what would do.
TEST_F(KorvantaProcess, AnIncompleteCommandLineSaysWhatItNeeds) {
    const std::string HEADLESS =
        "korvanta: --headless needs --script FILE (without a window a script gives the input)";
    const char* const FAULTS = "silent|break:N|odd|empty|garbage|realtime|wrongchannel[:BYTE]";
    struct Case {
        std::vector<std::string> args;
        std::string message;
    };
    const Case cases[] = {
        {{"--headless"}, HEADLESS},
        {{"--headless", "--virtual-time"}, HEADLESS},
        {{"--sim-fault", "nope"},
         std::string("korvanta: --sim-fault: unknown fault 'nope' (") + FAULTS + ")"},
        {{"--sim-fault"}, std::string("korvanta: --sim-fault needs ") + FAULTS},
    };
    for (const Case& c : cases) {
        const Outcome r = run_bare(c.args);
        EXPECT_EQ(r.status, 2) << c.args[0];
        EXPECT_EQ(r.stderr_text, c.message + "\n") << c.args[0];
        EXPECT_EQ(r.stdout_text, "") << c.args[0];
    }
}

// Without ALSA ports (no sound card, as here) the listing is one line, not a bare heading.
TEST_F(KorvantaProcess, ListingNoMidiPortsSaysSoInOneLine) {
    if (std::filesystem::exists("/dev/snd")) GTEST_SKIP() << "this machine has sound devices";
    const Outcome r = run_bare({"--list-midi"});
    EXPECT_EQ(r.status, 0) << r.stderr_text;
    EXPECT_EQ(r.stdout_text, "No ALSA raw MIDI ports.\n");
}

// What --version and -h print goes to standard output, status 0, and no window opens for them.
TEST_F(KorvantaProcess, VersionAndHelpAnswerWithoutAWindow) {
    for (const char* option : {"--version", "-h", "--help"}) {
        test::ChildProcess child({KORVANTA_BINARY, option}, {"DISPLAY="}, path("stdout.txt"),
                                 path("stderr.txt"));
        EXPECT_EQ(child.wait(30s), 0) << option << test::read_file(path("stderr.txt"));
        const std::string out = test::read_file(path("stdout.txt"));
        EXPECT_NE(out.find(option == std::string("--version") ? "korvanta 2.00" : "Usage: korvanta"),
                  std::string::npos)
            << option << out;
    }
}

// With no display named the window says so in its own words alone: SDL's look for a Wayland one
// printed "XDG_RUNTIME_DIR is invalid" before it.
TEST_F(KorvantaProcess, WithoutADisplayTheWindowSaysSoInOneLineOfItsOwn) {
    test::ChildProcess child({KORVANTA_BINARY},
                             {"DISPLAY=", "WAYLAND_DISPLAY=", "XDG_RUNTIME_DIR=", "SDL_VIDEODRIVER="},
                             path("stdout.txt"), path("stderr.txt"));
    EXPECT_EQ(child.wait(30s), 1);
    EXPECT_EQ(test::read_file(path("stderr.txt")),
              "korvanta: no display to open the window on (is DISPLAY set?); --headless runs without one\n");
}

// The end files show the program's last screen, not the text mode its Quit puts back.
TEST_F(KorvantaProcess, TheEndFilesShowTheLastScreenBeforeTheQuit) {
    const Outcome r = run({"--dump", path("end.txt"), "--screenshot", path("end.png")},
                          "waittext Korvanta, V 2.00\n"
                          "key enter\n"
                          "waitgone Korvanta, V 2.00\n"
                          "key ctrl+q\n"
                          "wait 10000\n");
    ASSERT_EQ(r.status, 0) << r.stderr_text;
    const std::vector<std::string> end = lines("end.txt");
    ASSERT_EQ(end.size(), 51u);
    EXPECT_NE(end[0].find("Files  Edit  MIDI"), std::string::npos) << end[0];
    const std::optional<pc::Frame> picture = host::read_png(path("end.png"));
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->height, 350);
}

}  // namespace
