// One painted frame of each view at 1920x1080, pixel ratio 1, as the canvas
// paints it, and the SVG document of a big project.

#include "bench_projects.h"
#include "export/svg_writer.h"
#include "render/canvas_paint.h"
#include "state/critical_chain.h"

#include <QImage>

#include <benchmark/benchmark.h>

using namespace tamsel;

namespace {

PaintInput inputFor(int actions, ViewMode mode) {
    Project p = benchProject(actions, 1);
    p = p.copyWith({.viewState = p.viewState.copyWith({.mode = mode})});
    const CriticalChain chain = computeCriticalChain(p.actions);
    return {.project = p, .criticalIds = chain.ids, .criticalEdges = chain.edges, .selectedIds = {QStringLiteral("A1")}};
}

void paintFrame(benchmark::State &state, ViewMode mode) {
    const PaintInput input = inputFor(int(state.range(0)), mode);
    QImage image(1920, 1080, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) paintCanvas(image, QSizeF(1920, 1080), input);
}

void BM_BarFrame(benchmark::State &state) { paintFrame(state, ViewMode::bar); }
void BM_CircularFrame(benchmark::State &state) { paintFrame(state, ViewMode::circular); }

void BM_Svg(benchmark::State &state) {
    const PaintInput input = inputFor(int(state.range(0)), ViewMode(state.range(1)));
    for (auto _ : state)
        benchmark::DoNotOptimize(SvgWriter(input.project, input.tokens, input.project.viewState.mode).build());
}

} // namespace

// A frame's time is how long the user waits for it: wall time, strips on all cores.
BENCHMARK(BM_BarFrame)->Arg(300)->Arg(1000)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CircularFrame)->Arg(300)->Arg(1000)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Svg)->Args({1000, 0})->Args({1000, 1})->Unit(benchmark::kMillisecond);
