/*
 * Exercises the DOS services for memory, environment, running programs and console output on a
 * test machine. Most settings come from a MachineConfig filled in before the machine is built,
 * while the program runner is installed afterwards as a handler. Failures are reported by a null
 * pointer or -1, and ending the program is reported by an exception.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "pc/dos.h"
#include "pc/lib/bios.h"
#include "pc/lib/dos.h"
#include "pc/lib/memory.h"
#include "support/test_machine.h"

namespace {

TEST(DosMemory, BlocksComeInParagraphsFromTheBudget) {
    pc::MachineConfig config;
    // 64 KiB is 4096 paragraphs of 16 bytes, small enough for the test to use up.
    config.far_memory = 64 * 1024;
    test::TestMachine t(config);
    uint8_t* store = pc::dos_alloc_far(48384);  // 3024 of the 4096 paragraphs
    ASSERT_NE(store, nullptr);
    EXPECT_EQ(std::count(store, store + 48384, 0), 48384);
    // 20000 bytes need 1250 paragraphs, but 4096 - 3024 leaves 1072.
    EXPECT_EQ(pc::dos_alloc_far(20000), nullptr);
    EXPECT_EQ(pc::dos_error(), pc::DOS_ERROR_NOT_ENOUGH_MEMORY);
    uint8_t* rest = pc::dos_alloc_far(1072 * 16 - 15);  // rounds up to the last 1072 paragraphs
    ASSERT_NE(rest, nullptr);
    EXPECT_EQ(pc::dos_alloc_far(1), nullptr);
    pc::dos_free_far(store);
    pc::dos_free_far(store);  // no longer ours: left alone
    pc::dos_free_far(nullptr);
    uint8_t other = 0;
    pc::dos_free_far(&other);
    // The freed 3024 paragraphs can be handed out again even though rest is still held. The stray
    // frees before this must not have upset the count.
    EXPECT_NE(pc::dos_alloc_far(48384), nullptr);
    EXPECT_EQ(pc::dos_alloc_far(0), nullptr);
}

TEST(DosMemory, NoBlockIsLargerThanASegment) {
    test::TestMachine t;
    EXPECT_NE(pc::dos_alloc_far(65536), nullptr);
    EXPECT_EQ(pc::dos_alloc_far(65537), nullptr);
}

TEST(DosEnvironment, ComspecNamesTheHostShellUnlessTheHostHasOne) {
    const struct {
        std::vector<std::string> host;
        const char* comspec;
    } cases[] = {
        {{}, "/bin/sh"},
        {{"SHELL=/bin/bash"}, "/bin/bash"},
        {{"SHELL=/bin/bash", "COMSPEC=/usr/bin/zsh"}, "/usr/bin/zsh"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.comspec);
        pc::MachineConfig config;
        config.environment = row.host;
        test::TestMachine t(config);
        EXPECT_STREQ(pc::dos_getenv("COMSPEC"), row.comspec);
    }
}

TEST(DosExec, TheHostRunsProgramsOnceItHasAWay) {
    test::TestMachine t;
    // The null pointer ends the list. The handler receives the strings before it, including the
    // program name at index 0.
    const char* const args[] = {"/bin/sh", "/c", "command.com", nullptr};
    EXPECT_EQ(pc::dos_exec("/bin/sh", args), -1);
    EXPECT_EQ(pc::dos_error(), pc::DOS_ERROR_FILE_NOT_FOUND);
    std::string program;
    std::vector<std::string> arguments;
    t.machine.dos().set_exec_handler([&](const std::string& p, const std::vector<std::string>& a) {
        program = p;
        arguments = a;
        return p == "/bin/sh" ? 7 : -1;
    });
    EXPECT_EQ(pc::dos_exec("/bin/sh", args), 7);
    EXPECT_EQ(program, "/bin/sh");
    EXPECT_EQ(arguments, (std::vector<std::string>{"/bin/sh", "/c", "command.com"}));
    EXPECT_EQ(pc::dos_exec("missing", args), -1);
}

TEST(DosExec, TerminateEndsTheProgramWithItsStatus) {
    test::TestMachine t;
    try {
        pc::dos_terminate(3);
        // Reached if dos_terminate returns; it must leave by throwing ProgramExit instead.
        FAIL();
    } catch (const pc::ProgramExit& exit) {
        EXPECT_EQ(exit.status, 3);
    }
}

TEST(DosConsole, StandardOutputEchoesToTheHostWhenAsked) {
    for (const bool echo : {false, true}) {
        SCOPED_TRACE(echo);
        pc::MachineConfig config;
        config.echo_stdout = echo;
        // Capture starts before the machine exists, and the inner block destroys the machine
        // before the captured text is read, because the echo appears at shutdown.
        testing::internal::CaptureStdout();
        {
            test::TestMachine t(config);
            pc::bios_set_video_mode(0x10);
            pc::dos_write_stdout("  Zoom: 100   ");
            pc::bios_set_video_mode(0x03);
            pc::dos_write_stdout("\r\nNot enough memory.");
            EXPECT_EQ(pc::dos_write(1, "!", 1), 1);
            pc::dos_direct_console_output(' ');
            // The second mode set discards the Zoom text. Text from all three output calls then
            // gathers in one buffer.
            EXPECT_EQ(t.machine.dos().console().since_mode_set(), "\r\nNot enough memory.! ");
        }
        // The host is shown what was still on the screen when the machine went off.
        EXPECT_EQ(testing::internal::GetCapturedStdout(), echo ? "\nNot enough memory.! \n" : "");
    }
}

}  // namespace
