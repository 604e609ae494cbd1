/*
 * Feeds argument lists to read_command_line and compares the three option globals it sets. The
 * function upper-cases the arguments in place, so the tests hand it writable copies.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frame/command_line.h"
#include "frame/program_state.h"

namespace {

struct OptionsCase {
    std::vector<std::string> args;
    uint8_t auto_connect, mono, mpu;
};

void run_case(const OptionsCase& c) {
    // The globals outlive a case, so they are reset here to the opposite of what their options
    // set; mpu_enabled starts at 1 because /N clears it.
    auto_connect_at_start = 0;
    monochrome = 0;
    mpu_enabled = 1;
    std::vector<std::string> storage = c.args;
    std::vector<char*> argv{const_cast<char*>("KORVANTA")};
    // The pointers lead into storage, which must not grow or shrink from here on.
    for (std::string& s : storage) argv.push_back(s.data());
    argv.push_back(nullptr);
    // The closing null pointer is part of argv but is not counted in argc.
    read_command_line(static_cast<int>(argv.size() - 1), argv.data());
}

TEST(CommandLine, OptionsTable) {
    const OptionsCase cases[] = {
        {{}, 0, 0, 1},
        {{"-A"}, 1, 0, 1},
        {{"/a"}, 1, 0, 1},  // arguments are upper-cased before the compare
        {{"-m"}, 0, 1, 1},
        {{"/N"}, 0, 0, 0},
        {{"-n", "-M", "/A"}, 1, 1, 0},
        {{"-A", "-a", "/A"}, 1, 0, 1},  // repeats are harmless
        {{"-AX"}, 0, 0, 1},             // only a whole argument is an option
        {{"A"}, 0, 0, 1},               // a letter without its dash or slash
        {{"--A", "\\A", "-", ""}, 0, 0, 1},
        {{"SAMPLE.612", "-N", "x"}, 0, 0, 0},
    };
    for (const OptionsCase& c : cases) {
        run_case(c);
        SCOPED_TRACE(testing::PrintToString(c.args));
        EXPECT_EQ(auto_connect_at_start, c.auto_connect);
        EXPECT_EQ(monochrome, c.mono);
        EXPECT_EQ(mpu_enabled, c.mpu);
    }
}

TEST(CommandLine, ArgumentsAreUpperCasedInPlaceLettersOnly) {
    std::string arg = "piano-7.smp/ä";
    char* argv[] = {const_cast<char*>("KORVANTA"), arg.data(), nullptr};
    read_command_line(2, argv);
    // Digits, punctuation and the bytes of the letter outside ASCII must come through unchanged.
    EXPECT_EQ(arg, "PIANO-7.SMP/ä");
}

}  // namespace
