#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "host/cp437.h"
#include "host/png.h"
#include "support/child_process.h"

namespace {

using namespace std::chrono_literals;

struct Outcome {
    int status;
    std::string stderr_text;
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
        test::ChildProcess child(args, {}, path("stdout.txt"), path("stderr.txt"));
        const int status = child.wait(60s);
        return {status, test::read_file(path("stderr.txt"))};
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
