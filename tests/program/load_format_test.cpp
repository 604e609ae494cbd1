#include <gtest/gtest.h>

#include <string>

#include "commands/load_format.h"
#include "pc/dos.h"
#include "pc/lib/dos.h"
#include "program/main_screen.h"
#include "support/temp_folder.h"

namespace {

constexpr uint16_t CTRL_F = 0x2106;
constexpr uint8_t DRIVE_C = 2, DRIVE_D = 3, DRIVE_E = 4;

// C: holds the start directory; S612 names D:\SAMPLES and S612SYX E:\SYX; S612SV is not set.
pc::MachineConfig three_drives(const test::TempFolder& folder) {
    for (const char* dir : {"c/WORK", "d/SAMPLES", "e/SYX", "e/OTHER"}) folder.make_folder(dir);
    pc::MachineConfig config;
    config.drives = {{'C', folder.str() + "/c"}, {'D', folder.str() + "/d"}, {'E', folder.str() + "/e"}};
    config.host_cwd = folder.str() + "/c/WORK";
    config.environment = {"S612=D:\\SAMPLES", "S612SYX=E:\\SYX"};
    return config;
}

struct Place {
    uint8_t drive;
    std::string directory;
};

// After each Ctrl-F: the mask in the field, between two blanks in black on cyan, and where the
// program now is.
void expect_format(pc::Machine& m, const char* mask, const Place& place, const char* what) {
    EXPECT_STREQ(current_mask, mask) << what;
    EXPECT_EQ(test::cells_text(m, 2, 73, 7), std::string(" ") + mask + " ") << what;
    const host::ScreenReader screen(m);
    EXPECT_EQ(screen.cell(2, 73).bg, 3) << what;
    EXPECT_EQ(screen.cell(2, 75), (host::Cell{'.', false, 0, 3})) << what;
    EXPECT_EQ(m.dos().drives().current(), place.drive) << what;
    EXPECT_EQ(m.dos().drives().directory(place.drive), place.directory) << what;
}

// Each format enters its start directory when switched to, until the user has moved in the file
// selector under it; from then on switching to it leaves the directory as the user left it.
TEST(LoadFormat, CyclesThroughTheThreeFormatsAndEntersTheirStartDirectories) {
    test::TempFolder folder;
    test::MainScreen s{three_drives(folder)};
    s.then([](pc::Machine& m) { expect_format(m, "*.612", {DRIVE_D, "SAMPLES"}, "at start"); });
    s.key(CTRL_F).then([](pc::Machine& m) {
        expect_format(m, "*.SMP", {DRIVE_D, "SAMPLES"}, "S612SV unset");
    });
    s.key(CTRL_F).then([](pc::Machine& m) { expect_format(m, "*.SYX", {DRIVE_E, "SYX"}, "S612SYX"); });
    s.then([](pc::Machine&) {
        // What the file selector does when the user changes directory under .SYX.
        pc::dos_change_directory("\\OTHER");
        format_dir_chosen[2] = 1;
    });
    s.key(CTRL_F).then([](pc::Machine& m) { expect_format(m, "*.612", {DRIVE_D, "SAMPLES"}, "S612 again"); });
    s.key(CTRL_F).then([](pc::Machine& m) {
        expect_format(m, "*.SMP", {DRIVE_D, "SAMPLES"}, "S612SV still unset");
    });
    s.key(CTRL_F).run([](pc::Machine& m) {
        expect_format(m, "*.SYX", {DRIVE_D, "SAMPLES"}, "chosen by the user");
        EXPECT_EQ(m.dos().drives().directory(DRIVE_E), "OTHER");
        EXPECT_EQ(m.dos().drives().directory(DRIVE_C), "WORK");
    });
}

}  // namespace
