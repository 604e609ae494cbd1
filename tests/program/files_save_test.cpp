#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "files/file_612.h"
#include "files/file_syx.h"
#include "files_fixture.h"
#include "pc/bios_keyboard.h"
#include "pc/dos.h"
#include "screen/input.h"

namespace {

using files_test::Fixture;

constexpr int CURSOR_ROW = 20;
const std::string OLD = "the old file";

struct Writer {
    const char* name;
    uint8_t (*save)(const char* path);
    uint32_t size;
};

const Writer WRITERS[] = {{".612", save_612_file, FILE_612_BYTES}, {".SYX", save_syx_file, FILE_SYX_BYTES}};

struct FaultCase {
    const char* name;
    const char* path;
    std::function<void(Fixture&, const Writer&)> set_up;
    const char* line;  // printed under the cursor; empty: nothing
    // NOTE: the .SYX panel moves the text cursor, and closing it wipes what was printed there: a
    // failure after the panel opened shows only in the caller's write error panel.
    bool before_panel;
};

void fill_disk(Fixture& f, uint32_t free_bytes) {
    f.t.machine.dos().inject_fault('C', pc::DosFault::DiskFull, free_bytes);
}

void fault(Fixture& f, pc::DosFault fault) {
    f.t.machine.dos().inject_fault('C', fault);
}

// The folder holds the old file, as it was, and nothing else.
void expect_old_file_alone(Fixture& f, const std::string& what) {
    EXPECT_TRUE(f.folder.read("OLD.612") == OLD) << what;
    std::vector<std::string> files = f.files();
    std::erase(files, "SUB");
    EXPECT_EQ(files, std::vector<std::string>{"OLD.612"}) << what;
}

// The folder holds the whole new file under the old name, and nothing else.
void expect_new_file_alone(Fixture& f, const Writer& w, const std::string& what) {
    EXPECT_EQ(f.folder.read("OLD.612").size(), w.size) << what;
    EXPECT_EQ(f.files(), std::vector<std::string>{"OLD.612"}) << what;
}

TEST(SaveFile, NoFailureLosesTheOldFileOrLeavesATemporaryOne) {
    const FaultCase cases[] = {
        {"read-only target", "OLD.612",
         [](Fixture& f, const Writer&) { ::chmod((f.folder.path() / "OLD.612").c_str(), 0444); },
         "Read-only file may not be overwritten.", true},
        {"a directory of that name", "SUB", [](Fixture& f, const Writer&) { f.folder.make_folder("SUB"); },
         "Read-only file may not be overwritten.", true},
        {"disk full at the start", "OLD.612", [](Fixture& f, const Writer&) { fill_disk(f, 0); },
         "File Write Failed.", false},
        {"disk full in the middle", "OLD.612", [](Fixture& f, const Writer&) { fill_disk(f, 30000); },
         "File Write Failed.", false},
        {"disk full at the last byte", "OLD.612",
         [](Fixture& f, const Writer& w) { fill_disk(f, w.size - 1); }, "File Write Failed.", false},
        {"write fault", "OLD.612", [](Fixture& f, const Writer&) { fault(f, pc::DosFault::WriteError); }, "",
         false},
        // The red panel tells, and the key that takes it away is pressed a second in.
        {"write-protected disk", "OLD.612",
         [](Fixture& f, const Writer&) {
             fault(f, pc::DosFault::WriteProtected);
             f.t.input.at_ms(1000, [](pc::Machine& m) { m.keyboard().press(KEY_ENTER); });
         },
         "", true},
        {"no such directory", "NODIR\\NEW.612", [](Fixture&, const Writer&) {}, "File not found.", true},
    };
    for (const Writer& w : WRITERS) {
        for (const FaultCase& c : cases) {
            const std::string what = std::string(w.name) + ": " + c.name;
            Fixture f;
            f.folder.write("OLD.612", OLD);
            c.set_up(f, w);
            cursor_set(CURSOR_ROW, 0);
            EXPECT_EQ(w.save(c.path), 0) << what;
            if (c.before_panel || w.save == save_612_file) {
                EXPECT_EQ(f.row(CURSOR_ROW + 1).substr(0, std::strlen(c.line)), c.line) << what;
                if (!*c.line) {
                    EXPECT_EQ(f.row(CURSOR_ROW + 1), std::string(80, ' ')) << what;
                }
            }
            fault(f, pc::DosFault::None);
            expect_old_file_alone(f, what);
        }
    }
}

TEST(SaveFile, ReplacesTheOldFileWhole) {
    for (const Writer& w : WRITERS) {
        Fixture f;
        f.folder.write("OLD.612", OLD);
        ASSERT_EQ(w.save("OLD.612"), 1) << w.name;
        expect_new_file_alone(f, w, w.name);
    }
}

// Runs `body` in a child process without root's right to write anywhere; answers its exit status.
int unprivileged(const std::function<int()>& body) {
    constexpr uid_t NOBODY = 65534;
    const pid_t pid = fork();
    if (pid == 0) {
        if (geteuid() == 0 && (setgid(NOBODY) != 0 || setuid(NOBODY) != 0)) _exit(100);
        _exit(body());
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// In a folder that may not be written, the text is the target's: an old file there is refused as
// read-only, a new name is not found, as when the target itself is created.
TEST(SaveFile, AFolderThatMayNotBeWrittenIsJudgedByTheTarget) {
    struct Case {
        const char* path;
        const char* line;
    };
    const Case cases[] = {{"OLD.612", "Read-only file may not be overwritten."},
                          {"NEW.612", "File not found."}};
    for (const Writer& w : WRITERS) {
        for (const Case& c : cases) {
            const std::string what = std::string(w.name) + ": " + c.path;
            Fixture f;
            f.folder.write("OLD.612", OLD);
            ::chmod(f.folder.path().c_str(), 0555);
            const int status = unprivileged([&] {
                cursor_set(CURSOR_ROW, 0);
                if (w.save(c.path) != 0) return 1;
                return f.row(CURSOR_ROW + 1).starts_with(c.line) ? 0 : 2;
            });
            ::chmod(f.folder.path().c_str(), 0755);
            EXPECT_EQ(status, 0) << what << ": 1 saved, 2 another text";
            expect_old_file_alone(f, what);
        }
    }
}

// The temporary names are names a user may type: such a target is saved like any other, over an
// old file of that name too.
TEST(SaveFile, ATargetNamedLikeATemporaryFileIsSavedLikeAnyOther) {
    struct Case {
        const char* path;
        const char* host_name;
        bool old;
    };
    const Case cases[] = {
        {"~SAVE000.$$$", "~SAVE000.$$$", false},
        {"~save000.$$$", "~SAVE000.$$$", false},
        {"~SAVE000.$$$", "~SAVE000.$$$", true},
        {"C:\\SUB\\~SAVE000.$$$", "SUB/~SAVE000.$$$", false},
    };
    for (const Writer& w : WRITERS) {
        for (const Case& c : cases) {
            const std::string what = std::string(w.name) + ": " + c.path + (c.old ? " over an old file" : "");
            Fixture f;
            f.folder.make_folder("SUB");
            if (c.old) f.folder.write(c.host_name, OLD);
            cursor_set(CURSOR_ROW, 0);
            EXPECT_EQ(w.save(c.path), 1) << what;
            EXPECT_EQ(f.row(CURSOR_ROW + 1), std::string(80, ' ')) << what;
            EXPECT_EQ(f.folder.read(c.host_name).size(), w.size) << what;
            std::vector<std::string> files = f.files();
            std::erase(files, "SUB");
            const bool in_sub = std::string(c.host_name).starts_with("SUB/");
            EXPECT_EQ(files, in_sub ? std::vector<std::string>{} : std::vector<std::string>{c.host_name})
                << what;
        }
    }
}

// The window may be closed at any platform call of a save; the unwinding must leave either the old
// file or the whole new one, and nothing else.
TEST(SaveFile, AClosedWindowAtAnyPointOfTheSaveLeavesTheOldFileOrTheNewOneAlone) {
    for (const Writer& w : WRITERS) {
        bool finished = false;
        int interrupted = 0;
        // Each platform call costs the virtual clock 100 ns; the close lands at the call k.
        for (uint64_t k = 1; !finished; k += k < 200 ? 1 : 997) {
            Fixture f;
            f.folder.write("OLD.612", OLD);
            const pc::Nanoseconds start = f.t.machine.clock().now();
            f.t.input.at(start + k * pc::VirtualClock::CALL_COST, [](pc::Machine& m) { m.request_close(); });
            f.t.machine.reschedule();
            const std::string what = std::string(w.name) + " closed at call " + std::to_string(k);
            try {
                finished = w.save("OLD.612") == 1;
                ASSERT_TRUE(finished) << what;
                expect_new_file_alone(f, w, what);
            } catch (const pc::CloseRequest&) {
                ++interrupted;
                if (f.folder.read("OLD.612") == OLD)
                    expect_old_file_alone(f, what);
                else
                    expect_new_file_alone(f, w, what);
            }
        }
        // The attributes, the search for leftovers, the create, its lock, the writes, the close and
        // the replacement: each a point the close can land on.
        EXPECT_GE(interrupted, 7) << w.name;
    }
}

std::vector<std::string> sorted(std::vector<std::string> names) {
    std::sort(names.begin(), names.end());
    return names;
}

mode_t mode_of(const std::filesystem::path& path) {
    struct stat st {};
    ::stat(path.c_str(), &st);
    return st.st_mode & 07777;
}

// A save over a file replaces it where it stands: under its own host name (whatever case, or the
// long name behind an alias), with its permissions, and through a link the file it points at, the
// link left a link.
TEST(SaveFile, ReplacingAFileKeepsItsHostNameItsModeAndALink) {
    namespace fs = std::filesystem;
    for (const Writer& w : WRITERS) {
        Fixture f;
        test::TempFolder elsewhere;
        f.folder.write("piano.612", OLD);
        ::chmod((f.folder.path() / "piano.612").c_str(), 0600);
        // Root's save of another's file leaves it theirs.
        constexpr uid_t NOBODY = 65534;
        const bool root = geteuid() == 0;
        if (root) {
            ASSERT_EQ(::chown((f.folder.path() / "piano.612").c_str(), NOBODY, NOBODY), 0);
        }
        f.folder.write("my long sample name.612", OLD);
        elsewhere.write("t.612", OLD);
        ::chmod((elsewhere.path() / "t.612").c_str(), 0640);
        fs::create_symlink(elsewhere.path() / "t.612", f.folder.path() / "link.612");
        for (const char* name : {"PIANO.612", "MYLONG~1.612", "LINK.612"}) EXPECT_EQ(w.save(name), 1) << name;
        EXPECT_EQ(sorted(f.files()),
                  (std::vector<std::string>{"link.612", "my long sample name.612", "piano.612"}))
            << w.name;
        EXPECT_EQ(f.folder.read("piano.612").size(), w.size) << w.name;
        EXPECT_EQ(mode_of(f.folder.path() / "piano.612"), 0600u) << w.name;
        struct stat st {};
        ::stat((f.folder.path() / "piano.612").c_str(), &st);
        if (root) {
            EXPECT_EQ(st.st_uid, NOBODY) << w.name;
        }
        EXPECT_EQ(f.folder.read("my long sample name.612").size(), w.size) << w.name;
        EXPECT_TRUE(fs::is_symlink(f.folder.path() / "link.612")) << w.name;
        EXPECT_EQ(elsewhere.read("t.612").size(), w.size) << w.name;
        EXPECT_EQ(mode_of(elsewhere.path() / "t.612"), 0640u) << w.name;
        EXPECT_EQ(std::distance(fs::directory_iterator(elsewhere.path()), fs::directory_iterator()), 1)
            << w.name;
    }
}

// A link into another file system, where no rename reaches: the new file is copied beside the
// file it points at and takes its place there; nothing is left on either side.
TEST(SaveFile, ALinkIntoAnotherFileSystemIsSavedThrough) {
    namespace fs = std::filesystem;
    char other[] = "/dev/shm/korvanta-save-XXXXXX";
    if (::mkdtemp(other) == nullptr) GTEST_SKIP() << "no /dev/shm";
    for (const Writer& w : WRITERS) {
        Fixture f;
        struct stat here {
        }, there{};
        ::stat(f.folder.path().c_str(), &here);
        ::stat(other, &there);
        if (here.st_dev == there.st_dev) {
            fs::remove_all(other);
            GTEST_SKIP() << "/dev/shm is on the temporary folder's file system";
        }
        const fs::path target = fs::path(other) / "t.612";
        std::ofstream(target) << OLD;
        ::chmod(target.c_str(), 0640);
        fs::create_symlink(target, f.folder.path() / "link.612");
        EXPECT_EQ(w.save("LINK.612"), 1) << w.name;
        EXPECT_TRUE(fs::is_symlink(f.folder.path() / "link.612")) << w.name;
        EXPECT_EQ(fs::file_size(target), w.size) << w.name;
        EXPECT_EQ(mode_of(target), 0640u) << w.name;
        EXPECT_EQ(f.files(), std::vector<std::string>{"link.612"}) << w.name;
        EXPECT_EQ(std::distance(fs::directory_iterator(other), fs::directory_iterator()), 1) << w.name;
        fs::remove(target);
    }
    fs::remove_all(other);
}

void age(const std::filesystem::path& path, int seconds) {
    timeval times[2] = {};
    ::gettimeofday(&times[0], nullptr);
    times[0].tv_sec -= seconds;
    times[1] = times[0];
    ::utimes(path.c_str(), times);
}

// A killed save leaves its temporary file; the next save in that folder removes it once nobody
// holds it and nobody wrote it for a while. A live save's file is held locked, and a fresh one may
// be another save's before it locks it: both stay.
TEST(SaveFile, ASaveRemovesTheTemporaryFilesOfKilledSavesOnly) {
    constexpr int HOUR = 3600;
    for (const Writer& w : WRITERS) {
        Fixture f;
        for (const char* name : {"~SAVE000.$$$", "~SAVE001.$$$", "~SAVE002.$$$", "~SAVE003.$$$"})
            f.folder.write(name, "left");
        age(f.folder.path() / "~SAVE000.$$$", HOUR);
        age(f.folder.path() / "~SAVE001.$$$", HOUR);
        age(f.folder.path() / "~SAVE003.$$$", 5 * 60);
        // Another process's save, alive: its file open and locked as the emulated DOS locks it.
        const int held = ::open((f.folder.path() / "~SAVE001.$$$").c_str(), O_RDWR);
        struct flock region {};
        region.l_type = F_WRLCK;
        region.l_len = 1;
        ASSERT_EQ(::fcntl(held, F_OFD_SETLK, &region), 0);
        ASSERT_EQ(w.save("NEW.612"), 1) << w.name;
        ::close(held);
        EXPECT_EQ(sorted(f.files()),
                  (std::vector<std::string>{"NEW.612", "~SAVE001.$$$", "~SAVE002.$$$", "~SAVE003.$$$"}))
            << w.name;
        EXPECT_EQ(f.folder.read("NEW.612").size(), w.size) << w.name;
        EXPECT_EQ(f.folder.read("~SAVE001.$$$"), "left") << w.name;
    }
}

// A killed save's file behind free names (the saves before it ended since) is not met by the names
// a save takes in turn; each save also looks at eight names in a row of the thousand, the row moving
// on with the clock's minute, and removes the stale files among them. The rest stay for later saves.
TEST(SaveFile, AStaleTemporaryFileBehindAGapIsRemovedByTheRowOfItsMinute) {
    constexpr int HOUR = 3600;
    constexpr int NAMES = 1000;
    constexpr int ROW = 8;
    Fixture f;
    std::vector<std::string> stale;
    for (int n = 1; n < NAMES; ++n) {
        char name[16];
        std::snprintf(name, sizeof name, "~SAVE%03d.$$$", n);
        f.folder.write(name, "left");
        age(f.folder.path() / name, HOUR);
        stale.emplace_back(name);
    }
    ASSERT_EQ(save_612_file("NEW.612"), 1);
    std::vector<std::string> files = f.files();
    std::vector<int> removed;
    for (int n = 1; n < NAMES; ++n)
        if (std::find(files.begin(), files.end(), stale[n - 1]) == files.end()) removed.push_back(n);
    ASSERT_FALSE(removed.empty());
    // One row: consecutive names from a multiple of eight (000 is the save's own, free before it).
    const int row = removed.front() / ROW * ROW;
    const int expected = row == 0 ? ROW - 1 : ROW;
    EXPECT_EQ(static_cast<int>(removed.size()), expected);
    EXPECT_EQ(removed.back(), row + ROW - 1);
    EXPECT_EQ(files.size(), stale.size() + 1 - removed.size());
}

}  // namespace
