#include <benchmark/benchmark.h>

#include <random>

#include "frame/program_state.h"
#include "pc/lib/memory.h"
#include "pc/machine.h"
#include "sample/sample_store.h"
#include "sample/waveform_view.h"
#include "screen/display.h"

namespace {

// A full redraw of the waveform in mode 10h on a store of noise, at the zoom given: 1 walks all
// 32256 samples, 100 and 1000 a few hundred and a few dozen.
void BM_WaveformDraw(benchmark::State& state) {
    pc::MachineConfig config;
    config.virtual_time = true;
    pc::Machine machine(config);
    pc::MachineBinding binding(machine);
    if (display_init() != MODE_EGA_HI) {
        state.SkipWithError("mode 10h not set");
        return;
    }
    sample_store = pc::dos_alloc_far(SAMPLE_STORE_BYTES);
    std::mt19937 noise(612);
    for (uint16_t i = 0; i < SAMPLE_COUNT; ++i) sample_set(i, static_cast<uint16_t>(noise() & 0xFFF));
    view_zoom = static_cast<int32_t>(state.range(0));
    view_start = 0;
    for (auto _ : state) waveform_draw();
    pc::dos_free_far(sample_store);
    sample_store = nullptr;
}
BENCHMARK(BM_WaveformDraw)->Arg(1)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

}  // namespace
