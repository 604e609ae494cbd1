#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>
#include <random>

#include "frame/program_state.h"
#include "pc/lib/memory.h"
#include "pc/machine.h"
#include "sample/sample_store.h"
#include "sample/waveform_view.h"
#include "screen/display.h"

namespace {

// A noisy recording: a tone at a third of full scale with hiss of 1/32 of it on top; or, the worst
// case, white noise over the whole range, where nearly every sample draws a line through half the
// band.
void noisy_sample_fill(bool white) {
    std::mt19937 noise(612);
    for (uint16_t i = 0; i < SAMPLE_COUNT; ++i) {
        const double tone = SAMPLE_ZERO + 1500 * std::sin(i * 2 * std::numbers::pi / 73);
        const int hiss = static_cast<int>(noise() % 129) - 64;
        sample_set(i, white ? static_cast<uint16_t>(noise() & 0xFFF) : static_cast<uint16_t>(tone + hiss));
    }
}

// One full redraw of the waveform in mode 10h: zoom 1 walks all 32256 samples, 100 and 1000 a few
// hundred and a few dozen.
void BM_WaveformDraw(benchmark::State& state) {
    pc::MachineConfig config;
    config.virtual_time = state.range(2) != 0;
    pc::Machine machine(config);
    pc::MachineBinding binding(machine);
    if (display_init() != MODE_EGA_HI) {
        state.SkipWithError("mode 10h not set");
        return;
    }
    sample_store = pc::dos_alloc_far(SAMPLE_STORE_BYTES);
    noisy_sample_fill(state.range(1) != 0);
    view_zoom = static_cast<int32_t>(state.range(0));
    view_start = 0;
    for (auto _ : state) waveform_draw();
    pc::dos_free_far(sample_store);
    sample_store = nullptr;
}
BENCHMARK(BM_WaveformDraw)
    ->ArgNames({"zoom", "white_noise", "virtual_clock"})
    ->ArgsProduct({{1, 100, 1000}, {0, 1}, {1, 0}})
    ->Unit(benchmark::kMicrosecond);

}  // namespace
