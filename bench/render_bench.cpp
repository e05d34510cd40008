// One painted frame of each view at 1920x1080, pixel ratio 1, as the canvas
// paints it, the same through one painter and through Qt's raster engine,
// and the SVG document of a big project.

#include "bench_projects.h"
#include "export/svg_writer.h"
#include "render/canvas_paint.h"
#include "state/critical_chain.h"

#include <QImage>
#include <QPainter>
#include <QPixmap>

#include <cmath>

#include <benchmark/benchmark.h>

using namespace tamsel;

namespace {

PaintInput inputFor(int actions, ViewMode mode) {
    Project p = benchProject(actions, 1);
    p = p.copyWith({.viewState = p.viewState.copyWith({.mode = mode})});
    const CriticalChain chain = computeCriticalChain(p.actions);
    return {.project = p, .criticalIds = chain.ids, .criticalEdges = chain.edges, .selectedIds = {QStringLiteral("A1")}};
}

// Frames of a still view, as while the user selects or drags; or of a view
// zoomed a little every frame, in which nothing the painting threads kept
// from the frame before is where it was.
void paintFrame(benchmark::State &state, ViewMode mode, bool zooming = false) {
    PaintInput input = inputFor(int(state.range(0)), mode);
    QImage image(1920, 1080, QImage::Format_ARGB32_Premultiplied);
    int frame = 0;
    for (auto _ : state) {
        if (zooming) {
            // Between 0.9 and 1.1, never twice the same.
            const double zoom = 0.9 + std::fmod(++frame * 1.37e-4, 0.2);
            input.project = input.project.copyWith({.viewState = input.project.viewState.copyWith({.zoom = zoom})});
        }
        paintCanvas(image, QSizeF(1920, 1080), input);
    }
}

void BM_BarFrame(benchmark::State &state) { paintFrame(state, ViewMode::bar); }
void BM_CircularFrame(benchmark::State &state) { paintFrame(state, ViewMode::circular); }
void BM_BarZoomingFrame(benchmark::State &state) { paintFrame(state, ViewMode::bar, true); }
void BM_CircularZoomingFrame(benchmark::State &state) { paintFrame(state, ViewMode::circular, true); }

// The same painters through one QPainter, into our rasteriser's image and,
// for comparison, through Qt's own raster engine (a pixmap's pixels are
// not ours to write): what writing the rasteriser bought.
void paintOnePainter(benchmark::State &state, ViewMode mode, bool qtRaster) {
    const PaintInput input = inputFor(int(state.range(0)), mode);
    QImage image(1920, 1080, QImage::Format_ARGB32_Premultiplied);
    QPixmap pixmap(1920, 1080);
    for (auto _ : state) {
        QPainter painter;
        if (qtRaster) painter.begin(&pixmap);
        else painter.begin(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        paintCanvas(painter, QSizeF(1920, 1080), input);
    }
}

void BM_BarFrameOnePainter(benchmark::State &state) { paintOnePainter(state, ViewMode::bar, false); }
void BM_CircularFrameOnePainter(benchmark::State &state) { paintOnePainter(state, ViewMode::circular, false); }
void BM_BarFrameQtRaster(benchmark::State &state) { paintOnePainter(state, ViewMode::bar, true); }
void BM_CircularFrameQtRaster(benchmark::State &state) { paintOnePainter(state, ViewMode::circular, true); }

void BM_Svg(benchmark::State &state) {
    const PaintInput input = inputFor(int(state.range(0)), ViewMode(state.range(1)));
    for (auto _ : state)
        benchmark::DoNotOptimize(SvgWriter(input.project, input.tokens, input.project.viewState.mode).build());
}

} // namespace

// A frame's time is how long the user waits for it: wall time, strips on all cores.
BENCHMARK(BM_BarFrame)->Arg(300)->Arg(1000)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CircularFrame)->Arg(300)->Arg(1000)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BarZoomingFrame)->Arg(300)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CircularZoomingFrame)->Arg(300)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BarFrameOnePainter)->Arg(300)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CircularFrameOnePainter)->Arg(300)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BarFrameQtRaster)->Arg(300)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CircularFrameQtRaster)->Arg(300)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Svg)->Args({1000, 0})->Args({1000, 1})->Unit(benchmark::kMillisecond);
