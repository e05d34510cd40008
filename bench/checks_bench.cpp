// The chart's checks and the scheduling by links, on the projects the
// critical chain is measured with (controller_bench.cpp): both must stay linear.

#include "bench_projects.h"
#include "state/checks.h"

#include <benchmark/benchmark.h>

using namespace tamsel;

namespace {

// benchProject with every tenth action interlocked with the next one.
Project checkedProject(int count) {
    const Project p = benchProject(count, 2);
    QList<Interlock> interlocks;
    for (int i = 1; i + 1 <= count; i += 10)
        interlocks.append({QStringLiteral("A%1").arg(i), QStringLiteral("A%1").arg(i + 1)});
    return p.copyWith({.interlocks = interlocks});
}

void BM_Checks(benchmark::State &state) {
    const Project p = checkedProject(int(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(checkProject(p));
    state.SetComplexityN(state.range(0));
}

void BM_Schedule(benchmark::State &state) {
    const Project p = checkedProject(int(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(scheduled(p));
    state.SetComplexityN(state.range(0));
}

} // namespace

BENCHMARK(BM_Checks)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Complexity();
BENCHMARK(BM_Schedule)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Complexity();
