#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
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
        EXPECT_GT(interrupted, 10) << w.name;
    }
}

}  // namespace
