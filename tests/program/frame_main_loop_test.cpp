#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frame/command_handlers.h"
#include "frame/main_loop.h"
#include "frame/program_state.h"
#include "pc/bios_keyboard.h"
#include "support/test_machine.h"

namespace {

// Each handler logs its letter (and * when it was offered a key), then gives the next answer of
// its script.
std::string calls;
std::vector<int16_t> scripts[3];
size_t positions[3];

template <int N>
int16_t scripted(const MouseSnapshot*, KeyCode key) {
    calls += static_cast<char>('a' + N);
    if (key) calls += '*';
    return scripts[N].at(positions[N]++);
}

constexpr CommandHandler HANDLERS[] = {scripted<0>, scripted<1>, scripted<2>, nullptr};

void load_scripts(std::vector<int16_t> a, std::vector<int16_t> b, std::vector<int16_t> c) {
    calls.clear();
    scripts[0] = std::move(a);
    scripts[1] = std::move(b);
    scripts[2] = std::move(c);
    positions[0] = positions[1] = positions[2] = 0;
}

struct LoopCase {
    std::vector<int16_t> a, b, c;
    const char* expected_calls;
};

TEST(MainLoop, HandlerAnswersDecideWhoSeesTheInputAndWhenTheLoopEnds) {
    const LoopCase cases[] = {
        {{2}, {}, {}, "a"},  // quit at once: the later handlers are not called
        {{0}, {2}, {}, "ab"},
        {{3}, {2}, {}, "ab"},  // any answer but 1 and 2 passes the input on
        {{-1, 0}, {0, 0}, {0, 2}, "abcabc"},
        {{1, 0}, {2}, {}, "aab"},  // 1 ends the pass; the next pass starts at the top
    };
    for (const LoopCase& c : cases) {
        test::TestMachine t;
        load_scripts(c.a, c.b, c.c);
        main_loop(HANDLERS);
        EXPECT_EQ(calls, c.expected_calls);
    }
}

TEST(MainLoop, EveryHandlerOfAPassGetsTheSameKeyAndAnUnusedKeyIsDropped) {
    test::TestMachine t;
    t.machine.keyboard().press(0x1E61);
    load_scripts({0, 0}, {0, 2}, {0});
    main_loop(HANDLERS);
    EXPECT_EQ(calls, "a*b*c*ab");
}

TEST(MainLoop, QuitProgramAnswersQuit) {
    EXPECT_EQ(quit_program(), QUIT);
}

struct CellCase {
    uint16_t height_px;
    uint16_t x, y;
    uint16_t col, row;
};

TEST(SnapshotToCell, PointerLimitsStayOnTheGridAndTheArithmeticIsSixteenBit) {
    const CellCase cases[] = {
        {350, 0, 0, 0, 0},
        {350, 7, 13, 0, 0},
        {350, 8, 14, 1, 1},
        {350, 633, 342, 79, 24},  // the pointer range ends 7 and 8 pixels short of the edges
        {200, 633, 192, 79, 24},
        // Beyond any pointer range the products wrap: the column as unsigned, the row as signed.
        {350, 1000, 0, 22, 0},      // 80000 mod 65536 = 14464
        {350, 0, 1400, 0, 0xFFA9},  // 35000 as signed is -30536, / 350 = -87 toward zero
    };
    for (const CellCase& c : cases) {
        program_state.screen = {0x10, 640, c.height_px, 80, 25};
        const MouseSnapshot snapshot{c.x, c.y, 1, 2};
        CellSnapshot cell{0xAAAA, 0xAAAA, 0x5555, 0x5555};
        snapshot_to_cell(&snapshot, &cell);
        EXPECT_EQ(cell.col, c.col) << c.x;
        EXPECT_EQ(cell.row, c.row) << c.y;
        // The flag words are the caller's to copy.
        EXPECT_EQ(cell.double_click, 0x5555);
        EXPECT_EQ(cell.buttons, 0x5555);
    }
}

}  // namespace
