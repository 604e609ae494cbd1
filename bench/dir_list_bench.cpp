#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "files/dir_list.h"
#include "pc/machine.h"
#include "support/temp_dir.h"

namespace {

// The file selector's list of a folder of many .612 files: found, held and sorted, then freed.
void BM_DirListBuild(benchmark::State& state) {
    const std::string folder = test::make_temp_dir("kvlist");
    if (folder.empty()) {
        state.SkipWithError("no temporary folder");
        return;
    }
    // Listed backwards, so that the sort has work to do.
    for (int i = 0; i < state.range(0); ++i) {
        char name[24];
        std::snprintf(name, sizeof name, "S%05d.612", static_cast<int>(state.range(0)) - 1 - i);
        std::ofstream(folder + "/" + name) << "x";
    }
    pc::MachineConfig config;
    config.virtual_time = true;
    config.drives = {{'C', folder}};
    config.host_cwd = folder;
    {
        pc::Machine machine(config);
        pc::MachineBinding binding(machine);
        for (auto _ : state) {
            DirList list;
            if (!dir_list_build("*.612", &list)) state.SkipWithError("the list could not be made");
            benchmark::DoNotOptimize(list.count);
            dir_list_free(&list);
        }
        state.SetItemsProcessed(state.iterations() * state.range(0));
    }
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_DirListBuild)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond);

}  // namespace
