#pragma once

#include <benchmark/benchmark.h>

#include <sys/resource.h>

namespace tamsel {

// Seconds of processor time of all the process's threads: on a machine
// shared with other work the wall time of a frame painted on all cores
// swings with the load, the work it takes does not.
inline double processSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) * 1e-6;
}

// Reports the processor time per iteration since `since` as a counter.
inline void reportProcessTime(benchmark::State &state, double since) {
    if (state.iterations() > 0)
        state.counters["cpu_ms_all_threads"] = (processSeconds() - since) * 1e3 / double(state.iterations());
}

} // namespace tamsel
