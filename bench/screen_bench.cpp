/*
 * Times three kinds of text-cell drawing in mode 10h: a desktop fill, a window opened and closed
 * again, and a run of single characters. Each benchmark builds its own ScreenBench before the
 * timed loop, so the cost of making the machine and setting the mode stays out of the figures.
 */
#include <benchmark/benchmark.h>

#include <vector>

#include "pc/machine.h"
#include "screen/display.h"
#include "screen/windows.h"

namespace {

// A headless PC on the virtual clock with the program's display set up in mode 10h.
struct ScreenBench {
    static pc::MachineConfig config() {
        pc::MachineConfig c;
        c.virtual_time = true;
        return c;
    }
    // Members are initialised in the order they are declared, so the machine exists and is bound
    // before display_init runs.
    pc::Machine machine{config()};
    pc::MachineBinding binding{machine};
    bool ready = display_init() == MODE_EGA_HI;
};

void BM_DesktopPaint(benchmark::State& state) {
    ScreenBench b;
    if (!b.ready) return state.SkipWithError("mode 10h not set");
    for (auto _ : state) desktop_paint(8);
}
BENCHMARK(BM_DesktopPaint)->Unit(benchmark::kMicrosecond);

void BM_WindowOpenClose79x10(benchmark::State& state) {
    ScreenBench b;
    if (!b.ready) return state.SkipWithError("mode 10h not set");
    constexpr uint16_t WIDTH = 79, ROWS = 10;
    std::vector<uint8_t> cells(WIDTH * ROWS * 2);
    // A cell is two bytes, character then attribute: i = 50 gives 'Z' and i = 52 starts again at
    // 'A'.
    for (size_t i = 0; i < cells.size(); i += 2) {
        cells[i] = static_cast<uint8_t>('A' + i / 2 % 26);
        cells[i + 1] = 0x17;
    }
    const WindowImage image = {WIDTH, static_cast<uint16_t>(cells.size()), cells.data()};
    for (auto _ : state) window_close(window_open(&image, 6, 0));
}
BENCHMARK(BM_WindowOpenClose79x10)->Unit(benchmark::kMicrosecond);

void BM_PutChar2000(benchmark::State& state) {
    ScreenBench b;
    if (!b.ready) return state.SkipWithError("mode 10h not set");
    constexpr int COUNT = 2000;
    for (auto _ : state) {
        for (int i = 0; i < COUNT; ++i) {
            // At every 80th character the cursor moves to the start of the next row, so 2000
            // characters take rows 0 to 24.
            if (i % 80 == 0) cursor_set(static_cast<uint16_t>(i / 80), 0);
            put_char(static_cast<uint8_t>(0x20 + i % 0x60), 0x1F);
        }
    }
    state.SetItemsProcessed(state.iterations() * COUNT);
}
BENCHMARK(BM_PutChar2000)->Unit(benchmark::kMicrosecond);

}  // namespace
