#include <benchmark/benchmark.h>

#include <string>

#include "folder_machine.h"
#include "pc/lib/dos.h"

namespace {

// The file selector's walk over a folder of many files: one find first, then find next to the end.
void BM_FindThroughFolder(benchmark::State& state) {
    const bench::FolderMachine folder(static_cast<int>(state.range(0)),
                                      [](int i) { return "sample" + std::to_string(i) + ".612"; });
    if (!folder.ready()) {
        state.SkipWithError("no temporary folder");
        return;
    }
    for (auto _ : state) {
        pc::DosFindData data{};
        int found = 0;
        for (int16_t r = pc::dos_find_first("*.612", 0, &data); r == 0; r = pc::dos_find_next(&data)) ++found;
        benchmark::DoNotOptimize(found);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_FindThroughFolder)->Arg(50)->Arg(2000)->Unit(benchmark::kMillisecond);

// A look-up by name, as an open or a create makes one: the same in a folder of 10 or 100 000 files,
// whether the name is looked for by its case forms or found in the kept listing (an alias's
// look-up lists the folder first).
void BM_LookUpInFolder(benchmark::State& state) {
    const bench::FolderMachine folder(static_cast<int>(state.range(0)),
                                      [](int i) { return "s" + std::to_string(i) + ".612"; });
    if (!folder.ready()) {
        state.SkipWithError("no temporary folder");
        return;
    }
    if (state.range(1) != 0) benchmark::DoNotOptimize(pc::dos_get_attributes("NONE~1.612"));
    for (auto _ : state) {
        benchmark::DoNotOptimize(pc::dos_get_attributes("S7.612"));
        benchmark::DoNotOptimize(pc::dos_get_attributes("ABSENT.612"));
    }
}
BENCHMARK(BM_LookUpInFolder)->ArgsProduct({{10, 100000}, {0, 1}})->Unit(benchmark::kMicrosecond);

}  // namespace
