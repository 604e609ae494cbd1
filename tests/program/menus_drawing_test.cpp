/*
 * Plays keys and mouse moves into a running main screen and compares the resulting text cells, as
 * character, foreground and background, with hand-written expectations. A test lists its input and
 * its checks in playing order, each check being a lambda that receives the machine, and hands the
 * last check to run. Most expectations go through expect_cells, which reads the screen at the
 * moment it is called, while the restore test compares whole screen dumps instead. Since the
 * lambdas run later than the lines that queue them, the lists, strings and vectors they capture by
 * reference have to outlive the run.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "menus/menu_engine.h"
#include "pc/planar_memory.h"
#include "program/config_with.h"
#include "program/main_screen.h"

namespace host {

// Sits in namespace host because gtest finds PrintTo through the namespace of the argument. The
// code is printed as a number too, since characters such as 0xC4 or 0xF0 do not print readably on
// a terminal.
void PrintTo(const Cell& c, std::ostream* os) {
    *os << "'" << c.ch << "' (" << static_cast<int>(c.ch) << ") " << c.fg << " on " << c.bg
        << (c.no_match ? ", no match" : "");
}

}  // namespace host

namespace {

using host::Cell;
using test::MainScreen;

constexpr int NONE = host::UNKNOWN_COLOUR;  // a blank shows no foreground
// BIOS key words: scan code in the high byte, ASCII in the low one. Alt and cursor keys have no
// ASCII, so their low byte is 0, while ENTER is scan code 1C with character 0D.
constexpr uint16_t ALT_F = 0x2100, ALT_E = 0x1200, ALT_M = 0x3200;
constexpr uint16_t UP = 0x4800, DOWN = 0x5000, END = 0x4F00, ENTER = 0x1C0D, ESC = 0x011B;

struct CellCase {
    int row, col;
    Cell cell;
};

// Call this inside a check, because the reader is made from the machine as it stands then. EXPECT
// rather than ASSERT lets one run report all the differing cells of a list, with their row and
// column.
void expect_cells(pc::Machine& m, const std::vector<CellCase>& cases, const char* what) {
    const host::ScreenReader screen(m);
    for (const CellCase& c : cases) {
        EXPECT_EQ(screen.cell(c.row, c.col), c.cell) << what << " at " << c.row << "," << c.col;
    }
}

// The second member is the no_match flag that PrintTo reports; an expected cell leaves it false,
// as it names a definite character.
Cell at(uint8_t ch, int fg, int bg) {
    return {ch, false, fg, bg};
}

TEST(MenuDrawing, TheBarShowsItsTitlesAndTheOpenMenusTitleHighlightedWhole) {
    const std::vector<CellCase> plain = {
        {0, 0, at(' ', NONE, 1)}, {0, 1, at(0xF0, 0, 1)}, {0, 4, at('F', 0, 1)},  {0, 5, at('i', 7, 1)},
        {0, 11, at('E', 0, 1)},   {0, 12, at('d', 7, 1)}, {0, 17, at('M', 0, 1)}, {0, 18, at('I', 7, 1)},
        {0, 59, at(0xB3, 0, 1)},  {0, 61, at('T', 0, 1)}, {0, 78, at('w', 0, 1)}, {0, 79, at(' ', NONE, 1)},
    };
    // Files owns columns 3 to 9; its letter loses its own colour while selected.
    const std::vector<CellCase> files_open = {
        {0, 2, at(' ', NONE, 1)}, {0, 3, at(' ', NONE, 7)},  {0, 4, at('F', 1, 7)},  {0, 8, at('s', 1, 7)},
        {0, 9, at(' ', NONE, 7)}, {0, 10, at(' ', NONE, 1)}, {0, 11, at('E', 0, 1)},
    };
    // The same plain list is checked before opening and after Esc, so closing has to give the
    // title its own background and the hot-key letter its own colour back.
    MainScreen s;
    s.then([&](pc::Machine& m) { expect_cells(m, plain, "plain"); });
    s.key(ALT_F).then([&](pc::Machine& m) { expect_cells(m, files_open, "Files open"); });
    s.key(ESC).run([&](pc::Machine& m) { expect_cells(m, plain, "closed again"); });
}

// What start-up leaves once the title is gone: the bar, the format field in black on cyan, the
// buttons, the band's red frame lines and the two status lines.
TEST(MainScreenDrawing, AfterTheTitleEveryPartIsInPlace) {
    MainScreen s;
    s.run([](pc::Machine& m) {
        // Column 59 to the right edge is 21 cells, so the text is compared up to column 79,
        // closing blank included.
        EXPECT_EQ(test::cells_text(m, 0, 59, 21), "\xB3 Thornquillbeck s/w ");
        EXPECT_EQ(test::cells_text(m, 2, 73, 7), " *.612 ");
        expect_cells(m, {{2, 73, at(' ', NONE, 3)}, {2, 74, at('*', 0, 3)}, {2, 79, at(' ', NONE, 3)}},
                     "the format field");
        EXPECT_EQ(test::cells_text(m, 23, 64, 14), "  Zoom: 100   ");
        EXPECT_EQ(test::cells_text(m, 24, 64, 14), " Start: 0     ");
        const pc::PlanarMemory& planes = m.planar_memory();
        // The two frame lines enclose the band, and 189 is their middle: (62 + 317) / 2 rounded
        // down. Row 100 lies between a frame line and the middle, and must be background.
        for (const int y : {62, 317}) EXPECT_EQ(planes.pixel(400, y), 4) << y;
        EXPECT_EQ(planes.pixel(400, 189), 15) << "the cleared store on the middle line";
        EXPECT_EQ(planes.pixel(400, 100), 0);
        EXPECT_EQ(planes.pixel(3, 50), 5) << "the Zoom Out button";
    });
}

// One pull-down with the key that opens it. The cells use screen coordinates, not positions within
// the pull-down, whose first row is screen row 1.
struct PullDownCase {
    const char* what;
    uint16_t alt_key;
    std::vector<CellCase> cells;
};

// Spot checks of the three images: the strip on top, hot-key marks, the printed keys and rules,
// the channel mark, the last row.
const PullDownCase PULL_DOWN_CASES[] = {
    {"Files",
     ALT_F,
     {{1, 0, at(' ', NONE, 3)},
      {2, 1, at(' ', NONE, 3)},
      {2, 2, at('^', 0, 3)},
      {2, 3, at('L', 0, 3)},
      {2, 4, at('o', 1, 3)},
      {3, 2, at(' ', NONE, 3)},
      {3, 15, at('^', 0, 3)},
      {3, 16, at('F', 0, 3)},
      {3, 17, at('o', 1, 3)},
      {5, 1, at(' ', NONE, 3)},
      {5, 2, at(0xC4, 0, 3)},
      {5, 21, at(0xC4, 0, 3)},
      {5, 22, at(' ', NONE, 3)},
      {8, 3, at('Q', 0, 3)},
      {9, 23, at(' ', NONE, 3)}}},
    {"Edit",
     ALT_E,
     {{1, 30, at(' ', NONE, 3)},
      {2, 12, at('S', 0, 3)},
      {2, 18, at(0x18, 0, 3)},
      {2, 20, at('Z', 1, 3)},
      {3, 18, at(0x19, 0, 3)},
      {4, 10, at(' ', NONE, 3)},
      {4, 11, at(0xC4, 0, 3)},
      {4, 29, at(0xC4, 0, 3)},
      {5, 18, at(0x10, 0, 3)},
      {6, 18, at(0x11, 0, 3)},
      {6, 20, at('P', 1, 3)},
      {7, 10, at(' ', NONE, 3)}}},
    {"MIDI",
     ALT_M,
     {{2, 17, at('^', 0, 3)},
      {2, 18, at('A', 0, 3)},
      {3, 18, at('C', 1, 3)},
      {4, 17, at(0xC4, 0, 3)},
      {4, 34, at(' ', NONE, 3)},
      {5, 18, at('R', 0, 3)},
      {7, 18, at(0xFB, 4, 3)},
      {7, 20, at('C', 1, 3)},
      {8, 18, at(' ', NONE, 3)},
      {15, 28, at('9', 1, 3)},
      {16, 16, at(' ', NONE, 3)}}},
};
void PrintTo(const PullDownCase& c, std::ostream* os) {
    *os << c.what;
}

class MenuPullDown : public testing::TestWithParam<PullDownCase> {};

TEST_P(MenuPullDown, OpensUnderItsTitleAsLaidOutAndClosingPutsTheScreenBack) {
    const PullDownCase& c = GetParam();
    // Filled by the first check, while no menu is open, and compared in the last one.
    std::string before;
    MainScreen s;
    s.then([&](pc::Machine& m) { before = host::ScreenReader(m).dump(); });
    s.key(c.alt_key).then([&](pc::Machine& m) { expect_cells(m, c.cells, c.what); });
    // The two Downs redraw rows for the highlight before Esc, so the restored screen must be right
    // even after the pull-down was changed while open.
    s.keys({DOWN, DOWN, ESC}).run([&](pc::Machine& m) {
        EXPECT_EQ(host::ScreenReader(m).dump(), before) << c.what;
    });
}

INSTANTIATE_TEST_SUITE_P(Menus, MenuPullDown, testing::ValuesIn(PULL_DOWN_CASES));

// Unselected rows use two foregrounds on 3, hot-key characters in 0 and the rest in 1. A selected
// row is 15 on 1 throughout, blanks at both ends included.
TEST(MenuDrawing, TheHighlightFollowsTheSelectedItemOverItsWholeRow) {
    MainScreen s;
    s.keys({ALT_F, DOWN}).then([](pc::Machine& m) {
        expect_cells(m,
                     {{2, 0, at(' ', NONE, 1)},
                      {2, 2, at('^', 15, 1)},
                      {2, 4, at('o', 15, 1)},
                      {2, 23, at(' ', NONE, 1)}},
                     "first item");
    });
    // The row left behind must get both of its foregrounds back, 0 for the mark and 1 for the
    // other letters, so repainting it in a single colour would fail here.
    s.key(DOWN).then([](pc::Machine& m) {
        expect_cells(
            m,
            {{2, 2, at('^', 0, 3)}, {2, 4, at('o', 1, 3)}, {3, 2, at(' ', NONE, 1)}, {3, 16, at('F', 15, 1)}},
            "second item");
    });
    // The mouse held over an item highlights it too.
    s.key(ESC)
        .press(MainScreen::cell_x(12), MainScreen::cell_y(0))
        .move(MainScreen::cell_x(25), MainScreen::cell_y(3));
    // No release is queued, so the button is still down and the menu open when this looks. Zoom In
    // on row 2 must have stayed unhighlighted.
    s.run([](pc::Machine& m) {
        expect_cells(m, {{3, 20, at('Z', 15, 1)}, {2, 20, at('Z', 1, 3)}}, "held over Zoom Out");
    });
}

// Choosing Channel 5 moves the mark from the row of Channel 1 to the row of Channel 5 in the
// image, and the next opening shows it there; nothing else of the pull-down changes.
TEST(MenuDrawing, AChosenChannelCarriesTheMarkToItsRowAtTheNextOpening) {
    std::vector<Cell> first, second;
    // Returns a check that appends to the given vector when it is played, row by row over rows 1
    // to 16 and columns 16 to 34. It keeps a reference, so the vector has to live until run has
    // finished.
    const auto grab = [](std::vector<Cell>& into) {
        return [&into](pc::Machine& m) {
            const host::ScreenReader screen(m);
            for (int r = 1; r <= 16; ++r)
                for (int c = 16; c <= 34; ++c) into.push_back(screen.cell(r, c));
        };
    };
    MainScreen s;
    s.key(ALT_M).then(grab(first));
    // End selects Channel 9 on row 15, and four Ups lead to Channel 5 on row 11. Enter runs it and
    // closes the menu, so Alt-M is needed again to see the new mark.
    s.keys({END, UP, UP, UP, UP, ENTER, ALT_M}).then(grab(second));
    s.run();
    // The sizes are asserted because the loop indexes both vectors, and because two empty ones
    // would pass it without comparing a cell.
    ASSERT_EQ(first.size(), 16u * 19u);
    ASSERT_EQ(second.size(), first.size());
    for (size_t i = 0; i < first.size(); ++i) {
        // Turns the index back into a screen position, 19 cells to a row: 116 gives row 1 + 6 = 7
        // and column 16 + 2 = 18, the old mark; 192 gives row 11, column 18, the new one.
        const int row = 1 + static_cast<int>(i) / 19, col = 16 + static_cast<int>(i) % 19;
        if (row == 7 && col == 18) {
            EXPECT_EQ(first[i], at(0xFB, 4, 3));
            EXPECT_EQ(second[i], at(' ', NONE, 3));
        } else if (row == 11 && col == 18) {
            EXPECT_EQ(first[i], at(' ', NONE, 3));
            EXPECT_EQ(second[i], at(0xFB, 4, 3));
        } else {
            EXPECT_EQ(second[i], first[i]) << row << "," << col;
        }
    }
}

// Without memory to save the screen under it the pull-down is drawn all the same, and closing it
// leaves its cells until something draws over them.
TEST(MenuDrawing, APullDownWithNoMemoryForItsSaveStaysOnTheScreenAfterClosing) {
    MainScreen s{config_with([](auto& c) { c.far_memory = 48384 + 8192; })};
    s.keys({ALT_F, ESC}).run([](pc::Machine& m) {
        EXPECT_EQ(menu_state.menu_open, 0);
        EXPECT_EQ(menu_state.saved_area, nullptr);
        // The L of the first item is still there, yet the title is plain again: restoring the
        // title does not depend on the saved area.
        expect_cells(m, {{2, 3, at('L', 0, 3)}, {0, 4, at('F', 0, 1)}}, "after closing");
    });
}

}  // namespace
