// Decoding and encoding a big project next to nlohmann's bare parse and dump
// of the same text, so the conversions' own cost can be read off.

#include "model/models.h"

#include <nlohmann/json.hpp>

#include <benchmark/benchmark.h>

using namespace tamsel;

namespace {
Project bigProject(int count) {
    Project p = Project::demo();
    ActionList actions;
    actions.reserve(count);
    for (int i = 0; i < count; ++i) {
        Action a{.id = QStringLiteral("A%1").arg(i + 1),
                 .name = QStringLiteral("动作 %1").arg(i + 1),
                 .stationId = QStringLiteral("ST%1").arg(i % 2 + 1),
                 .driver = QStringLiteral("气缸 Y%1").arg(i),
                 .startAngle = (i * 7) % 360 + 0.5,
                 .durationAngle = 20.0 + i % 50,
                 .layer = i % 40,
                 .color = actionPalette[i % 8],
                 .row = i};
        for (int k = 1; k <= 2 && i - k >= 0; ++k)
            a.deps.append({QStringLiteral("A%1").arg(i + 1 - k), a.id, DepType(k % 4), 1.25 * k});
        actions.append(a);
    }
    return p.copyWith({.actions = actions});
}

const QByteArray &bigText() {
    static const QByteArray text = bigProject(10000).encode();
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
