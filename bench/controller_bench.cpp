// One drag step, the critical chain's growth, and what the undo history costs.

#include "bench_projects.h"
#include "persistence/storage.h"
#include "state/app_controller.h"
#include "state/critical_chain.h"

#include <benchmark/benchmark.h>

#include <malloc.h>

using namespace tamsel;

namespace {

// Each step moves A500 to the next of 200 starts, 10 + (i % 200), so two steps in a row never set
// the same angle: i = 199 gives 209, and i = 200 gives 10 again.
void BM_DragStep(benchmark::State &state) {
    Storage storage;
    AppController c(storage);
    c.loadProject(benchProject(1000, 2));
    int i = 0;
    for (auto _ : state) c.setActionStart(QStringLiteral("A500"), 10 + (i++ % 200));
}

void BM_CriticalChain(benchmark::State &state) {
    const Project p = benchProject(int(state.range(0)), 2);
    for (auto _ : state) benchmark::DoNotOptimize(computeCriticalChain(p.actions));
    // The N given to SetComplexityN lets the library fit the growth across the 10,000- and
    // 100,000-action runs registered below.
    state.SetComplexityN(state.range(0));
}

// Bytes the 200 undo entries of single-action edits hold beyond the project.
void BM_UndoMemory(benchmark::State &state) {
    for (auto _ : state) {
        Storage storage;
        AppController c(storage);
        c.loadProject(benchProject(1000, 2));
        malloc_trim(0);
        // mallinfo2's uordblks is the heap space in use, so after minus before counts only what
        // the edits left allocated on top of the loaded project.
        const size_t before = mallinfo2().uordblks;
        // With 200 entries the ids 1 + 5i run A1, A6, … A996, so each edit touches a different
        // action of the 1000.
        for (int i = 0; i < AppController::kUndoLimit; ++i)
            c.setActionStart(QStringLiteral("A%1").arg(1 + i * 5), 100);
        const size_t after = mallinfo2().uordblks;
        state.counters["undo_MB"] = double(after - before) / (1024 * 1024);
    }
}

} // namespace

BENCHMARK(BM_DragStep)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CriticalChain)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Complexity();
// The loop body builds its own storage, controller and project, and the counter keeps only the
// last iteration's value, so a single iteration is registered.
BENCHMARK(BM_UndoMemory)->Iterations(1)->Unit(benchmark::kMillisecond);
