// The program against the stand-alone simulated S612 over a real pseudo-terminal: two processes
// with a raw byte line between them, on the real clock.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>

#include "host/links/pty.h"
#include "support/child_process.h"

namespace {

using namespace std::chrono_literals;

class MidiProcess : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ = test::make_temp_dir("korvanta-midi-process");
        std::filesystem::create_directory(path("c"));
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    std::string path(const std::string& name) const { return dir_ + "/" + name; }
    int connect_over(const std::string& line);

    // The pseudo-terminal the simulator printed, or empty.
    std::string simulator_line(test::ChildProcess& sim) {
        EXPECT_TRUE(sim.started());
        std::string printed;
        for (int i = 0; i < 500 && printed.find('\n') == std::string::npos; ++i) {
            std::this_thread::sleep_for(10ms);
            printed = test::read_file(path("sim.txt"));
        }
        return printed.substr(0, printed.find('\n'));
    }

    std::string dir_;
};

// Finds the S612 over `line` with Ctrl-A and dumps the screen that says so into connected.txt,
// then closes; the program's exit status.
int MidiProcess::connect_over(const std::string& line) {
    std::filesystem::remove(path("connected.txt"));
    std::ofstream(path("script.txt")) << "waittext Korvanta, V 2.00\n"
                                         "key enter\n"
                                         "waitgone Korvanta, V 2.00\n"
                                         "key ctrl+a\n"
                                         "waittext \" CONNECTED AT CH 1 \" 30000\n"
                                         "dump " +
                                             path("connected.txt") +
                                             "\n"
                                             "key enter\n"
                                             "waitgone \" CONNECTED AT CH 1 \"\n"
                                             "close\n";
    test::ChildProcess korvanta(
        {KORVANTA_BINARY, "--headless", "--midi", "device:" + line, "--script", path("script.txt")}, {},
        path("out.txt"), path("err.txt"));
    return korvanta.wait(60s);
}

TEST_F(MidiProcess, AutoConnectionFindsTheSimulatorOnTheOtherSideOfTheLine) {
    test::ChildProcess sim({S612SIM_BINARY, "--pty", "--once"}, {}, path("sim.txt"), path("sim-err.txt"));
    const std::string line = simulator_line(sim);
    ASSERT_FALSE(line.empty()) << test::read_file(path("sim-err.txt"));

    ASSERT_EQ(connect_over(line), 0) << test::read_file(path("err.txt"));
    // Row 11 from column 31: the result written over the detection window.
    const std::string dump = test::read_file(path("connected.txt"));
    EXPECT_NE(dump.find("ATTEMPTING S612 DETECTION AND CONNECTION"), std::string::npos) << dump;
    EXPECT_NE(dump.find(" CONNECTED AT CH 1 "), std::string::npos) << dump;
    // The line closed with the program: a simulator told --once ends by itself.
    EXPECT_EQ(sim.wait(10s), 0);
}

// A sampler stays on when a program hangs up: the next one finds it on the same line.
TEST_F(MidiProcess, TheSimulatorServesTheSameLineToOneProgramAfterAnother) {
    test::ChildProcess sim({S612SIM_BINARY, "--pty"}, {}, path("sim.txt"), path("sim-err.txt"));
    const std::string line = simulator_line(sim);
    ASSERT_FALSE(line.empty()) << test::read_file(path("sim-err.txt"));
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        ASSERT_EQ(connect_over(line), 0) << test::read_file(path("err.txt"));
        const std::string dump = test::read_file(path("connected.txt"));
        EXPECT_NE(dump.find(" CONNECTED AT CH 1 "), std::string::npos) << dump;
    }
    EXPECT_EQ(sim.wait(300ms), -1) << "the simulator ended with its client";
}

// A peer that writes without a pause, far faster than MIDI, until the test ends it: a Check
// Connection still ends within its own waits and finds no S612 there. The writer is the child
// itself (exec), so that ending the child ends the flood.
TEST_F(MidiProcess, AFloodingPeerCannotStallACheck) {
    std::string error;
    const std::optional<host::Pty> pty = host::open_pty(error);
    ASSERT_TRUE(pty) << error;
    test::ChildProcess flood({"sh", "-c", "exec cat /dev/zero >&" + std::to_string(pty->master)}, {}, "",
                             path("flood-err.txt"), pty->master);
    ASSERT_TRUE(flood.started());
    std::ofstream(path("script.txt")) << "waittext \"Korvanta, V 2.00\"\n"
                                         "key enter\n"
                                         "waitgone \"Korvanta, V 2.00\"\n"
                                         "key alt+m\n"
                                         "waittext \"Check Connection\"\n"
                                         // Opened with nothing selected: the second item.
                                         "key down\n"
                                         "key down\n"
                                         "key enter\n"
                                         "waittext \"CHECKING CONNECTION\"\n"
                                         "waittext \" DISCONNECTED \" 20000\n"
                                         "key enter\n"
                                         "waitgone \" DISCONNECTED \"\n";
    test::ChildProcess korvanta({KORVANTA_BINARY, "--headless", "--midi", "device:" + pty->slave_path,
                                 "--script", path("script.txt")},
                                {}, path("out.txt"), path("err.txt"));
    EXPECT_EQ(korvanta.wait(60s), 0) << test::read_file(path("err.txt"));
    close(pty->master);
}

// A sample the test makes itself: header, reserved bytes left zero, and any packed store.
std::string sample_file() {
    std::string file(48448, '\0');
    for (size_t i = 0; i < 32; ++i) file[i] = static_cast<char>(0x90 + i);
    for (size_t i = 64; i < file.size(); ++i) file[i] = static_cast<char>(i * 7 + i / 256);
    return file;
}

TEST_F(MidiProcess, SaveFetchesTheSimulatorsSampleOverTheLine) {
    const std::string file = sample_file();
    std::ofstream(path("S612.612"), std::ios::binary) << file;
    // Unpaced, and each reply a little late so that the transfer panel stays to be seen: the line is
    // what is tested here, not its speed.
    test::ChildProcess sim({S612SIM_BINARY, "--pty", "--once", "--sim-pacing", "off", "--sim-delay", "300",
                            "--sim-block", "4096", "--sim-sample", path("S612.612")},
                           {}, path("sim.txt"), path("sim-err.txt"));
    const std::string line = simulator_line(sim);
    ASSERT_FALSE(line.empty()) << test::read_file(path("sim-err.txt"));

    std::ofstream(path("script.txt")) << "waittext Korvanta, V 2.00\n"
                                         "key enter\n"
                                         "waitgone Korvanta, V 2.00\n"
                                         "key ctrl+s\n"
                                         "waittext Enter Filename for Storage:\n"
                                         "type C:\\FETCHED.612\n"
                                         "key enter\n"
                                         "waittext COMPUTER\n"
                                         "waitgone COMPUTER 30000\n"
                                         // Taken only once the save has written its file.
                                         "key ctrl+a\n"
                                         "waittext \" CONNECTED AT CH 1 \"\n"
                                         "key enter\n"
                                         "waitgone \" CONNECTED AT CH 1 \"\n";
    test::ChildProcess korvanta({KORVANTA_BINARY, "--headless", "--midi", "device:" + line, "--drive",
                                 "C=" + dir_, "--script", path("script.txt")},
                                {}, path("out.txt"), path("err.txt"));
    ASSERT_EQ(korvanta.wait(60s), 0) << test::read_file(path("err.txt"));
    // The .612 file holds the sample as it lies in memory: what the simulator was given.
    EXPECT_TRUE(test::read_file(path("FETCHED.612")) == file);
    EXPECT_EQ(sim.wait(10s), 0);
}

// The S612 starts with a sample file's sample: saved, it comes back byte for byte; loaded again, it
// goes back to the S612, which then still answers. The line runs unpaced both ways, and each reply
// comes a little late, so that the transfer panel of the fetch stays to be seen.
TEST_F(MidiProcess, SaveThenLoadCarryTheSampleBothWaysOverTheLine) {
    const std::string sample = sample_file();
    std::ofstream(path("held.612"), std::ios::binary) << sample;
    test::ChildProcess sim({S612SIM_BINARY, "--pty", "--once", "--sim-pacing", "off", "--sim-delay", "300",
                            "--sim-block", "4096", "--sim-sample", path("held.612")},
                           {}, path("sim.txt"), path("sim-err.txt"));
    const std::string line = simulator_line(sim);
    ASSERT_FALSE(line.empty()) << test::read_file(path("sim-err.txt"));

    std::ofstream(path("script.txt")) << "waittext \"Korvanta, V 2.00\"\n"
                                         "key enter\n"
                                         "waitgone \"Korvanta, V 2.00\"\n"
                                         "key ctrl+s\n"
                                         "waittext \"Enter Filename for Storage:\"\n"
                                         "type BACK\n"
                                         "key enter\n"
                                         "waittext \"MIDI DATA TRANSFER IN PROGRESS\"\n"
                                         "waitgone \"MIDI DATA TRANSFER IN PROGRESS\" 30000\n"
                                         "key ctrl+l\n"
                                         "waittext BACK.612\n"
                                         "key enter\n"
                                         // Taken once the load is over; a send error window would
                                         // take it instead, and the connection would not show.
                                         "key ctrl+a\n"
                                         "waittext \" CONNECTED AT CH 1 \"\n"
                                         "key enter\n"
                                         "waitgone \" CONNECTED AT CH 1 \"\n";
    test::ChildProcess korvanta(
        {KORVANTA_BINARY, "--headless", "--no-midi-pacing", "--midi", "device:" + line, "--drive",
         "C=" + path("c"), "--script", path("script.txt")},
        {}, path("out.txt"), path("err.txt"));
    ASSERT_EQ(korvanta.wait(60s), 0) << test::read_file(path("err.txt"));
    EXPECT_TRUE(test::read_file(path("c/BACK.612")) == sample) << "saved as the S612 holds it";
    EXPECT_EQ(sim.wait(10s), 0);
}

}  // namespace

// A peer that stops reading: once the line and the link's wire-second of bytes are full, the card
// stays busy and the send ends in its error window, as in front of a stuck card.
TEST_F(MidiProcess, ASendIntoALineNobodyReadsEndsInTheSendError) {
    std::ofstream(path("c/HELD.612"), std::ios::binary) << sample_file();
    std::string error;
    const std::optional<host::Pty> pty = host::open_pty(error);
    ASSERT_TRUE(pty) << error;
    std::ofstream(path("script.txt")) << "waittext \"Korvanta, V 2.00\"\n"
                                         "key enter\n"
                                         "waitgone \"Korvanta, V 2.00\"\n"
                                         "key ctrl+l\n"
                                         "waittext HELD.612\n"
                                         "key enter\n"
                                         "waittext \"Error sending data to S612!\" 20000\n"
                                         "key enter\n"
                                         "waitgone \"Error sending data to S612!\"\n";
    test::ChildProcess korvanta(
        {KORVANTA_BINARY, "--headless", "--no-midi-pacing", "--midi", "device:" + pty->slave_path, "--drive",
         "C=" + path("c"), "--script", path("script.txt")},
        {}, path("out.txt"), path("err.txt"));
    EXPECT_EQ(korvanta.wait(60s), 0) << test::read_file(path("err.txt"));
    close(pty->master);
}
