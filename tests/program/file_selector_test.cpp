#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "commands/load_format.h"
#include "files/file_select.h"
#include "files_fixture.h"
#include "pc/bios_keyboard.h"
#include "pc/dos.h"
#include "pc/mouse_driver.h"
#include "screen/input.h"

namespace {

using files_test::cells_of;
using files_test::Fixture;

constexpr KeyCode UP = 0x4800, DOWN = 0x5000, PGUP = 0x4900, PGDN = 0x5100;
constexpr int LIST_ROW = 4, LIST_COL = 3, THUMB_COL = 19, TROUGH_ROW = 5;
constexpr uint8_t THUMB = 0xDB;

std::string numbered(const char* format, int i) {
    char name[16];
    std::snprintf(name, sizeof name, format, i);
    return name;
}

void make_files(Fixture& f, int count, const char* format = "F%02d.612") {
    for (int i = 0; i < count; ++i) f.folder.write(numbered(format, i), "x");
}

// What the dialog shows: the entry on each list row, and which row is highlighted.
struct View {
    std::vector<std::string> rows;
    int highlighted = -1;
    int thumb = -1;
};

View view_of(pc::Machine& m) {
    const host::ScreenReader screen(m);
    View v;
    for (int r = 0; r < 14; ++r) {
        std::string text = cells_of(screen, LIST_ROW + r, LIST_COL, 14);
        text.erase(text.find_last_not_of(' ') + 1);
        v.rows.push_back(text);
        if (screen.cell(LIST_ROW + r, LIST_COL).bg == 1) v.highlighted = r;
    }
    for (int c = 0; c < 12; ++c)
        if (screen.cell(TROUGH_ROW + c, THUMB_COL).ch == THUMB) v.thumb = v.thumb == -1 ? c : 99;
    return v;
}

// Runs the dialog on the mask "*.612": presses `keys` a tenth of a second apart, reads the view,
// then presses `last` (Esc when it is 0). Answers the name the dialog gave back.
std::string run_dialog(Fixture& f, const std::vector<KeyCode>& keys, View* seen, KeyCode last = KEY_ESC) {
    uint64_t ms = 100;
    for (KeyCode k : keys) {
        f.t.input.at_ms(ms, [k](pc::Machine& m) { m.keyboard().press(k); });
        ms += 100;
    }
    f.t.input.at_ms(ms, [seen, last](pc::Machine& m) {
        if (seen) *seen = view_of(m);
        if (last) m.keyboard().press(last);
    });
    char result[FILE_NAME_BYTES] = "junk";
    file_select("*.612", result);
    return result;
}

pc::MachineConfig config_with_drives(const test::TempFolder& d, const test::TempFolder& e) {
    pc::MachineConfig config;
    config.drives = {{'D', d.str()}, {'E', e.str()}};
    return config;
}

struct KeyCase {
    int files;
    int directories;  // before the files: <D00> ...
    std::vector<KeyCode> keys;
    const char* top;
    int highlighted;
};

TEST(FileSelector, KeysMoveTheHighlightAndScrollTheView) {
    const std::vector<KeyCode> thirteen_downs(13, DOWN);
    std::vector<KeyCode> fourteen_downs = thirteen_downs;
    fourteen_downs.push_back(DOWN);
    const KeyCase cases[] = {
        {20, 0, {}, "F00.612", 0},
        {20, 0, {DOWN}, "F00.612", 1},
        {20, 0, {UP}, "F00.612", 0},
        {20, 0, thirteen_downs, "F00.612", 13},
        {20, 0, fourteen_downs, "F01.612", 13},
        {20, 0, {KEY_END}, "F06.612", 13},  // entries 6 to 19, the last on the bottom row
        {20, 0, {KEY_END, DOWN}, "F06.612", 13},
        {20, 0, {KEY_END, UP}, "F06.612", 12},
        {20, 0, {KEY_END, KEY_HOME}, "F00.612", 0},
        {20, 0, {PGDN}, "F06.612", 0},
        {20, 0, {PGDN, PGDN}, "F06.612", 13},  // already at the end: to the bottom row
        {20, 0, {PGDN, PGUP}, "F00.612", 0},
        {20, 0, {DOWN, PGUP}, "F00.612", 0},  // already at the top: to the top row
        {30, 0, {PGDN}, "F14.612", 0},
        {14, 0, {DOWN, PGUP}, "F00.612", 1},  // 14 entries or fewer: no paging
        {14, 0, {PGDN}, "F00.612", 0},
        {3, 0, {KEY_END}, "F00.612", 2},
        // Opened on the file after 20 directories, beyond the last full view: PgDn scrolls back.
        {1, 20, {}, "F00.612", 0},
        {1, 20, {PGDN}, "<D07>", 0},
        {1, 20, {UP}, "<D19>", 0},
    };
    for (const KeyCase& c : cases) {
        Fixture f;
        make_files(f, c.files);
        for (int d = 0; d < c.directories; ++d) f.folder.make_folder(numbered("D%02d", d));
        View v;
        EXPECT_EQ(run_dialog(f, c.keys, &v), "") << c.top << " " << c.keys.size();
        EXPECT_EQ(v.rows[0], c.top) << c.files << " files, " << c.keys.size() << " keys";
        EXPECT_EQ(v.highlighted, c.highlighted) << c.files << " files, " << c.keys.size() << " keys";
    }
}

TEST(FileSelector, TheThumbStaysInTheTroughAndNoEntryIsLeftOut) {
    for (int n : {1, 13, 15, 20, 300}) {
        Fixture f;
        make_files(f, n, "F%03d.612");
        View v;
        run_dialog(f, {KEY_END}, &v);
        EXPECT_EQ(v.thumb, (n - 1) * 12 / n) << n;
        EXPECT_EQ(v.rows[std::min(n, 14) - 1], numbered("F%03d.612", n - 1)) << n;
    }
}

TEST(FileSelector, EnterPicksAFileAndOnADirectoryChangesToIt) {
    Fixture f;
    f.folder.make_folder("A/B");
    f.folder.write("A/B/X.612", "x");
    f.folder.write("ROOT.612", "x");
    pc::Machine& m = f.t.machine;
    ASSERT_EQ(pc::dos_change_directory("A\\B"), 0);
    View v;
    // In A\B: <.>, <..>, X.612; it opens on the file.
    EXPECT_EQ(run_dialog(f, {}, &v, KEY_ENTER), "X.612");
    EXPECT_EQ(v.rows, (std::vector<std::string>{"<.>", "<..>", "X.612", "", "", "", "", "", "", "", "", "", "", ""}));
    EXPECT_EQ(format_dir_chosen[0], 0);

    EXPECT_EQ(run_dialog(f, {KEY_HOME, DOWN, KEY_ENTER}, &v), "") << "<..> goes to the parent";
    EXPECT_EQ(m.dos().drives().directory(2), "A");
    EXPECT_EQ(format_dir_chosen[0], 1);

    ASSERT_EQ(pc::dos_change_directory("B"), 0);
    EXPECT_EQ(run_dialog(f, {KEY_HOME, KEY_ENTER}, &v), "") << "<.> goes to the root, not to itself";
    EXPECT_EQ(m.dos().drives().directory(2), "");
    EXPECT_EQ(v.rows[0], "<A>") << "the root has no <.> or <..>";
    EXPECT_EQ(v.rows[1], "ROOT.612");
}

TEST(FileSelector, ADriveThatCannotBeReadShowsTheDiskErrorAndKeepsTheList) {
    test::TempFolder d, e;
    e.write("E.612", "x");
    Fixture f(config_with_drives(d, e));
    f.folder.write("C.612", "x");
    f.t.machine.dos().inject_fault('D', pc::DosFault::NotReady);
    View panel, after;
    f.t.input.at_ms(100, [](pc::Machine& m) { m.keyboard().press(KEY_HOME); });
    f.t.input.at_ms(200, [](pc::Machine& m) { m.keyboard().press(KEY_ENTER); });
    f.t.input.at_ms(300, [&](pc::Machine& m) {
        EXPECT_TRUE(host::ScreenReader(m).contains("Disk Drive Error!"));
        m.keyboard().press(KEY_ENTER);
    });
    f.t.input.at_ms(400, [&](pc::Machine& m) {
        after = view_of(m);
        EXPECT_FALSE(host::ScreenReader(m).contains("Disk Drive Error!"));
        m.keyboard().press(DOWN);
    });
    f.t.input.at_ms(500, [](pc::Machine& m) { m.keyboard().press(KEY_ENTER); });  // E: is ready
    f.t.input.at_ms(600, [&](pc::Machine& m) {
        panel = view_of(m);
        m.keyboard().press(KEY_ESC);
    });
    char result[FILE_NAME_BYTES];
    file_select("*.612", result);
    EXPECT_EQ(after.rows[0], "[ D: ]");
    EXPECT_EQ(after.rows[1], "[ E: ]");
    EXPECT_EQ(after.rows[2], "C.612");
    EXPECT_EQ(after.highlighted, 0);
    EXPECT_EQ(panel.rows[0], "E.612") << "the new list opens on its first file";
    EXPECT_EQ(panel.highlighted, 0);
    EXPECT_EQ(f.t.machine.dos().drives().current(), 4);
}

// The pixel at the middle of a cell in the 640 x 350 mode.
void press_cell(pc::Machine& m, int row, int col, bool down) {
    m.mouse().host_move(col * 8 + 4, row * 14 + 7);
    m.mouse().host_button(pc::MouseButton::Left, down);
}

// A click at `ms`: pressed, and let go 20 ms later.
void click(Fixture& f, uint64_t ms, int row, int col) {
    f.t.input.at_ms(ms, [=](pc::Machine& m) { press_cell(m, row, col, true); });
    f.t.input.at_ms(ms + 20, [=](pc::Machine& m) { press_cell(m, row, col, false); });
}

void mouse_on() {
    program_state.mouse_available = 1;
    mouse_install_handler(MOUSE_EVENT_MASK);
    mouse_set_range(0, 633, 0, 342);
}

struct MouseCase {
    const char* name;
    std::vector<std::pair<int, int>> clicks;  // cells, 300 ms apart
    bool double_click_last;                   // the last click comes twice within a tick
    const char* result;
    const char* top;
    int highlighted;
};

TEST(FileSelector, TheMouseWorksTheListTheScrollBarAndTheButtons) {
    const MouseCase cases[] = {
        {"a click moves the highlight", {{6, 8}}, false, "", "F00.612", 2},
        {"OK picks the highlighted file", {{6, 8}, {20, 15}}, false, "F02.612", nullptr, 0},
        {"CANCEL", {{6, 8}, {20, 5}}, false, "", nullptr, 0},
        {"a double click picks at once", {{5, 8}}, true, "F01.612", nullptr, 0},
        {"a double click below the last entry does nothing", {{15, 8}}, true, "", "F00.612", 0},
        {"the down arrow", {{17, 19}, {17, 19}}, false, "", "F00.612", 2},
        {"the up arrow", {{6, 8}, {4, 19}}, false, "", "F00.612", 1},
        {"the trough below the thumb pages down", {{12, 19}}, false, "", "F04.612", 0},
    };
    for (const MouseCase& c : cases) {
        Fixture f;
        mouse_on();
        make_files(f, c.name == std::string("the trough below the thumb pages down") ? 18 : 10);
        uint64_t ms = 300;
        for (const auto& [row, col] : c.clicks) {
            click(f, ms, row, col);
            ms += 300;
        }
        if (c.double_click_last) click(f, ms - 300 + 100, c.clicks.back().first, c.clicks.back().second);
        View v;
        f.t.input.at_ms(ms + 300, [&](pc::Machine& m) {
            v = view_of(m);
            m.keyboard().press(KEY_ESC);
        });
        char result[FILE_NAME_BYTES];
        file_select("*.612", result);
        EXPECT_STREQ(result, c.result) << c.name;
        if (c.top) {
            EXPECT_EQ(v.rows[0], c.top) << c.name;
            EXPECT_EQ(v.highlighted, c.highlighted) << c.name;
        }
    }
}

TEST(FileSelector, ADirectoryListThatCannotBeMadeIsADiskErrorAndNoName) {
    pc::MachineConfig config;
    config.far_memory = 30000;  // the window's saved area fits; the list does not
    Fixture f(config);
    make_files(f, 3);
    bool shown = false;
    f.t.input.at_ms(300, [&](pc::Machine& m) {
        shown = host::ScreenReader(m).contains("Disk Drive Error!");
        m.keyboard().press(KEY_ENTER);
    });
    char result[FILE_NAME_BYTES] = "junk";
    file_select("*.612", result);
    EXPECT_TRUE(shown);
    EXPECT_STREQ(result, "");
}

}  // namespace
