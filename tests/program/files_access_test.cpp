/*
 * Checks what the file-access calls return and show when DOS reports a failure. Ordinary failures
 * run from a table: a case prepares the folder or injects a fault, makes its calls, and the test
 * then looks at the row under the cursor, the file and critical_error_code. Critical errors on
 * open are examined while their panel is up, from a callback that also presses the key that lets
 * the open go on.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <functional>
#include <string>

#include "files/file_access.h"
#include "files_fixture.h"
#include "frame/interrupt_hooks.h"
#include "pc/bios_keyboard.h"
#include "pc/dos.h"
#include "pc/lib/dos.h"
#include "screen/display.h"
#include "screen/input.h"

namespace {

using files_test::Fixture;

constexpr int CURSOR_ROW = 5;

// The write has to come before the chmod, since mode 0444 takes the write permission away.
void make_read_only(const Fixture& f, const std::string& name) {
    f.folder.write(name, "old");
    ::chmod((f.folder.path() / name).c_str(), 0444);
}

// `run` gets a fresh Fixture and answers a handle or byte count widened to int32_t, so that one
// `result` field serves both; a null `gone` skips the check for a removed file.
struct MessageCase {
    const char* name;
    std::function<int32_t(Fixture&)> run;
    int32_t result;
    const char* line;  // on the row under the cursor; empty: nothing was printed
    const char* gone;  // a file the failure removed
};

const MessageCase MESSAGE_CASES[] = {
    {"open of a missing file", [](Fixture&) { return safe_open("NONE.612", OPEN_READ); }, -1,
     "File not found.", nullptr},
    {"create over a read-only file",
     [](Fixture& f) {
         make_read_only(f, "RO.612");
         return safe_open("RO.612", OPEN_CREATE);
     },
     -1, "Read-only file may not be overwritten.", nullptr},
    // Whatever made the open fail, a file that exists reads as read-only.
    {"open of a directory",
     [](Fixture& f) {
         f.folder.make_folder("SUB");
         return safe_open("SUB", OPEN_READ);
     },
     -1, "Read-only file may not be overwritten.", nullptr},
    {"write that fills the disk",
     [](Fixture& f) {
         const int16_t h = safe_open("FULL.612", OPEN_CREATE);
         // Room for 10 bytes against a write of 100: the expected count is 0, not 10, so a write
         // that fits in part counts as failed.
         f.t.machine.dos().inject_fault('C', pc::DosFault::DiskFull, 10);
         const char data[100] = {};
         return int32_t{safe_write("FULL.612", h, data, sizeof data)};
     },
     0, "File Write Failed.", "FULL.612"},
    {"read at the end of the file: a short count and nothing shown",
     [](Fixture& f) {
         f.folder.write("TEN.612", std::string(10, 'x'));
         const int16_t h = safe_open("TEN.612", OPEN_READ);
         char buffer[20];
         const uint16_t first = safe_read(h, buffer, sizeof buffer);
         // Packs both counts into one number: the first read gets 10 of the 20 bytes asked for and
         // the second gets 0, so 10 * 100 + 0 = 1000.
         return int32_t{first} * 100 + safe_read(h, buffer, sizeof buffer);
     },
     1000, "", nullptr},
    {"read fault",
     [](Fixture& f) {
         f.folder.write("BAD.612", std::string(10, 'x'));
         const int16_t h = safe_open("BAD.612", OPEN_READ);
         // Injected after the open, so that the fault meets the read and not safe_open.
         f.t.machine.dos().inject_fault('C', pc::DosFault::ReadError);
         char buffer[10];
         return int32_t{safe_read(h, buffer, sizeof buffer)};
     },
     0, "", nullptr},
    // A critical error during a write shows nothing, but the file goes all the same.
    {"write fault",
     [](Fixture& f) {
         const int16_t h = safe_open("WF.612", OPEN_CREATE);
         f.t.machine.dos().inject_fault('C', pc::DosFault::WriteError);
         const char data[10] = {};
         return int32_t{safe_write("WF.612", h, data, sizeof data)};
     },
     0, "", "WF.612"},
};

TEST(FileAccess, FailuresPrintTheirTextAtTheCursorOrNothingAndLeaveNoCriticalErrorBehind) {
    for (const MessageCase& c : MESSAGE_CASES) {
        Fixture f;
        cursor_set(CURSOR_ROW, 0);
        EXPECT_EQ(c.run(f), c.result) << c.name;
        EXPECT_EQ(f.row(CURSOR_ROW + 1).substr(0, std::string(c.line).size()), c.line) << c.name;
        // With an empty `line` the prefix comparison above holds for any row, so silence is proved
        // by 80 blanks instead.
        if (!*c.line) {
            EXPECT_EQ(f.row(CURSOR_ROW + 1), std::string(80, ' ')) << c.name;
        }
        if (c.gone) {
            EXPECT_FALSE(f.folder.exists(c.gone)) << c.name;
        }
        EXPECT_EQ(critical_error_code, 0) << c.name;
    }
}

struct CriticalCase {
    pc::DosFault fault;
    uint8_t mode;
    const char* text;
    // Column where the text starts on an 80-column row, rounded down: 15 characters give (80 - 15)
    // / 2 = 32, and 23 give 28.
    int col;
    bool handle;  // DOS still gave a handle after the ignored error
};

TEST(FileAccess, ACriticalErrorOnOpenShowsItsTextCentredInTheRedPanelUntilAKey) {
    const CriticalCase cases[] = {
        {pc::DosFault::NotReady, OPEN_READ, "Drive not ready", 32, false},
        {pc::DosFault::WriteProtected, OPEN_CREATE, "Disk is write-protected", 28, true},
    };
    for (const CriticalCase& c : cases) {
        Fixture f;
        f.folder.write("S.612", "data");
        f.t.machine.dos().inject_fault('C', c.fault);
        cursor_set(CURSOR_ROW, 0);
        // Set inside the callback; without it, an open that returned before the callback ran would
        // skip the panel checks and still pass.
        bool checked = false;
        // Queued before safe_open, which waits for a key while the panel is up: the checks run
        // during that wait, and Enter ends it.
        f.t.input.at_ms(1000, [&](pc::Machine& m) {
            const host::ScreenReader screen(m);
            EXPECT_EQ(test::cells_text(screen, 10, c.col, static_cast<int>(std::strlen(c.text))), c.text);
            EXPECT_EQ(screen.cell(10, c.col - 1).ch, ' ') << c.text;
            EXPECT_EQ(screen.cell(10, c.col), (host::Cell{static_cast<uint8_t>(c.text[0]), false, 14, 4}))
                << c.text;
            // Column 22 lies left of both texts, so the red background must belong to the panel
            // and not just to the letters.
            EXPECT_EQ(screen.cell(10, 22).bg, 4) << c.text;
            checked = true;
            m.keyboard().press(KEY_ENTER);
        });
        const int16_t handle = safe_open("S.612", c.mode);
        EXPECT_TRUE(checked) << c.text;
        EXPECT_EQ(handle >= 0, c.handle) << c.text;
        EXPECT_FALSE(f.shows(c.text)) << "the panel is taken away";
        EXPECT_EQ(f.row(CURSOR_ROW + 1), std::string(80, ' ')) << "and nothing is printed";
        EXPECT_EQ(critical_error_code, 0);
    }
}

}  // namespace
