/*
 * Drives the DOS file calls against a temporary host folder mounted as drive C and checks both
 * sides: what the calls return and what the host folder then holds. The calls take no machine
 * argument, so each test builds its machine before the first of them. Most tests put files in the
 * folder first, then start the machine. A failing call returns -1 and leaves its reason in
 * dos_error, which is read before another call can replace it.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "pc/dos.h"
#include "pc/lib/dos.h"
#include "support/temp_folder.h"
#include "support/test_machine.h"

namespace {

// The folder is declared before the machine, so the machine is destroyed first and its drive still
// exists while it shuts down.
struct DosFiles : ::testing::Test {
    test::TempFolder c;
    std::unique_ptr<test::TestMachine> t;

    // Kept apart from the fixture's construction so that a test can fill the folder first, or
    // build a machine with other drives itself.
    void start() { t = std::make_unique<test::TestMachine>(test::drive_c(c)); }
};

TEST_F(DosFiles, CreateWriteSeekReadRoundTrip) {
    start();
    std::vector<uint8_t> data(1000);
    for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i * 7);
    const int16_t h = pc::dos_create("piano.612", 0);
    EXPECT_EQ(h, 5);  // the first handle after the five standard devices
    EXPECT_EQ(pc::dos_write(h, data.data(), 1000), 1000);
    EXPECT_EQ(pc::dos_seek(h, 0, pc::DOS_SEEK_SET), 0);
    std::vector<uint8_t> back(1000);
    EXPECT_EQ(pc::dos_read(h, back.data(), 1000), 1000);
    EXPECT_EQ(back, data);
    // A seek returns the new position: 1000 - 10 = 990. The read of 100 then gets the 10 bytes
    // left, and the next gets 0, which is the end of the file and no error.
    EXPECT_EQ(pc::dos_seek(h, -10, pc::DOS_SEEK_END), 990);
    EXPECT_EQ(pc::dos_read(h, back.data(), 100), 10);
    EXPECT_EQ(pc::dos_read(h, back.data(), 100), 0);
    // From position 1000 this would land at -1000, before the start of the file, so it is refused.
    EXPECT_EQ(pc::dos_seek(h, -2000, pc::DOS_SEEK_CUR), -1);
    EXPECT_EQ(pc::dos_seek(h, 500, pc::DOS_SEEK_SET), 500);
    // The length becomes the current position, so the seek to 500 just before decides how much is
    // kept.
    EXPECT_EQ(pc::dos_write(h, data.data(), 0), 0);  // a write of nothing cuts the file here
    EXPECT_EQ(pc::dos_close(h), 0);
    // The first close freed the handle, so the second finds nothing behind it.
    EXPECT_EQ(pc::dos_close(h), -1);
    EXPECT_EQ(pc::dos_error(), pc::DOS_ERROR_INVALID_HANDLE);
    // DOS stores the name as it parses it.
    ASSERT_TRUE(c.exists("PIANO.612"));
    EXPECT_EQ(c.read("PIANO.612"), std::string(data.begin(), data.begin() + 500));
}

TEST_F(DosFiles, FailuresLeaveTheirDosErrors) {
    c.write("SAMPLE.612", "abc");
    c.write("OTHER.612", "def");
    c.make_folder("SUB");
    start();
    // These two handles stay open through the whole table, because some rows need a valid handle
    // with the wrong access. Reads and writes are refused by the handle's mode, not by the file.
    const int16_t reading = pc::dos_open("SAMPLE.612", pc::DOS_OPEN_READ);
    const int16_t writing = pc::dos_open("OTHER.612", pc::DOS_OPEN_WRITE);
    char byte = 0;
    // Each row holds a call to be made later, so that its error can be checked at once. The 32-bit
    // return type takes both the 16-bit handles and the 32-bit results, and -1 stays -1 in either.
    // The lambdas that use the handles or the byte capture them by reference, so these must
    // outlive the loop. Handle 19 is within the table of twenty but not open here.
    const struct {
        const char* what;
        std::function<int32_t()> call;
        uint16_t error;
    } cases[] = {
        {"open missing", [] { return pc::dos_open("NONE.612", pc::DOS_OPEN_READ); },
         pc::DOS_ERROR_FILE_NOT_FOUND},
        {"open in a missing folder", [] { return pc::dos_open("NONE\\A.612", pc::DOS_OPEN_READ); },
         pc::DOS_ERROR_PATH_NOT_FOUND},
        {"open a folder", [] { return pc::dos_open("SUB", pc::DOS_OPEN_READ); }, pc::DOS_ERROR_ACCESS_DENIED},
        {"open with a bad access mode", [] { return pc::dos_open("SAMPLE.612", 3); },
         pc::DOS_ERROR_INVALID_ACCESS},
        {"open a null path", [] { return pc::dos_open(nullptr, pc::DOS_OPEN_READ); },
         pc::DOS_ERROR_PATH_NOT_FOUND},
        {"create over a folder", [] { return pc::dos_create("SUB", 0); }, pc::DOS_ERROR_ACCESS_DENIED},
        {"create a wildcard", [] { return pc::dos_create("A*.612", 0); }, pc::DOS_ERROR_FILE_NOT_FOUND},
        {"create a directory entry", [] { return pc::dos_create("NEW", pc::DOS_ATTR_DIRECTORY); },
         pc::DOS_ERROR_ACCESS_DENIED},
        {"write a handle open for reading", [&] { return pc::dos_write(reading, "x", 1); },
         pc::DOS_ERROR_ACCESS_DENIED},
        {"read a handle open for writing", [&] { return pc::dos_read(writing, &byte, 1); },
         pc::DOS_ERROR_ACCESS_DENIED},
        {"read a closed handle", [&] { return pc::dos_read(19, &byte, 1); }, pc::DOS_ERROR_INVALID_HANDLE},
        {"seek with a bad origin", [&] { return pc::dos_seek(reading, 0, 3); },
         pc::DOS_ERROR_INVALID_FUNCTION},
        {"delete missing", [] { return pc::dos_delete("NONE.612"); }, pc::DOS_ERROR_FILE_NOT_FOUND},
        {"delete a folder", [] { return pc::dos_delete("SUB"); }, pc::DOS_ERROR_ACCESS_DENIED},
        {"rename onto a taken name", [] { return pc::dos_rename("SAMPLE.612", "other.612"); },
         pc::DOS_ERROR_ACCESS_DENIED},
        {"rename a missing file", [] { return pc::dos_rename("NONE.612", "X.612"); },
         pc::DOS_ERROR_FILE_NOT_FOUND},
        {"attributes of a missing file", [] { return pc::dos_get_attributes("NONE.612"); },
         pc::DOS_ERROR_FILE_NOT_FOUND},
        {"set the directory attribute",
         [] { return pc::dos_set_attributes("SAMPLE.612", pc::DOS_ATTR_DIRECTORY); },
         pc::DOS_ERROR_ACCESS_DENIED},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(row.call(), -1);
        EXPECT_EQ(pc::dos_error(), row.error);
    }
    // The refused opens, rename and attribute change left the file as it was.
    EXPECT_EQ(c.read("SAMPLE.612"), "abc");
}

TEST_F(DosFiles, ReadOnlyFilesRefuseDeleteCreateAndWriting) {
    // One file gets its read-only state from the host's permissions and the other from DOS. The
    // loop below holds both to the same rules.
    c.write("HOST.612", "host");
    ::chmod((c.path() / "HOST.612").c_str(), 0444);
    start();
    // A file created read-only still takes writes through its creating handle, as on DOS.
    const int16_t h = pc::dos_create("MADE.612", pc::DOS_ATTR_READ_ONLY);
    ASSERT_GE(h, 0);
    EXPECT_EQ(pc::dos_write(h, "made", 4), 4);
    pc::dos_close(h);
    for (const char* name : {"HOST.612", "MADE.612"}) {
        SCOPED_TRACE(name);
        // The archive bit shows as well, though neither file was given it explicitly.
        EXPECT_EQ(pc::dos_get_attributes(name), pc::DOS_ATTR_READ_ONLY | pc::DOS_ATTR_ARCHIVE);
        EXPECT_EQ(pc::dos_delete(name), -1);
        EXPECT_EQ(pc::dos_error(), pc::DOS_ERROR_ACCESS_DENIED);
        // Creating over an existing name would empty the file, so a read-only one must refuse it
        // just as it refuses deletion.
        EXPECT_EQ(pc::dos_create(name, 0), -1);
        EXPECT_EQ(pc::dos_error(), pc::DOS_ERROR_ACCESS_DENIED);
        EXPECT_EQ(pc::dos_open(name, pc::DOS_OPEN_READ_WRITE), -1);
        EXPECT_EQ(pc::dos_error(), pc::DOS_ERROR_ACCESS_DENIED);
        const int16_t r = pc::dos_open(name, pc::DOS_OPEN_READ);
        EXPECT_GE(r, 0);
        pc::dos_close(r);
        // Clearing the attribute is what lets the deletion after it succeed, so the test stops
        // here if it fails.
        ASSERT_EQ(pc::dos_set_attributes(name, 0), 0);
        EXPECT_EQ(pc::dos_delete(name), 0);
        EXPECT_FALSE(c.exists(name));
    }
}

TEST_F(DosFiles, RenameStaysOnOneDriveAndFolderAttributesShow) {
    test::TempFolder e;
    c.write("OLD.612", "sample");
    c.make_folder("SUB");
    // Two drives are needed, so the machine is built from an extended configuration instead of
    // through start().
    pc::MachineConfig config = test::drive_c(c);
    config.drives.push_back({'E', e.str()});
    t = std::make_unique<test::TestMachine>(config);
    // A rename only moves a directory entry and copies no data, so it cannot cross drives. Between
    // folders of one drive it can, as the next rename shows.
    EXPECT_EQ(pc::dos_rename("OLD.612", "E:\\NEW.612"), -1);
    EXPECT_EQ(pc::dos_error(), pc::DOS_ERROR_NOT_SAME_DEVICE);
    EXPECT_EQ(pc::dos_rename("old.612", "SUB\\new.612"), 0);
    EXPECT_EQ(c.read("SUB/NEW.612"), "sample");
    EXPECT_EQ(pc::dos_get_attributes("SUB"), pc::DOS_ATTR_DIRECTORY);
}

TEST_F(DosFiles, TwentyHandlesAtMost) {
    c.write("A.612", "a");
    start();
    std::vector<int16_t> handles;
    // Opens the same file until a call fails. Nothing may come between that failure and the check
    // of its error below.
    for (int16_t h; (h = pc::dos_open("A.612", pc::DOS_OPEN_READ)) >= 0;) handles.push_back(h);
    // Twenty handles less the five standard devices leave 15.
    EXPECT_EQ(handles.size(), 15u);
    EXPECT_EQ(pc::dos_error(), pc::DOS_ERROR_TOO_MANY_FILES);
    EXPECT_EQ(pc::dos_close(handles[3]), 0);
    // With the table full but for one slot, the freed handle must be the one given out again.
    EXPECT_EQ(pc::dos_open("A.612", pc::DOS_OPEN_READ), handles[3]);
}

// A full disk is no critical error: the write just comes up short.
TEST_F(DosFiles, AFullDiskWritesShort) {
    c.write("OLD.612", std::string(50, 'o'));
    start();
    // The number is the room left on the disk in bytes, and only growth uses it up.
    t->machine.dos().inject_fault('C', pc::DosFault::DiskFull, 100);
    const int16_t h = pc::dos_open("OLD.612", pc::DOS_OPEN_READ_WRITE);
    const std::string bytes(60, 'x');
    EXPECT_EQ(pc::dos_write(h, bytes.data(), 40), 40);  // overwriting takes no room
    // The file is 50 bytes long and the position is 40, so 10 bytes overwrite and 50 extend it.
    // That leaves room for 50 more.
    EXPECT_EQ(pc::dos_write(h, bytes.data(), 60), 60);  // 50 of them grow the file
    EXPECT_EQ(pc::dos_write(h, bytes.data(), 60), 50);
    // With no room left the call reports 0 bytes written, not -1.
    EXPECT_EQ(pc::dos_write(h, bytes.data(), 10), 0);
    pc::dos_close(h);
    // The 50 bytes it had and the 100 the disk had room for.
    EXPECT_EQ(c.read("OLD.612").size(), 150u);
}

}  // namespace

namespace {

// Two programs that make the same new file: the second is refused even when the first made it
// after the second's directory was read (the host file is created exclusively).
TEST_F(DosFiles, CreateNewFailsOnATakenNameAndLocksKeepOutOtherHandles) {
    c.write("TAKEN.$$$", "x");
    start();
    // Unlike plain creation, this call must not empty a file that exists, so the content is
    // checked after the refusal.
    EXPECT_EQ(pc::dos_create_new("TAKEN.$$$", 0), -1);
    EXPECT_EQ(pc::dos_error(), pc::DOS_ERROR_FILE_EXISTS);
    EXPECT_EQ(c.read("TAKEN.$$$"), "x");
    const int16_t h = pc::dos_create_new("FREE.$$$", 0);
    ASSERT_GE(h, 0);
    // The file is still empty: a lock covers a range of positions, whether or not there are bytes
    // in it.
    EXPECT_EQ(pc::dos_lock(h, 0, 1), 0);
    // Another handle on the same file, as another program would have it.
    const int16_t other = pc::dos_open("FREE.$$$", pc::DOS_OPEN_READ_WRITE);
    ASSERT_GE(other, 0);
    EXPECT_EQ(pc::dos_lock(other, 0, 1), -1);
    EXPECT_EQ(pc::dos_error(), pc::DOS_ERROR_LOCK_VIOLATION);
    EXPECT_EQ(pc::dos_close(h), 0);
    // Closing the first handle released its lock, so the same range is now free for the other.
    EXPECT_EQ(pc::dos_lock(other, 0, 1), 0);
    EXPECT_EQ(pc::dos_close(other), 0);
    // A name the host took behind the directory's back.
    c.write("LATE.$$$", "host");
    // The lower-case spelling must meet the upper-case host file, or a second file would appear
    // beside it.
    EXPECT_EQ(pc::dos_create_new("late.$$$", 0), -1);
    EXPECT_EQ(pc::dos_error(), pc::DOS_ERROR_FILE_EXISTS);
    EXPECT_EQ(c.read("LATE.$$$"), "host");
}

}  // namespace
