/*
 * Runs the built program as a child process on a script and judges it by its exit status and by
 * one screen dump taken just before it quits. The script waits for expected text after its main
 * steps, so that later input meets the screen it was written for. The dump is then split into
 * lines and checked at fixed rows and columns.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/child_process.h"

namespace {

using namespace std::chrono_literals;

std::vector<std::string> lines_of(const std::string& text) {
    // A closing newline gives no extra empty line, so the row count below is exact.
    std::istringstream in(text);
    std::vector<std::string> out;
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

// The built program driven headless by a script through the menus, the Shift-arrow keys, a
// zoom and pan button and the format field, then ended by Ctrl-Q.
TEST(MainScreenProcess, AScriptZoomsPansAndSwitchesTheFormatThenQuits) {
    const std::string dir = test::make_temp_dir("korvanta-main-screen");
    const std::string script = dir + "/script.txt", dump = dir + "/dump.txt";
    std::ofstream(script) << "waittext Korvanta, V 2.00\n"
                             "key enter\n"
                             "waittext Thornquillbeck\n"
                             "key alt+e\n"
                             "key down\n"
                             "key enter\n"
                             "waittext \"Zoom: 200\"\n"
                             "key shift+up\n"
                             "waittext \"Zoom: 400\"\n"
                             "click 35 24\n"
                             "waittext \"Start: 20\"\n"
                             "dblclick 588 35\n"
                             "waittext *.SMP\n"
                             "dump " +
                                 dump +
                                 "\n"
                                 "key ctrl+q\n";
    test::ChildProcess child({KORVANTA_BINARY, "--headless", "--virtual-time", "--script", script}, {},
                             dir + "/stdout.txt", dir + "/stderr.txt");
    EXPECT_EQ(child.wait(60s), 0) << test::read_file(dir + "/stderr.txt");
    const std::vector<std::string> rows = lines_of(test::read_file(dump));
    // The attribute rows start at index 26, after the 25 text rows and one more line: 25 + 1 + 25
    // = 51.
    ASSERT_EQ(rows.size(), 51u);
    EXPECT_EQ(rows[2].substr(rows[2].size() - 7), " *.SMP ");
    // Two characters a cell, so column 73 begins at 146, and 14 characters cover the 7 cells of "
    // *.SMP ", the outer two being blanks.
    EXPECT_EQ(rows[26 + 2].substr(73 * 2, 14), "3.30303030303.")
        << "black on cyan; a blank shows no foreground";
    EXPECT_NE(rows[23].find("  Zoom: 400   "), std::string::npos) << rows[23];
    EXPECT_NE(rows[24].find(" Start: 20    "), std::string::npos) << rows[24];
    std::filesystem::remove_all(dir);
}

}  // namespace
