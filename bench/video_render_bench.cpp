#include <benchmark/benchmark.h>

#include "pc/bios_video.h"
#include "pc/machine.h"
#include "pc/planar_memory.h"

namespace {

// One frame of each mode the monitor can be shown, from memory full of varied bytes.
void BM_RenderFrame(benchmark::State& state) {
    pc::MachineConfig config;
    config.virtual_time = true;
    pc::Machine machine(config);
    pc::MachineBinding binding(machine);
    machine.bios_video().set_mode(static_cast<uint8_t>(state.range(0)));
    for (int p = 0; p < pc::PLANE_COUNT; ++p) {
        for (uint32_t i = 0; i < pc::PLANE_BYTES; ++i)
            machine.planar_memory().plane(p)[i] = uint8_t(i * 37 + p);
    }
    for (auto _ : state) benchmark::DoNotOptimize(machine.render(false));
}
BENCHMARK(BM_RenderFrame)->Arg(0x03)->Arg(0x06)->Arg(0x0E)->Arg(0x10)->Unit(benchmark::kMicrosecond);

}  // namespace
