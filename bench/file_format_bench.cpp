// Decoding and encoding a big project next to nlohmann's bare parse and dump
// of the same text, so the conversions' own cost can be read off.

#include "bench_projects.h"

#include <nlohmann/json.hpp>

#include <benchmark/benchmark.h>

using namespace tamsel;

namespace {
const QByteArray &bigText() {
    static const QByteArray text = benchProject(10000).encode();
    return text;
}

void BM_Decode(benchmark::State &state) {
    for (auto _ : state) benchmark::DoNotOptimize(Project::decode(QByteArrayView(bigText())));
    state.SetBytesProcessed(int64_t(state.iterations()) * bigText().size());
}

void BM_BareParse(benchmark::State &state) {
    for (auto _ : state) benchmark::DoNotOptimize(nlohmann::json::parse(bigText().begin(), bigText().end()));
    state.SetBytesProcessed(int64_t(state.iterations()) * bigText().size());
}

void BM_Encode(benchmark::State &state) {
    const Project p = Project::decode(QByteArrayView(bigText()));
    for (auto _ : state) benchmark::DoNotOptimize(p.encode());
}

void BM_BareDump(benchmark::State &state) {
    const auto j = nlohmann::ordered_json::parse(bigText().begin(), bigText().end());
    for (auto _ : state) benchmark::DoNotOptimize(j.dump(2));
}
} // namespace

BENCHMARK(BM_Decode)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareParse)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Encode)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareDump)->Unit(benchmark::kMillisecond);
