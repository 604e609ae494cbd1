#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "commands/load_format.h"
#include "data/file_windows.h"
#include "files/dir_list.h"
#include "files/file_select.h"
#include "files_fixture.h"
#include "pc/bios_keyboard.h"
#include "pc/dos.h"
#include "pc/dos_memory.h"
#include "pc/mouse_driver.h"
#include "pc/timer.h"
#include "screen/input.h"

namespace {

using files_test::Fixture;
using test::cells_text;

constexpr KeyCode UP = 0x4800, DOWN = 0x5000, PGUP = 0x4900, PGDN = 0x5100;
constexpr int LIST_ROW = 4, LIST_COL = 3, THUMB_COL = 19, TROUGH_ROW = 5;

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
        std::string text = cells_text(screen, LIST_ROW + r, LIST_COL, 14);
        text.erase(text.find_last_not_of(' ') + 1);
        v.rows.push_back(text);
        if (screen.cell(LIST_ROW + r, LIST_COL).bg == 1) v.highlighted = r;
    }
    // The thumb is a full block, black on black: the one black cell in the trough.
    for (int c = 0; c < 12; ++c)
        if (screen.cell(TROUGH_ROW + c, THUMB_COL).bg == 0) v.thumb = v.thumb == -1 ? c : 99;
    return v;
}

// Runs the dialog on the mask "*.612": from now on presses `keys` a tenth of a second apart, reads
// the view, then presses `last`. Answers the name the dialog gave back.
std::string run_dialog(Fixture& f, const std::vector<KeyCode>& keys, View* seen, KeyCode last = KEY_ESC) {
    uint64_t ms = f.t.now_ms() + 100;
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

// Every list here begins with "[ A: ]" and "[ B: ]": DOS counts the drive letters up to C:, and the
// current drive is left out. So 18 files make n = 20 entries, the first file at index 2.
TEST(FileSelector, KeysMoveTheHighlightAndScrollTheView) {
    const std::vector<KeyCode> thirteen_downs(13, DOWN);
    std::vector<KeyCode> fourteen_downs = thirteen_downs;
    fourteen_downs.push_back(DOWN);
    const KeyCase cases[] = {
        {18, 0, {}, "F00.612", 0},  // it opens on the first file
        {18, 0, {DOWN}, "F00.612", 1},
        {18, 0, {UP}, "[ B: ]", 0},  // the drives lie above it
        {18, 0, thirteen_downs, "F00.612", 13},
        {18, 0, fourteen_downs, "F01.612", 13},
        {18, 0, {KEY_END}, "F04.612", 13},  // entries 6 to 19, the last on the bottom row
        {18, 0, {KEY_END, DOWN}, "F04.612", 13},
        {18, 0, {KEY_END, UP}, "F04.612", 12},
        {18, 0, {KEY_END, KEY_HOME}, "[ A: ]", 0},
        {18, 0, {PGDN}, "F04.612", 0},
        {18, 0, {PGDN, PGDN}, "F04.612", 13},  // already at the end: to the bottom row
        {18, 0, {PGDN, PGUP}, "[ A: ]", 0},
        {18, 0, {DOWN, PGUP}, "[ A: ]", 1},
        {18, 0, {KEY_HOME, DOWN, DOWN, PGUP}, "[ A: ]", 0},  // already at the top: to the top row
        {30, 0, {PGDN}, "F14.612", 0},
        {30, 0, {PGDN, PGDN, PGUP}, "F02.612", 0},
        {12, 0, {DOWN, PGUP}, "F00.612", 1},  // 14 entries or fewer: no paging
        {12, 0, {PGDN}, "F00.612", 0},
        {3, 0, {KEY_END}, "[ A: ]", 4},
        {0, 0, {}, "[ A: ]", 0},  // no file: on the first entry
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
        const std::string what =
            std::to_string(c.files) + " files, " + std::to_string(c.keys.size()) + " keys";
        EXPECT_EQ(run_dialog(f, c.keys, &v), "") << what;
        EXPECT_EQ(v.rows[0], c.top) << what;
        EXPECT_EQ(v.highlighted, c.highlighted) << what;
    }
}

TEST(FileSelector, TheThumbStaysInTheTroughAndNoEntryIsLeftOut) {
    for (int files : {1, 12, 13, 18, 300}) {
        Fixture f;
        make_files(f, files, "F%03d.612");
        const int n = files + 2;
        View v;
        run_dialog(f, {KEY_END}, &v);
        EXPECT_EQ(v.thumb, (n - 1) * 12 / n) << n;
        EXPECT_EQ(v.rows[std::min(n, 14) - 1], numbered("F%03d.612", files - 1)) << n;
    }
}

// Far more names than one far block of 64 KiB holds: the list takes more blocks as it fills.
TEST(FileSelector, AFolderOfTwentyThousandFilesIsListedScrolledAndChosenFrom) {
    Fixture f;
    constexpr int FILES = 20000;
    make_files(f, FILES, "F%05d.612");
    f.folder.make_folder("SUB");
    struct Case {
        std::vector<KeyCode> keys;
        const char* top;
        const char* bottom;
        int highlighted;
    };
    // 20 003 entries: A:, B:, <SUB>, then the files.
    const Case cases[] = {
        {{}, "F00000.612", "F00013.612", 0},         {{PGDN, PGDN, DOWN}, "F00028.612", "F00041.612", 1},
        {{KEY_END}, "F19986.612", "F19999.612", 13}, {{KEY_END, PGUP, UP}, "F19972.612", "F19985.612", 12},
        {{KEY_HOME}, "[ A: ]", "F00010.612", 0},
    };
    for (const Case& c : cases) {
        View v;
        EXPECT_EQ(run_dialog(f, c.keys, &v), "");
        EXPECT_EQ(v.rows[0], c.top) << c.top;
        EXPECT_EQ(v.rows[13], c.bottom) << c.top;
        EXPECT_EQ(v.highlighted, c.highlighted) << c.top;
    }
    EXPECT_EQ(run_dialog(f, {KEY_END}, nullptr, KEY_ENTER), numbered("F%05d.612", FILES - 1));
}

TEST(FileSelector, EnterPicksAFileAndOnADirectoryChangesToIt) {
    Fixture f;
    f.folder.make_folder("A/B");
    f.folder.write("A/B/X.612", "x");
    f.folder.write("ROOT.612", "x");
    pc::Machine& m = f.t.machine;
    ASSERT_EQ(pc::dos_change_directory("A\\B"), 0);
    View v;
    EXPECT_EQ(run_dialog(f, {KEY_HOME}, &v), "");
    EXPECT_EQ(v.rows, (std::vector<std::string>{"[ A: ]", "[ B: ]", "<.>", "<..>", "X.612", "", "", "", "",
                                                "", "", "", "", ""}));
    EXPECT_EQ(run_dialog(f, {}, &v, KEY_ENTER), "X.612") << "it opens on the file";
    EXPECT_EQ(format_dir_chosen[0], 0);

    // Esc after the change returns no name and leaves the new directory current.
    EXPECT_EQ(run_dialog(f, {KEY_HOME, DOWN, DOWN, DOWN, KEY_ENTER}, &v), "") << "<..> goes to the parent";
    EXPECT_EQ(m.dos().drives().directory(2), "A");
    EXPECT_EQ(format_dir_chosen[0], 1);

    ASSERT_EQ(pc::dos_change_directory("B"), 0);
    EXPECT_EQ(run_dialog(f, {KEY_HOME, DOWN, DOWN, KEY_ENTER, KEY_HOME}, &v), "") << "<.> goes to the root";
    EXPECT_EQ(m.dos().drives().directory(2), "");
    EXPECT_EQ(v.rows[2], "<A>") << "the root has no <.> or <..>";
    EXPECT_EQ(v.rows[3], "ROOT.612");
}

// DOS finds the entries in directory order, unsorted: the dialog sorts them itself, directories
// and files apart, in byte order of the bare names, so "(X)" comes before "." and "..".
TEST(FileSelector, TheListIsSortedWhateverOrderTheDirectoryHoldsItsEntriesIn) {
    Fixture f;
    for (const char* name : {"S/M.612", "S/B.612", "S/X.612", "S/A.612", "S/Q.612", "S/D.612"})
        f.folder.write(name, "x");
    for (const char* name : {"S/ZED", "S/(X)", "S/KEY", "S/BIN"}) f.folder.make_folder(name);
    std::vector<std::string> listed;
    for (const auto& e : std::filesystem::directory_iterator(f.folder.path() / "S"))
        listed.push_back(e.path().filename());
    ASSERT_FALSE(std::is_sorted(listed.begin(), listed.end())) << "the host listed the folder sorted";
    ASSERT_EQ(pc::dos_change_directory("S"), 0);
    View v;
    EXPECT_EQ(run_dialog(f, {KEY_HOME}, &v), "");
    EXPECT_EQ(v.rows,
              (std::vector<std::string>{"[ A: ]", "[ B: ]", "<(X)>", "<.>", "<..>", "<BIN>", "<KEY>", "<ZED>",
                                        "A.612", "B.612", "D.612", "M.612", "Q.612", "X.612"}));
}

// The current directory deleted on the host: the dialog lists its nearest parent that is left.
TEST(FileSelector, ADeletedCurrentDirectoryFallsBackToItsNearestParent) {
    struct Case {
        const char* removed;
        const char* current;  // as DOS gives it afterwards
        const char* file;     // the one file there, on the row after <.> and <..>
    };
    const Case cases[] = {
        {"A/B/C", "A\\B", "IN_B.612"},
        {"A/B", "A", "IN_A.612"},
        {"A", "", "ROOT.612"},
    };
    for (const Case& c : cases) {
        Fixture f;
        f.folder.make_folder("A/B/C");
        f.folder.write("A/B/IN_B.612", "x");
        f.folder.write("A/IN_A.612", "x");
        f.folder.write("ROOT.612", "x");
        ASSERT_EQ(pc::dos_change_directory("\\A\\B\\C"), 0);
        std::filesystem::remove_all(f.folder.path() / c.removed);
        View v;
        run_dialog(f, {}, &v);
        EXPECT_EQ(f.t.machine.dos().drives().directory(2), c.current) << c.removed;
        EXPECT_EQ(v.rows[0], c.file) << c.removed << ": it opens on the file";
        EXPECT_EQ(run_dialog(f, {}, nullptr, KEY_ENTER), c.file) << c.removed;
    }
}

// C: is current; the list holds A: and B: (no disk), D: (not ready) and E:.
TEST(FileSelector, ADriveThatCannotBeReadShowsTheDiskErrorAndKeepsTheList) {
    test::TempFolder d, e;
    e.write("E.612", "x");
    Fixture f(config_with_drives(d, e));
    f.folder.write("C.612", "x");
    f.t.machine.dos().inject_fault('D', pc::DosFault::NotReady);
    View panel, after;
    bool shown = false;
    for (uint64_t ms : {100, 200, 300, 400})
        f.t.input.at_ms(ms, [ms](pc::Machine& m) {
            m.keyboard().press(ms == 100 ? KEY_HOME : ms == 400 ? KEY_ENTER : DOWN);
        });
    f.t.input.at_ms(500, [&](pc::Machine& m) {
        shown = host::ScreenReader(m).contains("Disk Drive Error!");
        m.keyboard().press(KEY_ENTER);
    });
    f.t.input.at_ms(600, [&](pc::Machine& m) {
        after = view_of(m);
        EXPECT_FALSE(host::ScreenReader(m).contains("Disk Drive Error!"));
        EXPECT_EQ(m.dos().drives().current(), 2) << "C: stays current";
        m.keyboard().press(DOWN);
    });
    f.t.input.at_ms(700, [](pc::Machine& m) { m.keyboard().press(KEY_ENTER); });  // E: is ready
    f.t.input.at_ms(800, [&](pc::Machine& m) {
        panel = view_of(m);
        m.keyboard().press(KEY_ESC);
    });
    char result[FILE_NAME_BYTES];
    file_select("*.612", result);
    EXPECT_TRUE(shown);
    EXPECT_EQ(after.rows[2], "[ D: ]");
    EXPECT_EQ(after.rows[3], "[ E: ]");
    EXPECT_EQ(after.rows[4], "C.612");
    EXPECT_EQ(after.highlighted, 2);
    EXPECT_EQ(panel.rows[0], "E.612") << "the new list opens on its first file";
    EXPECT_EQ(panel.highlighted, 0);
    EXPECT_EQ(f.t.machine.dos().drives().current(), 4);
    EXPECT_EQ(format_dir_chosen[0], 1);
}

// The pixel at the middle of a cell in the 640 x 350 mode.
void press_cell(pc::Machine& m, int row, int col, bool down) {
    m.mouse().host_move(col * 8 + 4, row * 14 + 7);
    m.mouse().host_button(pc::MouseButton::Left, down);
}

// A press at `ms`, let go `held_ms` later wherever the pointer then is.
void click(Fixture& f, uint64_t ms, int row, int col, uint64_t held_ms = 20) {
    f.t.input.at_ms(ms, [=](pc::Machine& m) { press_cell(m, row, col, true); });
    f.t.input.at_ms(ms + held_ms,
                    [](pc::Machine& m) { m.mouse().host_button(pc::MouseButton::Left, false); });
}

// Each case starts with a fresh mouse state: a press in the case before must not make a double click.
void mouse_on() {
    mouse_state = {};
    program_state.mouse_available = 1;
    mouse_install_handler(MOUSE_EVENT_MASK);
    mouse_set_range(0, 633, 0, 342);
}

struct MouseCase {
    const char* name;
    int files;
    std::vector<std::pair<int, int>> clicks;  // cells, 300 ms apart
    bool double_click_last;                   // the last click comes twice within two ticks
    const char* result;
    const char* top;
    int highlighted;
    uint64_t held_ms = 20;  // how long each press is held
    int drag_row = -1;      // where the pointer goes, button held, halfway through the last press
};

// The files start at index 2, after "[ A: ]" and "[ B: ]"; the thumb then rests in trough cell 1
// (row 6) for 18 files.
TEST(FileSelector, TheMouseWorksTheListTheScrollBarAndTheButtons) {
    const MouseCase cases[] = {
        {"a click moves the highlight", 10, {{6, 8}}, false, "", "F00.612", 2},
        {"OK picks the highlighted file", 10, {{6, 8}, {20, 15}}, false, "F02.612", nullptr, 0},
        {"CANCEL", 10, {{6, 8}, {20, 5}}, false, "", nullptr, 0},
        {"a double click picks at once", 10, {{5, 8}}, true, "F01.612", nullptr, 0},
        {"a double click below the last entry does nothing", 10, {{15, 8}}, true, "", "F00.612", 0},
        {"the down arrow", 10, {{17, 19}, {17, 19}}, false, "", "F00.612", 2},
        {"the up arrow", 10, {{6, 8}, {4, 19}}, false, "", "F00.612", 1},
        {"the trough below the thumb pages down", 18, {{12, 19}}, false, "", "F04.612", 0},
        {"the trough above the thumb pages up", 18, {{5, 19}}, false, "", "[ A: ]", 0},
        {"the thumb itself does nothing", 18, {{6, 19}}, false, "", "F00.612", 0},
        // Held for 0.3 s: the first step and one repeat about 3 ticks later.
        {"a held down arrow repeats", 18, {{17, 19}}, false, "", "F00.612", 2, 300},
        {"the highlight follows a held button down the list", 10, {{4, 8}}, false, "", "F00.612", 5, 1000, 9},
    };
    for (const MouseCase& c : cases) {
        Fixture f;
        mouse_on();
        make_files(f, c.files);
        uint64_t ms = 300;
        for (const auto& [row, col] : c.clicks) {
            click(f, ms, row, col, c.held_ms);
            ms += 300 + c.held_ms;
        }
        if (c.drag_row >= 0) {
            const int col = c.clicks.back().second, row = c.drag_row;
            f.t.input.at_ms(ms - 300 - c.held_ms / 2, [=](pc::Machine& m) { press_cell(m, row, col, true); });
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

// The down arrow pressed just after a tick and let go within the 54th tick from it: the first step
// at once, then one each 3 ticks (at the 3rd, 6th, ..., 54th), 19 steps from F00.612; the steps at
// the edges of a repeat, on the virtual clock.
TEST(FileSelector, AHeldArrowRepeatsEveryThreeTicks) {
    struct Case {
        uint64_t ticks;  // held
        const char* picked;
    };
    const Case cases[] = {{2, "F01.612"}, {3, "F02.612"}, {54, "F19.612"}, {56, "F19.612"}, {57, "F20.612"}};
    for (const Case& c : cases) {
        Fixture f;
        mouse_on();
        make_files(f, 100);
        const uint64_t at = f.t.machine.timer().ticks_since_power_on() + 6;
        const pc::Nanoseconds pressed = pc::Timer::tick_time(at) + pc::NS_PER_MS,
                              released = pc::Timer::tick_time(at + c.ticks) + 30 * pc::NS_PER_MS;
        f.t.input.at(pressed, [](pc::Machine& m) { press_cell(m, 17, 19, true); });
        f.t.input.at(released, [](pc::Machine& m) { m.mouse().host_button(pc::MouseButton::Left, false); });
        f.t.input.at(released + 300 * pc::NS_PER_MS, [](pc::Machine& m) { m.keyboard().press(KEY_ENTER); });
        char result[FILE_NAME_BYTES];
        file_select("*.612", result);
        EXPECT_STREQ(result, c.picked) << c.ticks << " ticks";
    }
}

// On the host's clock, with nothing pumping between the press and the release (a script sitting in
// one long wait): the held arrow steps at the press and then every 3 ticks, so a press half a tick
// after one tick, let go half a tick after the 30th tick from there, steps 1 + 30 / 3 = 11 times.
TEST(FileSelector, AHeldArrowRepeatsEveryThreeTicksOnTheRealClock) {
    Fixture f(test::RealClock{});
    mouse_on();
    make_files(f, 30);
    const uint64_t first = f.t.machine.timer().ticks_since_power_on() + 2;
    const pc::Nanoseconds half_tick = pc::Timer::tick_time(1) / 2;
    const pc::Nanoseconds released = pc::Timer::tick_time(first + 30) + half_tick;
    f.t.input.at(pc::Timer::tick_time(first) + half_tick,
                 [](pc::Machine& m) { press_cell(m, 17, 19, true); });
    f.t.input.at(released, [](pc::Machine& m) { m.mouse().host_button(pc::MouseButton::Left, false); });
    View v;
    f.t.input.at(released + 100 * pc::NS_PER_MS, [&](pc::Machine& m) {
        v = view_of(m);
        m.keyboard().press(KEY_ESC);
    });
    char result[FILE_NAME_BYTES];
    file_select("*.612", result);
    EXPECT_EQ(v.rows[0], "F00.612");
    EXPECT_EQ(v.highlighted, 11);
}

// Takes far memory in blocks until only `bytes`, rounded to paragraphs, are left.
void leave_free(pc::Machine& m, uint32_t bytes) {
    const pc::DosMemory& memory = m.dos().memory();
    const uint32_t keep = (bytes + pc::DosMemory::PARAGRAPH - 1) / pc::DosMemory::PARAGRAPH;
    while (memory.free_paragraphs() > keep) {
        const uint32_t take =
            std::min((memory.free_paragraphs() - keep) * pc::DosMemory::PARAGRAPH, pc::DosMemory::MAX_BLOCK);
        ASSERT_NE(pc::dos_alloc_far(take), nullptr);
    }
}

// Runs the dialog, which must give no name, and takes the panel away `ms` from now; true when the
// panel was the disk error.
bool shows_disk_error(Fixture& f, uint64_t ms) {
    bool shown = false;
    f.t.input.at_ms(f.t.now_ms() + ms, [&](pc::Machine& m) {
        shown = host::ScreenReader(m).contains("Disk Drive Error!");
        m.keyboard().press(KEY_ENTER);
    });
    char result[FILE_NAME_BYTES] = "junk";
    file_select("*.612", result);
    EXPECT_STREQ(result, "");
    return shown;
}

TEST(FileSelector, ADirectoryListThatCannotBeMadeIsADiskErrorAndNoName) {
    Fixture f;
    // The window's saved area fits; the list block does not.
    constexpr uint32_t SPARE = 1024;
    ASSERT_LT(SPARE, DIR_LIST_CAPACITY * sizeof(DirEntry));
    leave_free(f.t.machine, area_size(directory_window.byte_count) + SPARE);
    make_files(f, 3);
    EXPECT_TRUE(shows_disk_error(f, 300));
}

// Far memory that runs out half way through a long list: the disk error, and every block given back.
TEST(FileSelector, AListThatOutgrowsFarMemoryGivesBackAllItTook) {
    Fixture f;
    make_files(f, 3000, "F%04d.612");
    leave_free(f.t.machine,
               area_size(directory_window.byte_count) + 5 * DIR_LIST_CAPACITY * sizeof(DirEntry));
    const uint32_t free_before = f.t.machine.dos().memory().free_paragraphs();
    EXPECT_TRUE(shows_disk_error(f, 3000));
    EXPECT_EQ(f.t.machine.dos().memory().free_paragraphs(), free_before);
}

}  // namespace
