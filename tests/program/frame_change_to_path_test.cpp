/*
 * Runs change_to_path on a fresh machine for each path and compares the current drive and the
 * current directories of C: and D: afterwards. DOS keeps one current directory per drive, so a
 * change of drive and a change of directory are checked apart, and a refused directory may still
 * leave a new drive selected.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "files/change_to_path.h"
#include "frame/interrupt_hooks.h"
#include "pc/dos.h"
#include "program/config_with.h"
#include "support/temp_folder.h"
#include "support/test_machine.h"

namespace {

namespace fs = std::filesystem;

struct PathCase {
    const char* path;
    uint8_t drive;  // 2 = C, where the run starts, in C:\WORK
    const char* c_directory;
    const char* d_directory;
};

TEST(ChangeToPath, ChangesDriveOnlyWhenNamedAndReadableThenTheDirectoryWhenItExists) {
    const test::TempFolder folder;
    const fs::path& root = folder.path();
    // The folder for E: exists, so the refusal of E: comes from the injected fault and not from a
    // missing folder.
    for (const char* d : {"c/WORK", "c/SAMPLES", "d/SAMPLES/PIANO", "e"}) folder.make_folder(d);
    const PathCase cases[] = {
        {"C:\\SAMPLES", 2, "SAMPLES", ""},
        {"D:\\SAMPLES", 3, "WORK", "SAMPLES"},
        {"d:\\samples\\piano", 3, "WORK", "SAMPLES\\PIANO"},
        {"D:SAMPLES", 3, "WORK", "SAMPLES"},  // relative to D:'s own current directory
        {"SAMPLES", 2, "WORK", ""},           // no drive letter: nothing changes at all
        {"\\SAMPLES", 2, "WORK", ""},
        {"D:\\NOWHERE", 3, "WORK", ""},  // the drive changes, the directory is refused
        {"E:\\", 2, "WORK", ""},         // not ready
        {"F:\\SAMPLES", 2, "WORK", ""},  // no such drive
        {"1:\\SAMPLES", 2, "WORK", ""},
        {"", 2, "WORK", ""},
    };
    for (const PathCase& c : cases) {
        test::TestMachine t{config_with([&](auto& config) {
            config.drives = {
                {'C', (root / "c").string()}, {'D', (root / "d").string()}, {'E', (root / "e").string()}};
            // The host directory is what makes C:\WORK the current directory at the start.
            config.host_cwd = (root / "c" / "WORK").string();
        })};
        // The handler goes in before the path is tried, so that the not-ready error of E: is
        // answered by the program's own handler.
        critical_error_install();
        t.machine.dos().inject_fault('E', pc::DosFault::NotReady);
        change_to_path(c.path);
        EXPECT_EQ(t.machine.dos().drives().current(), c.drive) << c.path;
        // Directories are reported without drive letter or leading backslash, so the root is an
        // empty string.
        EXPECT_EQ(t.machine.dos().drives().directory(2), c.c_directory) << c.path;
        EXPECT_EQ(t.machine.dos().drives().directory(3), c.d_directory) << c.path;
    }
}

}  // namespace
