// A signal ends a running program as the window's close button does: through the program's own
// Quit, exit status 0, wherever the program is.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "support/child_process.h"

namespace {

using namespace std::chrono_literals;

// Loose enough for a sanitized build on a loaded machine; the real figure is far below.
constexpr auto END_LIMIT = 5s;

class CloseProcess : public ::testing::Test {
  protected:
    void SetUp() override { dir_ = test::make_temp_dir("korvanta-close"); }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    std::string path(const std::string& name) const { return dir_ + "/" + name; }

    // Starts a headless run on the real clock; `marker` is a dump the script writes once it is
    // where the signal should find it.
    std::unique_ptr<test::ChildProcess> start(std::vector<std::string> args, const std::string& script) {
        std::ofstream(path("script.txt")) << script;
        args.insert(args.begin(), {KORVANTA_BINARY, "--headless", "--script", path("script.txt")});
        return std::make_unique<test::ChildProcess>(args, std::vector<std::string>{}, path("out.txt"),
                                                    path("err.txt"));
    }

    // Sends `number` once `marker` is written; the exit status, and how long the end took.
    int signal_at(test::ChildProcess& run, const std::string& marker, int number,
                  std::chrono::milliseconds& took) {
        EXPECT_TRUE(test::wait_for_file(path(marker), 60s)) << test::read_file(path("err.txt"));
        std::this_thread::sleep_for(300ms);
        const auto sent = std::chrono::steady_clock::now();
        kill(run.pid(), number);
        const int status = run.wait(END_LIMIT);
        took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - sent);
        return status;
    }

    std::string dir_;
};

// The end files show the last screen of the program, not the text screen its Quit puts back.
TEST_F(CloseProcess, EachCloseSignalEndsTheRunAtTheTitleWithTheTitleInTheEndFiles) {
    for (const int number : {SIGTERM, SIGINT, SIGHUP}) {
        std::filesystem::remove(path("title.txt"));
        auto run = start({"--dump", path("end.txt"), "--screenshot", path("end.png")},
                         "waittext Korvanta, V 2.00\ndump " + path("title.txt") + "\nwait 60000\n");
        std::chrono::milliseconds took{};
        EXPECT_EQ(signal_at(*run, "title.txt", number, took), 0)
            << number << test::read_file(path("err.txt"));
        EXPECT_LT(took, END_LIMIT);
        EXPECT_NE(test::read_file(path("end.txt")).find("Korvanta, V 2.00"), std::string::npos) << number;
        EXPECT_TRUE(std::filesystem::exists(path("end.png")));
    }
}

TEST_F(CloseProcess, SigtermDuringAFetchEndsTheRunAndLeavesTheOldFileAlone) {
    std::filesystem::create_directory(path("c"));
    std::ofstream(path("c/KEPT.612")) << "the old file";
    auto run = start({"--drive", "C=" + path("c")},
                     "waittext Korvanta, V 2.00\n"
                     "key enter\n"
                     "waitgone Korvanta, V 2.00\n"
                     "key ctrl+s\n"
                     "waittext Enter Filename for Storage:\n"
                     "type C:\\KEPT.612\n"
                     "key enter\n"
                     "waittext MIDI DATA TRANSFER IN PROGRESS\n"
                     "dump " +
                         path("fetching.txt") + "\nwait 60000\n");
    std::chrono::milliseconds took{};
    EXPECT_EQ(signal_at(*run, "fetching.txt", SIGTERM, took), 0) << test::read_file(path("err.txt"));
    EXPECT_LT(took, END_LIMIT);
    EXPECT_EQ(test::read_file(path("c/KEPT.612")), "the old file");
    for (const auto& entry : std::filesystem::directory_iterator(path("c")))
        EXPECT_EQ(entry.path().filename(), "KEPT.612");
}

}  // namespace
