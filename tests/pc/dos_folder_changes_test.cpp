#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "pc/dos.h"
#include "pc/lib/dos.h"
#include "support/temp_folder.h"
#include "support/test_machine.h"

namespace {

namespace fs = std::filesystem;

bool found(const std::string& dos_path) {
    return pc::dos_get_attributes(dos_path.c_str()) >= 0;
}

std::string content(const std::string& dos_path) {
    const int16_t handle = pc::dos_open(dos_path.c_str(), pc::DOS_OPEN_READ);
    if (handle < 0) return "none";
    char buffer[64] = {};
    const int32_t got = pc::dos_read(handle, buffer, sizeof buffer);
    pc::dos_close(handle);
    return std::string(buffer, got > 0 ? got : 0);
}

// A small folder kept is listed again when it changes; a large one is watched. Each change is seen
// either way.
constexpr const char* KINDS[] = {"small folder", "large folder"};

void make_large(const fs::path& folder) {
    struct stat st {};
    for (int i = 0; ::stat(folder.c_str(), &st) == 0 && st.st_size <= 32768; ++i)
        std::ofstream(folder / ("pad" + std::to_string(i) + ".tmp")).put('p');
}

void make(const char* kind, const fs::path& folder) {
    if (kind == KINDS[1]) make_large(folder);
}

// The names are kept between look-ups: whatever the host does to a folder between two of them is seen
// at the second, however soon it comes.
TEST(DosFolderChanges, AHostChangeBetweenTwoLookUpsIsSeen) {
    struct Case {
        const char* what;
        std::function<void(const fs::path&)> change;
        std::vector<std::string> there, gone;
    };
    const std::vector<Case> cases = {
        {"added", [](const fs::path& c) { std::ofstream(c / "new.612") << "n"; }, {"NEW.612", "OLD.612"}, {}},
        {"removed", [](const fs::path& c) { fs::remove(c / "old.612"); }, {"KEEP.612"}, {"OLD.612"}},
        {"renamed",
         [](const fs::path& c) { fs::rename(c / "old.612", c / "renamed.612"); },
         {"RENAMED.612"},
         {"OLD.612"}},
        {"added in a sub-folder",
         [](const fs::path& c) { std::ofstream(c / "sub" / "inner.612") << "i"; },
         {"SUB\\INNER.612"},
         {}},
        {"sub-folder renamed",
         [](const fs::path& c) { fs::rename(c / "sub", c / "other"); },
         {"OTHER\\HERE.612"},
         {"SUB\\HERE.612"}},
        // The folder's time set back to what it was: its change time still moves.
        {"added, folder time put back",
         [](const fs::path& c) {
             struct stat st {};
             ::stat(c.c_str(), &st);
             std::ofstream(c / "late.612") << "l";
             const timespec times[2] = {st.st_atim, st.st_mtim};
             ::utimensat(AT_FDCWD, c.c_str(), times, 0);
         },
         {"LATE.612"},
         {}},
    };
    for (const char* kind : KINDS)
        for (const Case& row : cases) {
            SCOPED_TRACE(std::string(kind) + ", " + row.what);
            test::TempFolder c;
            make(kind, c.path());
            c.write("old.612", "o");
            c.write("keep.612", "k");
            c.write("sub/here.612", "h");
            test::TestMachine t(test::drive_c(c));
            // An alias's look-up lists and keeps the folder; the others may look for their case forms.
            for (const char* name : {"OLD.612", "KEEP.612", "SUB\\HERE.612", "NEW.612", "SUB\\INNER.612",
                                     "NONE~1.612", "SUB\\NONE~1.612"})
                found(name);
            row.change(c.path());
            for (const std::string& name : row.there) EXPECT_TRUE(found(name)) << name;
            for (const std::string& name : row.gone) EXPECT_FALSE(found(name)) << name;
        }
}

// A name that cannot be 8.3 gets its alias from the whole folder: a host file added ahead of it in
// byte order takes its alias, and the look-up follows.
TEST(DosFolderChanges, AliasesFollowTheFolder) {
    test::TempFolder c;
    c.write("long name b.612", "b");
    test::TestMachine t(test::drive_c(c));
    EXPECT_EQ(content("LONGNA~1.612"), "b");
    c.write("long name a.612", "a");
    EXPECT_EQ(content("LONGNA~1.612"), "a");
    EXPECT_EQ(content("LONGNA~2.612"), "b");
    // The 8.3 name gone, the name that lost it to the upper-case one has it again.
    c.write("X.612", "upper");
    c.write("x.612", "lower");
    EXPECT_EQ(content("X.612"), "upper");
    EXPECT_EQ(content("X~1.612"), "lower");
    std::filesystem::remove(c.path() / "X.612");
    EXPECT_EQ(content("X.612"), "lower");
    EXPECT_EQ(content("X~1.612"), "none");
}

// A folder never listed finds an 8.3 name by its case forms, in the order the listing gives them.
TEST(DosFolderChanges, CaseFormsFindWhatTheListingWould) {
    test::TempFolder c;
    c.write("mixed.612", "lower");
    c.write("Mixed.612", "first");
    c.write("MiXED.612", "upper-first");
    c.write("solo.wav", "solo");
    c.write("~save0.$$$", "tilde");
    c.write("FOO~1.612", "own");
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass == 0 ? "looked for" : "listed");
        test::TestMachine t(test::drive_c(c));
        if (pass == 1) found("NONE~1.612");
        EXPECT_EQ(content("MIXED.612"), "upper-first");
        EXPECT_EQ(content("SOLO.WAV"), "solo");
        EXPECT_EQ(content("~SAVE0.$$$"), "tilde");
        EXPECT_EQ(content("FOO~1.612"), "own");
        pc::DosDrives& drives = t.machine.dos().drives();
        EXPECT_EQ(drives.dos_path_of((c.path() / "solo.wav").string()), "C:\\SOLO.WAV");
        EXPECT_EQ(drives.dos_path_of((c.path() / "MiXED.612").string()), "C:\\MIXED.612");
        EXPECT_EQ(drives.dos_path_of((c.path() / "mixed.612").string()), "C:\\MIXED~2.612");
    }
}

// A folder moved away and another made at its path: the look-up goes by the path.
TEST(DosFolderChanges, AFolderReplacedAtItsPathIsListedAfresh) {
    for (const char* kind : KINDS) {
        SCOPED_TRACE(kind);
        test::TempFolder c;
        c.write("sub/first.612", "1");
        make(kind, c.path() / "sub");
        test::TestMachine t(test::drive_c(c));
        EXPECT_EQ(content("SUB\\FIRST.612"), "1");
        std::filesystem::rename(c.path() / "sub", c.path() / "old");
        c.write("sub/second.612", "2");
        std::ofstream(c.path() / "old" / "third.612") << "3";
        EXPECT_EQ(content("SUB\\FIRST.612"), "none");
        EXPECT_EQ(content("SUB\\SECOND.612"), "2");
        EXPECT_EQ(content("SUB\\THIRD.612"), "none");
        EXPECT_EQ(content("OLD\\THIRD.612"), "3");
    }
}

// What an entry shows is the host's at the look-up, though no name changed.
TEST(DosFolderChanges, AttributesAndSizesAreReadAtEachLookUp) {
    test::TempFolder c;
    c.write("a.612", "1");
    test::TestMachine t(test::drive_c(c));
    EXPECT_EQ(pc::dos_get_attributes("A.612") & pc::DOS_ATTR_READ_ONLY, 0);
    ::chmod((c.path() / "a.612").c_str(), 0444);
    EXPECT_NE(pc::dos_get_attributes("A.612") & pc::DOS_ATTR_READ_ONLY, 0);
    c.write("a.612", "longer");
    ::chmod((c.path() / "a.612").c_str(), 0644);
    EXPECT_EQ(content("A.612"), "longer");
}

// Runs `check` in a folder of each kind, listed and kept.
void in_each_kept_folder(const std::function<void(test::TempFolder&)>& check) {
    for (const char* kind : KINDS) {
        SCOPED_TRACE(kind);
        test::TempFolder c;
        make(kind, c.path());
        test::TestMachine t(test::drive_c(c));
        found("NONE~1.612");  // an alias's look-up lists and keeps the folder
        check(c);
    }
}

// One change after another, each looked up at once, with no pause for the file system's clock to move.
TEST(DosFolderChanges, ChangesInQuickSuccessionAreEachSeen) {
    in_each_kept_folder([](test::TempFolder& c) {
        for (int i = 0; i < 200; ++i) {
            const std::string name = "F" + std::to_string(i) + ".612";
            ASSERT_FALSE(found(name)) << name;
            c.write("f" + std::to_string(i) + ".612", "x");
            ASSERT_TRUE(found(name)) << name;
            if (i % 2 == 0) continue;
            fs::remove(c.path() / ("f" + std::to_string(i) + ".612"));
            ASSERT_FALSE(found(name)) << name;
        }
    });
}

// Changes made through DOS are seen by the next look-up as well.
TEST(DosFolderChanges, ChangesThroughDosAreSeen) {
    in_each_kept_folder([](test::TempFolder&) {
        EXPECT_FALSE(found("MADE.612"));
        const int16_t handle = pc::dos_create("MADE.612", 0);
        ASSERT_GE(handle, 0);
        pc::dos_close(handle);
        EXPECT_TRUE(found("MADE.612"));
        EXPECT_EQ(pc::dos_rename("MADE.612", "MOVED.612"), 0);
        EXPECT_FALSE(found("MADE.612"));
        EXPECT_TRUE(found("MOVED.612"));
        EXPECT_EQ(pc::dos_delete("MOVED.612"), 0);
        EXPECT_FALSE(found("MOVED.612"));
    });
}

}  // namespace
