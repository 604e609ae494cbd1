#include "menus/menu_engine.h"

#include "data/menus.h"
#include "frame/program_load.h"
#include "screen/display.h"
#include "screen/input.h"

constexpr MenuState MENU_STATE_AT_LOAD = {0, NO_SELECTION, NO_SELECTION, NO_SELECTION, NO_SELECTION,
                                          0, nullptr};

MenuState menu_state = MENU_STATE_AT_LOAD;

void menu_engine_load() {
    menu_state = MENU_STATE_AT_LOAD;
}

namespace {

constexpr KeyCode KEY_UP = 0x4800;
constexpr KeyCode KEY_DOWN = 0x5000;
constexpr KeyCode KEY_PAGE_UP = 0x4900;
constexpr KeyCode KEY_PAGE_DOWN = 0x5100;

const MenuItem* find_hot_key(const MenuBar* bar, KeyCode key) {
    for (int8_t m = 0; m < bar->entry_count; ++m) {
        const MenuDescriptor* menu = bar->entries[m].menu;
        for (int8_t i = 0; i < menu->item_count; ++i)
            if (menu->items[i].key == key) return &menu->items[i];
    }
    return nullptr;
}

int8_t find_alt_key(const MenuBar* bar, KeyCode key) {
    for (int8_t e = 0; e < bar->entry_count; ++e)
        if (bar->entries[e].key == key) return e;
    return NO_SELECTION;
}

int8_t find_title(const MenuBar* bar, uint16_t col) {
    for (int8_t e = 0; e < bar->entry_count; ++e) {
        const MenuBarEntry& entry = bar->entries[e];
        if (entry.col <= col && col <= entry.col + entry.width - 1) return e;
    }
    return NO_SELECTION;
}

// The first item of the selected pull-down whose screen row is the cell's, if the cell lies
// within the pull-down's columns.
int8_t item_under(const MenuBar* bar, const CellSnapshot* cell) {
    const MenuDescriptor* menu = bar->entries[menu_state.selected_menu].menu;
    if (cell->col < menu->col || cell->col > menu->col + menu->image->width - 1) return NO_SELECTION;
    for (int8_t i = 0; i < menu->item_count; ++i)
        if (menu->row + menu->items[i].row == cell->row) return i;
    return NO_SELECTION;
}

// Puts back the screen under the shown pull-down; without a saved area its cells stay.
void close_pull_down() {
    window_close(menu_state.saved_area);
    menu_state.saved_area = nullptr;
}

void reset_menus() {
    menu_state.menu_open = 0;
    menu_state.shown_menu = menu_state.selected_menu = NO_SELECTION;
    menu_state.drawn_item = menu_state.selected_item = NO_SELECTION;
    menu_state.previous_buttons = 0;
    mouse_clear_double_click();
}

// The pull-down of the selected menu replaces the one on the screen.
void show_selected_menu(const MenuBar* bar) {
    draw_menu_bar(bar, menu_state.selected_menu);
    if (menu_state.shown_menu != NO_SELECTION) close_pull_down();
    const MenuDescriptor* menu = bar->entries[menu_state.selected_menu].menu;
    menu_state.saved_area = window_open(menu->image, menu->row, menu->col);
    menu_state.shown_menu = menu_state.selected_menu;
}

// The pull-down is gone and the bar plain before the command runs; a null command runs nothing.
int16_t run_command(const MenuBar* bar, MenuCommand command) {
    close_pull_down();
    draw_menu_bar(bar, NO_SELECTION);
    const int16_t answer = command ? command() : CONSUMED;
    reset_menus();
    return answer;
}

int16_t close_menu(const MenuBar* bar) {
    draw_menu_bar(bar, NO_SELECTION);
    close_pull_down();
    reset_menus();
    return CONSUMED;
}

void open_menu(const MenuBar* bar, int8_t entry) {
    menu_state.menu_open = 1;
    menu_state.selected_menu = entry;
    if (entry == menu_state.shown_menu) return;
    menu_state.selected_item = menu_state.drawn_item = NO_SELECTION;
    show_selected_menu(bar);
}

// A button held down selects the item under the pointer; its release chooses that item, and
// anywhere else closes the menu.
KeyCode mouse_step(const MenuBar* bar, const CellSnapshot* cell, KeyCode key) {
    if (cell->buttons) {
        menu_state.selected_item = item_under(bar, cell);
        return key;
    }
    if (!menu_state.previous_buttons) return key;
    const int8_t item = item_under(bar, cell);
    if (item == NO_SELECTION) return KEY_ESC;
    menu_state.selected_item = item;
    return KEY_ENTER;
}

void select_menu(int8_t menu) {
    menu_state.selected_menu = menu;
    menu_state.selected_item = menu_state.drawn_item = NO_SELECTION;
}

// Items and menus are stepped through by index, with no wrap-around at either end: the separator
// rows are never selected. Every other key is swallowed.
int16_t open_menu_step(const MenuBar* bar, const CellSnapshot* cell, KeyCode key) {
    key = mouse_step(bar, cell, key);
    const MenuDescriptor* menu = bar->entries[menu_state.selected_menu].menu;
    const int8_t item = menu_state.selected_item, last_item = static_cast<int8_t>(menu->item_count - 1);
    const int8_t entry = menu_state.selected_menu, last_entry = static_cast<int8_t>(bar->entry_count - 1);
    switch (key) {
        case KEY_ESC:
            return close_menu(bar);
        case KEY_ENTER:
            return run_command(bar, item == NO_SELECTION ? nullptr : menu->items[item].command);
        case KEY_UP:
            if (item > 0) menu_state.selected_item = static_cast<int8_t>(item - 1);
            break;
        case KEY_DOWN:
            if (item < last_item) menu_state.selected_item = static_cast<int8_t>(item + 1);
            break;
        case KEY_HOME:
        case KEY_PAGE_UP:
            menu_state.selected_item = 0;
            break;
        case KEY_END:
        case KEY_PAGE_DOWN:
            menu_state.selected_item = last_item;
            break;
        case KEY_LEFT:
            if (entry > 0) select_menu(static_cast<int8_t>(entry - 1));
            break;
        case KEY_RIGHT:
            if (entry < last_entry) select_menu(static_cast<int8_t>(entry + 1));
            break;
        default:
            break;
    }
    return CONSUMED;
}

// Drawing follows the state: only what changed is drawn.
void follow_selection(const MenuBar* bar) {
    if (menu_state.selected_menu != menu_state.shown_menu) show_selected_menu(bar);
    if (menu_state.selected_item == menu_state.drawn_item) return;
    if (menu_state.drawn_item != NO_SELECTION)
        draw_menu_item(bar, menu_state.selected_menu, menu_state.drawn_item, 0);
    if (menu_state.selected_item != NO_SELECTION)
        draw_menu_item(bar, menu_state.selected_menu, menu_state.selected_item, 1);
    menu_state.drawn_item = menu_state.selected_item;
}

}  // namespace

// Hot keys work whether a menu is open or not; while one is open every pass belongs to the menus.
int16_t menu_process(const MenuBar* bar, const CellSnapshot* cell, KeyCode key) {
    if (key) {
        if (const MenuItem* item = find_hot_key(bar, key)) return run_command(bar, item->command);
    }
    int8_t entry = key ? find_alt_key(bar, key) : NO_SELECTION;
    if (entry == NO_SELECTION && cell->buttons && cell->row == 0) entry = find_title(bar, cell->col);
    if (entry != NO_SELECTION) open_menu(bar, entry);
    int16_t answer = 0;
    if (menu_state.menu_open) answer = open_menu_step(bar, cell, key);
    follow_selection(bar);
    menu_state.previous_buttons = cell->buttons;
    return answer;
}

int16_t menu_handler(const MouseSnapshot* snapshot, KeyCode key) {
    CellSnapshot cell;
    snapshot_to_cell(snapshot, &cell);
    cell.double_click = snapshot->double_click;
    cell.buttons = snapshot->buttons;
    return menu_process(&main_menu_bar, &cell, key);
}

void draw_menu_bar(const MenuBar* bar, int8_t entry) {
    const WindowImage* image = bar->image;
    mouse_hide();
    cursor_set(0, 0);
    for (uint16_t i = 0; i < image->width; ++i) {
        bool lit = false;
        if (entry != NO_SELECTION) {
            const MenuBarEntry& e = bar->entries[entry];
            lit = e.col <= i && i < e.col + e.width;
        }
        put_char(image->cells[2 * i], lit ? bar->highlight : image->cells[2 * i + 1]);
    }
    mouse_show();
}

// An item index of NO_SELECTION names no row: nothing is drawn.
void draw_menu_item(const MenuBar* bar, int8_t menu, int8_t item, uint8_t highlight) {
    if (item == NO_SELECTION) return;
    const MenuDescriptor* d = bar->entries[menu].menu;
    const WindowImage* image = d->image;
    const int8_t row = d->items[item].row;
    cursor_set(static_cast<uint16_t>(d->row + row), d->col);
    mouse_hide();
    const uint8_t* cells = image->cells + 2 * image->width * row;
    for (uint16_t c = 0; c < image->width; ++c)
        put_char(cells[2 * c], highlight ? d->highlight : cells[2 * c + 1]);
    mouse_show();
}
