#include <benchmark/benchmark.h>

#include "pc/lib/graph.h"
#include "pc/machine.h"

namespace {

// A waveform redraw at zoom 1: every column a nearly vertical segment across the trace band.
void BM_WaveformColumns(benchmark::State& state) {
    pc::MachineConfig config;
    config.virtual_time = true;
    pc::Machine machine(config);
    pc::MachineBinding binding(machine);
    if (pc::graph_set_mode(0x10) != 0x10) {
        state.SkipWithError("mode 10h not set");
        return;
    }
    pc::graph_set_color(5);
    for (auto _ : state) {
        pc::graph_move_to(0, 62);
        for (int16_t x = 1; x < 640; ++x) pc::graph_line_to(x, x % 2 ? 317 : 62);
        pc::graph_line_to(639, 62);
    }
    state.SetItemsProcessed(state.iterations() * 640);
}
BENCHMARK(BM_WaveformColumns)->Unit(benchmark::kMicrosecond);

}  // namespace
