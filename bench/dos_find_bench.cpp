#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "pc/lib/dos.h"
#include "pc/machine.h"
#include "support/temp_dir.h"

namespace {

// The file selector's walk over a folder of many files: one find first, then find next to the end.
void BM_FindThroughFolder(benchmark::State& state) {
    const std::string folder = test::make_temp_dir("kvfind");
    if (folder.empty()) {
        state.SkipWithError("no temporary folder");
        return;
    }
    for (int i = 0; i < state.range(0); ++i)
        std::ofstream(folder + "/sample" + std::to_string(i) + ".612") << "x";
    pc::MachineConfig config;
    config.virtual_time = true;
    config.drives = {{'C', folder}};
    config.host_cwd = folder;
    {
        pc::Machine machine(config);
        pc::MachineBinding binding(machine);
        for (auto _ : state) {
            pc::DosFindData data{};
            int found = 0;
            for (int16_t r = pc::dos_find_first("*.612", 0, &data); r == 0; r = pc::dos_find_next(&data))
                ++found;
            benchmark::DoNotOptimize(found);
        }
        state.SetItemsProcessed(state.iterations() * state.range(0));
    }
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_FindThroughFolder)->Arg(50)->Arg(2000)->Unit(benchmark::kMillisecond);

}  // namespace
