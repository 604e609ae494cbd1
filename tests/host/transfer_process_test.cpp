// Save S612 to Disk and Load Disk to S612 in the built program against the stand-alone simulated
// S612 over a real pseudo-terminal, on the real clock.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "support/child_process.h"

namespace {

using namespace std::chrono_literals;

constexpr size_t FILE_612_BYTES = 48448, FRONT_BYTES = 64, HEADER_BYTES = 32;

// A .612 file whose reserved bytes are zero, as the program writes them.
std::string sample_file() {
    std::string bytes(FILE_612_BYTES, '\0');
    uint32_t x = 12345;
    for (size_t i = 0; i < bytes.size(); ++i) {
        x = x * 1103515245u + 12345u;
        if (i < HEADER_BYTES || i >= FRONT_BYTES) bytes[i] = static_cast<char>(x >> 16);
    }
    return bytes;
}

class TransferProcess : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ = test::make_temp_dir("korvanta-transfer-process");
        std::filesystem::create_directory(path("c"));
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    std::string path(const std::string& name) const { return dir_ + "/" + name; }

    // The pseudo-terminal the simulator printed, or empty.
    std::string simulator_line() {
        std::string printed;
        for (int i = 0; i < 500 && printed.find('\n') == std::string::npos; ++i) {
            std::this_thread::sleep_for(10ms);
            printed = test::read_file(path("sim.txt"));
        }
        return printed.substr(0, printed.find('\n'));
    }

    std::string dir_;
};

// The S612 starts with a sample file's sample: saved, it comes back byte for byte; loaded again,
// it goes to the S612 without an error.
// The S612 starts with a sample file's sample: saved, it comes back byte for byte; loaded again, it
// goes back to the S612, which then still answers. The line runs unpaced both ways, and each reply
// comes a little late, so that the transfer panel of the fetch stays to be seen.
TEST_F(TransferProcess, SavesTheS612sSampleToAFileAndLoadsItBack) {
    const std::string sample = sample_file();
    std::ofstream(path("held.612"), std::ios::binary) << sample;
    test::ChildProcess sim({S612SIM_BINARY, "--pty", "--sim-pacing", "off", "--sim-delay", "300",
                            "--sim-block", "4096", "--sim-sample", path("held.612")},
                           {}, path("sim.txt"), path("sim-err.txt"));
    ASSERT_TRUE(sim.started());
    const std::string line = simulator_line();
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
