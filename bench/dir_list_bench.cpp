#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "files/dir_list.h"
#include "folder_machine.h"

namespace {

// The file selector's list of a folder of many .612 files: found, held and sorted, then freed.
void BM_DirListBuild(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    // Listed backwards, so that the sort has work to do.
    const bench::FolderMachine folder(count, [count](int i) {
        char name[24];
        std::snprintf(name, sizeof name, "S%05d.612", count - 1 - i);
        return std::string(name);
    });
    if (!folder.ready()) {
        state.SkipWithError("no temporary folder");
        return;
    }
    for (auto _ : state) {
        DirList list;
        if (!dir_list_build("*.612", &list)) state.SkipWithError("the list could not be made");
        benchmark::DoNotOptimize(list.count);
        dir_list_free(&list);
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_DirListBuild)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond);

}  // namespace
