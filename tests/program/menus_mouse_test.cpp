/*
 * Works the menus with the mouse: dragging from a title to an item, clicking in a menu opened by
 * its Alt key, and pressing along the bar. Positions are written as text cells and turned into the
 * pixels that MainScreen takes. Drags finish with a release and are judged by zoom and view start,
 * whereas the presses on the bar are left held so that an opened menu can still be seen.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "commands/load_format.h"
#include "menus/menu_engine.h"
#include "program/main_screen.h"
#include "sample/waveform_view.h"

namespace {

using test::MainScreen;
using test::pull_down_shown;

int x_of(int col) {
    return MainScreen::cell_x(col);
}
int y_of(int row) {
    return MainScreen::cell_y(row);
}

// The steps are a function because the cases differ in the number and kind of mouse moves, not
// just in coordinates. Zoom 200 means Zoom In ran, 50 Zoom Out, start 80 Pan Right, and 100 with 0
// that none of these did.
struct DragCase {
    const char* what;
    std::function<void(MainScreen&)> steps;
    int32_t zoom, start;
};
void PrintTo(const DragCase& c, std::ostream* os) {
    *os << c.what;
}

// The Edit pull-down: columns 10 to 30; Zoom In on row 2, Zoom Out 3, a rule on 4, Pan Right 5.
const DragCase DRAG_CASES[] = {
    {"drag from the title to an item",
     [](MainScreen& s) { s.press(x_of(12), y_of(0)).move(x_of(12), y_of(2)).release(); }, 200, 0},
    {"drag along the bar to another title, then down",
     [](MainScreen& s) {
         // Pressing opens Files, and sliding to column 12 changes to Edit with the button still
         // down. Column 30 is the last one of the Edit pull-down, so the release there still
         // counts as Pan Right; a later case shows that column 31 does not.
         s.press(x_of(5), y_of(0)).move(x_of(12), y_of(0)).move(x_of(30), y_of(5)).release();
     },
     100, 80},
    {"release over the rule",
     [](MainScreen& s) { s.press(x_of(12), y_of(0)).move(x_of(12), y_of(4)).release(); }, 100, 0},
    {"release on an item's row right of the pull-down",
     [](MainScreen& s) { s.press(x_of(12), y_of(0)).move(x_of(31), y_of(2)).release(); }, 100, 0},
    {"release below the pull-down",
     [](MainScreen& s) { s.press(x_of(12), y_of(0)).move(x_of(12), y_of(12)).release(); }, 100, 0},
    // The mouse user drags to the item: a click on a title opens the menu and closes it again.
    {"press and release on a title", [](MainScreen& s) { s.press(x_of(12), y_of(0)).release(); }, 100, 0},
    {"a click on an item of a menu opened by its Alt key",
     [](MainScreen& s) { s.key(0x1200).press(x_of(20), y_of(3)).release(); }, 50, 0},
    {"a click beside a menu opened by its Alt key",
     [](MainScreen& s) { s.key(0x1200).press(x_of(50), y_of(3)).release(); }, 100, 0},
};

class MenuMouse : public testing::TestWithParam<DragCase> {};

TEST_P(MenuMouse, AReleaseOnAnItemRunsItAndAnywhereElseClosesTheMenu) {
    const DragCase& c = GetParam();
    MainScreen s;
    // Queues the case's mouse steps on this screen; the result is looked at in the check given to
    // run.
    c.steps(s);
    s.run([&c](pc::Machine& m) {
        EXPECT_EQ(view_zoom, c.zoom) << c.what;
        EXPECT_EQ(view_start, c.start) << c.what;
        EXPECT_EQ(menu_state.menu_open, 0) << c.what;
        EXPECT_FALSE(pull_down_shown(m)) << c.what;
    });
    EXPECT_TRUE(s.t.input.done()) << c.what;
}

INSTANTIATE_TEST_SUITE_P(Cases, MenuMouse, testing::ValuesIn(DRAG_CASES));

class MenuBarPress : public testing::TestWithParam<int> {};

TEST_P(MenuBarPress, OutsideTheTitlesOpensNothing) {
    const int col = GetParam();
    MainScreen s;
    // The button stays down on purpose. A release on a title closes the menu again, which would
    // hide one opened by mistake.
    s.press(x_of(col), y_of(0));
    s.run([col](pc::Machine& m) {
        EXPECT_EQ(menu_state.menu_open, 0) << col;
        EXPECT_FALSE(pull_down_shown(m)) << col;
        EXPECT_EQ(host::ScreenReader(m).cell(0, 5).bg, 1) << "no title highlighted, " << col;
    });
}

// 2 and 22 are the columns just outside the titles, which fill 3 to 21 without a gap; 0 and 79 are
// the ends of the bar.
INSTANTIATE_TEST_SUITE_P(Columns, MenuBarPress, testing::Values(0, 1, 2, 22, 58, 59, 70, 79));

// Each title owns its columns: Files 3 to 9, Edit 10 to 15, MIDI 16 to 21.
struct TitleCase {
    int col;
    const char* second_row;  // the first item row of the pull-down
    // Screen column where second_row starts, which is also the left edge of the pull-down.
    int at;
};
void PrintTo(const TitleCase& c, std::ostream* os) {
    *os << "column " << c.col;
}
// First and last column of each title. The neighbours 9 and 10 open different menus, as do 15 and
// 16, so a border shifted by one fails.
const TitleCase TITLE_CASES[] = {
    {3, "  ^Load Disk to S612    ", 0},   {9, "  ^Load Disk to S612    ", 0},
    {10, "  Shift-\x18 Zoom In    ", 10}, {15, "  Shift-\x18 Zoom In    ", 10},
    {16, " ^Auto Connection  ", 16},      {21, " ^Auto Connection  ", 16},
};

class MenuTitlePress : public testing::TestWithParam<TitleCase> {};

TEST_P(MenuTitlePress, OnATitleColumnOpensItsMenu) {
    const TitleCase& c = GetParam();
    MainScreen s;
    s.press(x_of(c.col), y_of(0));
    s.run([&c](pc::Machine& m) {
        // The number of cells read follows from the text, so a changed item needs no separate
        // width. Row 2 is read because row 1 is the blank strip above the items.
        const std::string expected = c.second_row;
        EXPECT_EQ(test::cells_text(m, 2, c.at, static_cast<int>(expected.size())), expected) << c.col;
        EXPECT_EQ(menu_state.menu_open, 1) << c.col;
    });
}

INSTANTIATE_TEST_SUITE_P(Columns, MenuTitlePress, testing::ValuesIn(TITLE_CASES));

}  // namespace
