#include "files/file_select.h"

#include <algorithm>
#include <cstring>

#include "commands/load_format.h"
#include "data/file_panels.h"
#include "data/file_windows.h"
#include "files/dir_list.h"
#include "files/drive_switch.h"
#include "frame/command_handlers.h"
#include "frame/interrupt_hooks.h"
#include "frame/program_state.h"
#include "pc/lib/dos.h"
#include "screen/display.h"
#include "screen/input.h"

namespace {

constexpr KeyCode KEY_UP = 0x4800, KEY_DOWN = 0x5000, KEY_PAGE_UP = 0x4900, KEY_PAGE_DOWN = 0x5100;

// Screen cells of the open dialog.
constexpr uint16_t WINDOW_ROW = 1, WINDOW_COL = 0;
constexpr uint16_t LIST_ROW = 4, LIST_COL = 3, LIST_LAST_ROW = LIST_ROW + DIR_VIEW_ROWS - 1,
                   LIST_LAST_COL = LIST_COL + DIR_NAME_CELLS - 1;
constexpr uint16_t BAR_COL = 19, UP_ROW = 4, DOWN_ROW = 17, TROUGH_ROW = 5, TROUGH_CELLS = 12;
constexpr uint16_t BUTTON_ROW = 20, CANCEL_COL1 = 2, CANCEL_COL2 = 9, OK_COL1 = 12, OK_COL2 = 19;

constexpr uint8_t TROUGH_CHAR = 0xB1, THUMB_CHAR = 0xDB;
constexpr uint16_t HOLD_TICKS = 3;

constexpr int16_t VIEW = DIR_VIEW_ROWS;
constexpr size_t DIRECTORY_BYTES = 64;  // the current directory as DOS gives it

struct Selector {
    const char* mask;
    char* result;
    DirList list;
    int32_t first;  // the entry on the top row
    int16_t sel, thumb;
    int32_t drawn_first;
    int16_t drawn_sel, drawn_thumb;
    bool done;
};

int32_t entries(const Selector& s) {
    return s.list.count;
}

// A current directory deleted under the program is left for its nearest parent that still exists,
// else the drive's root: a list of the drives alone would strand the user.
void directory_fall_back() {
    char dir[1 + DIRECTORY_BYTES] = "\\";
    if (pc::dos_get_directory(0, dir + 1) != 0) return;
    while (pc::dos_change_directory(dir) != 0 && dir[1]) *std::max(std::strrchr(dir, '\\'), dir + 1) = '\0';
    critical_error_code = 0;
}

// A list that cannot be made is reported as a disk error, and the dialog ends.
bool list_enter(Selector& s) {
    directory_fall_back();
    dir_list_free(&s.list);
    if (!dir_list_build(s.mask, &s.list)) {
        panel_message(&disk_error_panel);
        s.done = true;
        return false;
    }
    s.first = dir_list_first_file(&s.list);
    s.sel = 0;
    return true;
}

int16_t thumb_of(const Selector& s) {
    if (entries(s) == 0) return 0;
    return static_cast<int16_t>((int64_t{s.first} + s.sel) * TROUGH_CELLS / entries(s));
}

void bar_cell(int16_t cell, uint8_t ch, uint8_t attribute) {
    mouse_hide();
    cursor_set(static_cast<uint16_t>(TROUGH_ROW + cell), BAR_COL);
    put_char(ch, attribute);
    mouse_show();
}

// Only what changed since the last pass is drawn: the whole view when it scrolled, else the two
// rows the highlight left and reached.
void draw(Selector& s) {
    bool drawn = true;
    if (s.first != s.drawn_first) {
        dir_list_draw(&s.list, LIST_ROW, LIST_COL, s.first, s.sel, DIR_VIEW_ROWS);
    } else if (s.sel != s.drawn_sel) {
        dir_list_draw_row(&s.list, LIST_ROW, LIST_COL, s.first, s.drawn_sel, 0);
        dir_list_draw_row(&s.list, LIST_ROW, LIST_COL, s.first, s.sel, 1);
    } else {
        drawn = false;
    }
    if (drawn) s.thumb = thumb_of(s);
    if (drawn && s.thumb != s.drawn_thumb) {
        if (s.drawn_thumb != -1) bar_cell(s.drawn_thumb, TROUGH_CHAR, monochrome ? 0x70 : 0x71);
        bar_cell(s.thumb, THUMB_CHAR, monochrome ? 0x07 : 0x00);
    }
    s.drawn_first = s.first;
    s.drawn_sel = s.sel;
    s.drawn_thumb = s.thumb;
}

bool within(uint16_t v, uint16_t low, uint16_t high) {
    return v >= low && v <= high;
}

// A press turned into the key it stands for; a press on the list moves the highlight to its row,
// and a double click there picks the entry.
KeyCode mouse_key(Selector& s, const MouseSnapshot& snapshot) {
    CellSnapshot cell;
    snapshot_to_cell(&snapshot, &cell);
    const uint16_t row = cell.row, col = cell.col;
    KeyCode key = 0;
    if (row == BUTTON_ROW && within(col, CANCEL_COL1, CANCEL_COL2)) {
        key = KEY_ESC;
    } else if (row == BUTTON_ROW && within(col, OK_COL1, OK_COL2)) {
        key = KEY_ENTER;
    } else if (row == UP_ROW && col == BAR_COL) {
        key = KEY_UP;
    } else if (row == DOWN_ROW && col == BAR_COL) {
        key = KEY_DOWN;
    } else if (col == BAR_COL && within(row, TROUGH_ROW, TROUGH_ROW + TROUGH_CELLS - 1)) {
        const int16_t at = static_cast<int16_t>(row - TROUGH_ROW);
        if (at == s.thumb) return 0;  // the thumb itself: the double click is kept
        key = at < s.thumb ? KEY_PAGE_UP : KEY_PAGE_DOWN;
    } else if (within(row, LIST_ROW, LIST_LAST_ROW) && within(col, LIST_COL, LIST_LAST_COL)) {
        if (snapshot.double_click) key = KEY_ENTER;
        const auto sel = static_cast<int16_t>(row - LIST_ROW);
        if (s.first + sel < entries(s)) {
            s.sel = sel;
        } else {
            key = 0;
        }
    }
    mouse_clear_double_click();
    return key;
}

void page_up(Selector& s) {
    if (entries(s) <= VIEW) return;
    if (s.first >= VIEW)
        s.first -= VIEW;
    else if (s.first > 0)
        s.first = 0;
    else
        s.sel = 0;
}

void page_down(Selector& s) {
    const int32_t n = entries(s);
    if (n <= VIEW) return;
    if (s.first <= n - 2 * VIEW) {
        s.first += VIEW;
        return;
    }
    if (s.first == n - VIEW) s.sel = VIEW - 1;
    s.first = n - VIEW;
}

void end(Selector& s) {
    const int32_t n = entries(s);
    if (n == 0) return;
    s.sel = n >= VIEW ? VIEW - 1 : static_cast<int16_t>(n - 1);
    s.first = n - s.sel - 1;
}

// The user moved to another drive or directory: the format keeps it, and the list is made anew.
void moved(Selector& s) {
    format_dir_chosen[load_format] = 1;
    if (list_enter(s)) dir_list_draw(&s.list, LIST_ROW, LIST_COL, s.first, s.sel, DIR_VIEW_ROWS);
}

void drive_enter(Selector& s, const DirEntry& e) {
    if (!drive_switch(static_cast<uint8_t>(e.name[2] - 'A' + 1))) {
        panel_message(&disk_error_panel);
        return;
    }
    moved(s);
}

// "<.>" stands for the root of the drive; a change DOS refuses leaves the directory as it is.
void directory_enter(Selector& s, const DirEntry& e) {
    if (std::strcmp(e.name, "<.>") == 0) {
        pc::dos_change_directory("\\");
    } else {
        char name[sizeof e.name];
        std::strcpy(name, e.name + 1);
        name[std::strlen(name) - 1] = '\0';
        pc::dos_change_directory(name);
    }
    moved(s);
}

void enter(Selector& s) {
    const int32_t index = s.first + s.sel;
    if (index >= entries(s)) return;
    const DirEntry& e = *dir_list_entry(&s.list, index);
    if (e.kind == DIR_ENTRY_DRIVE) {
        drive_enter(s, e);
    } else if (e.kind == DIR_ENTRY_DIRECTORY) {
        directory_enter(s, e);
    } else {
        std::strcpy(s.result, e.name);
        s.done = true;
    }
}

void key_act(Selector& s, KeyCode key) {
    switch (key) {
        case KEY_UP:
            if (s.sel > 0)
                --s.sel;
            else if (s.first > 0)
                --s.first;
            break;
        case KEY_DOWN:
            if (s.first + s.sel + 1 >= entries(s)) break;
            if (s.sel < VIEW - 1)
                ++s.sel;
            else
                ++s.first;
            break;
        case KEY_PAGE_UP:
            page_up(s);
            break;
        case KEY_PAGE_DOWN:
            page_down(s);
            break;
        case KEY_HOME:
            s.first = s.sel = 0;
            break;
        case KEY_END:
            end(s);
            break;
        case KEY_ENTER:
            enter(s);
            break;
        case KEY_ESC:
            s.done = true;
            break;
        default:
            break;
    }
}

// A held button repeats its action about every HOLD_TICKS ticks; on the list the highlight follows
// the pointer.
void hold() {
    program_state.timer_countdown = HOLD_TICKS;
    MouseSnapshot snapshot;
    do {
        mouse_snapshot(&snapshot);
    } while (snapshot.buttons && program_state.timer_countdown);
}

}  // namespace

void file_select(const char* mask, char* result) {
    result[0] = '\0';
    SavedArea* area = window_open(&directory_window, WINDOW_ROW, WINDOW_COL);
    Selector s{mask, result, {}, 0, 0, 0, -1, -1, -1, false};
    list_enter(s);
    mouse_clear();
    while (!s.done) {
        draw(s);
        KeyCode key = key_read(0);
        MouseSnapshot snapshot;
        mouse_snapshot(&snapshot);
        if (key == 0 && snapshot.buttons) key = mouse_key(s, snapshot);
        key_act(s, key);
        if (snapshot.buttons) hold();
    }
    dir_list_free(&s.list);
    window_close(area);
}
