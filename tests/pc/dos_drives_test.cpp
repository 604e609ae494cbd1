/*
 * Host folders are mapped to DOS drive letters, and the tests check how drives, directories, file
 * names and environment values look from the DOS side. The DOS calls name no machine, so they act
 * on the TestMachine a test has built, and folders and files are put in place before that. A drive
 * keeps its own current directory, and host names that don't fit DOS appear under short aliases.
 */
#include <gtest/gtest.h>

#include <stdlib.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <string>
#include <vector>

#include "pc/lib/dos.h"
#include "support/temp_folder.h"
#include "support/test_machine.h"

namespace {

// Drive 0 means the current one and 1 is A:, so C: is 3. The path comes without drive letter or
// leading backslash, which makes the root an empty string. The buffer starts with a word so that a
// call that succeeds without writing to it would be noticed.
std::string current_directory(uint8_t drive = 0) {
    char buffer[64] = "unchanged";
    if (pc::dos_get_directory(drive, buffer) != 0) return "error";
    return buffer;
}

// The host's working directory decides the drive and directory the machine starts in.
pc::MachineConfig mapped(std::vector<pc::DriveMapping> drives, const std::string& cwd,
                         std::vector<std::string> environment = {}) {
    pc::MachineConfig config;
    config.drives = std::move(drives);
    config.host_cwd = cwd;
    config.environment = std::move(environment);
    return config;
}

std::string upper(std::string s) {
    // The character goes in as unsigned, since toupper is undefined for negative values.
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::toupper(c); });
    return s;
}

// Selecting counts drives from 0, so C: is 2 and E: is 4. The answer is 5, the drives up to the
// last mapped letter, even when the drive asked for does not exist, so a program learns of a
// refusal only by asking for the current drive.
TEST(DosDrives, SelectAnswersTheDriveCountAndIgnoresUnmappedDrives) {
    test::TempFolder c, e;
    test::TestMachine t(mapped({{'C', c.str()}, {'e', e.str()}}, c.str()));
    EXPECT_EQ(pc::dos_get_drive(), 2);
    EXPECT_EQ(pc::dos_select_drive(4), 5);
    EXPECT_EQ(pc::dos_get_drive(), 4);
    EXPECT_EQ(pc::dos_select_drive(3), 5);  // D: is not mapped
    EXPECT_EQ(pc::dos_get_drive(), 4);
    EXPECT_EQ(pc::dos_select_drive(200), 5);
    EXPECT_EQ(pc::dos_get_drive(), 4);
    // Asking for a directory counts from 1, so 4 is D: here, which is not mapped.
    EXPECT_EQ(current_directory(4), "error");
    EXPECT_EQ(pc::dos_error(), pc::DOS_ERROR_INVALID_DRIVE);
    EXPECT_EQ(pc::dos_open("Q:\\FILE", pc::DOS_OPEN_READ), -1);
    EXPECT_EQ(pc::dos_change_directory("1:\\"), -1);
}

TEST(DosDrives, TheStartDirectoryIsTheHostsInTheDriveWithTheLongestFolder) {
    test::TempFolder top;
    top.make_folder("deep/Sample Folder/inner");
    // Both folders contain the working directory. D: wins as the deeper one, and the path is then
    // counted from its folder.
    test::TestMachine t(mapped({{'C', top.str()}, {'D', (top.path() / "deep").string()}},
                               (top.path() / "deep/Sample Folder/inner").string()));
    EXPECT_EQ(pc::dos_get_drive(), 3);
    // The alias drops the space, keeps six letters and adds a number: Sample Folder becomes
    // SAMPLE~1.
    EXPECT_EQ(current_directory(), "SAMPLE~1\\INNER");
    EXPECT_EQ(current_directory(3), "");  // C: stays at its root
}

TEST(DosDrives, WithoutMappingsCIsTheHostRoot) {
    // The name is a template that mkdtemp fills in place. Its last part has eight characters, so
    // it fits DOS without an alias.
    std::string folder = "/tmp/kvXXXXXX";
    ASSERT_NE(::mkdtemp(folder.data()), nullptr);
    {
        test::TestMachine t(mapped({}, folder));
        EXPECT_EQ(pc::dos_get_drive(), 2);
        // Skipping five characters leaves out the leading /tmp/.
        EXPECT_EQ(current_directory(), "TMP\\" + upper(folder.substr(5)));
    }
    std::filesystem::remove(folder);
}

TEST(DosDrives, LookupsIgnoreCaseAndTakeAliases) {
    test::TempFolder c;
    c.write("Samples/Long Piano Name.612", "grand");
    test::TestMachine t(test::drive_c(c));
    ASSERT_EQ(pc::dos_change_directory("samples"), 0);
    EXPECT_EQ(current_directory(), "SAMPLES");
    // The alias comes from the name with its spaces removed, so LongPi and ~1. The long name
    // itself does not open the file.
    const int16_t h = pc::dos_open("longpi~1.612", pc::DOS_OPEN_READ);
    ASSERT_GE(h, 0);
    char buffer[8] = {};
    EXPECT_EQ(pc::dos_read(h, buffer, sizeof buffer), 5);
    EXPECT_STREQ(buffer, "grand");
    EXPECT_EQ(pc::dos_open("Long Piano Name.612", pc::DOS_OPEN_READ), -1);
}

TEST(DosDrives, PathsResolveAgainstEachDrivesOwnDirectory) {
    test::TempFolder c, e;
    c.write("SUB/FILE.612", "c");
    e.write("DIR/FILE.612", "e");
    test::TestMachine t(mapped({{'C', c.str()}, {'E', e.str()}}, c.str()));
    ASSERT_EQ(pc::dos_change_directory("E:\\DIR"), 0);
    EXPECT_EQ(pc::dos_get_drive(), 2);  // changing E:'s directory leaves C: current
    EXPECT_EQ(current_directory(5), "DIR");
    // C: is at its root and E: in DIR when these are opened. The bare FILE.612 therefore fails,
    // while E:FILE.612 is found. Forward slashes work as separators, but a doubled backslash or a
    // tab in the name makes the open fail.
    const struct {
        const char* path;
        const char* content;  // null: the open fails
    } cases[] = {
        {"E:FILE.612", "e"},      {"E:\\DIR\\FILE.612", "e"},   {"SUB\\FILE.612", "c"},
        {"\\SUB\\file.612", "c"}, {"C:SUB/FILE.612", "c"},      {"SUB\\.\\..\\SUB\\FILE.612", "c"},
        {"FILE.612", nullptr},    {"SUB\\\\FILE.612", nullptr}, {"SUB\\FILE\t.612", nullptr},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.path);
        const int16_t h = pc::dos_open(row.path, pc::DOS_OPEN_READ);
        if (!row.content) {
            EXPECT_EQ(h, -1);
            continue;
        }
        ASSERT_GE(h, 0);
        char ch = 0;
        EXPECT_EQ(pc::dos_read(h, &ch, 1), 1);
        // The files hold their drive's letter, so the byte read tells which drive the path led to.
        EXPECT_EQ(std::string(1, ch), row.content);
        pc::dos_close(h);
    }
}

// The root has no "..", so no path climbs out of a drive's folder.
TEST(DosDrives, DotDotNeverLeavesADrivesRoot) {
    // The drive's folder lies inside this one with a file beside it, so a path that climbed out
    // would find something to open.
    test::TempFolder outside;
    outside.write("drive/SUB/x", "");
    outside.write("SECRET.TXT", "secret");
    const std::string drive = (outside.path() / "drive").string();
    test::TestMachine t(mapped({{'C', drive}}, drive));
    for (const char* path : {"..", "\\..", "SUB\\..\\..", "C:..\\DRIVE"}) {
        SCOPED_TRACE(path);
        EXPECT_EQ(pc::dos_change_directory(path), -1);
        EXPECT_EQ(pc::dos_error(), pc::DOS_ERROR_PATH_NOT_FOUND);
        EXPECT_EQ(current_directory(), "");
    }
    EXPECT_EQ(pc::dos_open("..\\SECRET.TXT", pc::DOS_OPEN_READ), -1);
    EXPECT_EQ(pc::dos_open("\\..\\SECRET.TXT", pc::DOS_OPEN_READ), -1);
    // From a subdirectory, dot-dot works as usual and leads back to the root.
    ASSERT_EQ(pc::dos_change_directory("SUB"), 0);
    ASSERT_EQ(pc::dos_change_directory(".."), 0);
    EXPECT_EQ(current_directory(), "");
}

// Seven names of eight letters with six backslashes make 62 characters. The eighth would add nine
// and reach 71, so the change fails and the directory stays as it was.
TEST(DosDrives, ACurrentDirectoryFitsSixtyThreeCharacters) {
    test::TempFolder c;
    c.make_folder("AAAAAAAA/BBBBBBBB/CCCCCCCC/DDDDDDDD/EEEEEEEE/FFFFFFFF/GGGGGGGG/HHHHHHHH");
    test::TestMachine t(test::drive_c(c));
    ASSERT_EQ(
        pc::dos_change_directory("AAAAAAAA\\BBBBBBBB\\CCCCCCCC\\DDDDDDDD\\EEEEEEEE\\FFFFFFFF\\GGGGGGGG"), 0);
    EXPECT_EQ(pc::dos_change_directory("HHHHHHHH"), -1);
    EXPECT_EQ(current_directory().size(), 62u);
}

// A value is turned into a DOS path when it is the full host path of an existing folder on a
// mapped drive. Relative paths, lists, folders outside the drives and missing ones reach the
// program unchanged.
TEST(DosDrives, EnvironmentPathsReachTheProgramAsDosPaths) {
    test::TempFolder c;
    c.make_folder("My Samples");
    c.make_folder("syx");
    test::TestMachine t(
        mapped({{'C', c.str()}}, c.str(),
               {"S612=" + (c.path() / "My Samples").string(), "s612syx=" + (c.path() / "syx/").string(),
                "S612SV=relative/path", "PATH=/usr/bin:/bin", "OUTSIDE=/", "MISSING=" + c.str() + "/none"}));
    const struct {
        const char* name;
        std::string value;  // empty: not set
    } cases[] = {
        {"S612", "C:\\MYSAMP~1"},
        {"S612SYX", "C:\\SYX"},  // names are stored upper case
        {"s612syx", ""},         // and looked up as given
        {"S612SV", "relative/path"},
        {"PATH", "/usr/bin:/bin"},
        {"OUTSIDE", "/"},
        {"MISSING", c.str() + "/none"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        const char* value = pc::dos_getenv(row.name);
        EXPECT_EQ(value ? std::string(value) : "", row.value);
    }
}

}  // namespace
