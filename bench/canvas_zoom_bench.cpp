// One zoom step end to end: a Ctrl+wheel event sent to the real canvas
// widget, which zooms about the pointer, then the canvas painted, on the
// circular view of 300 actions.

#include "bench_projects.h"
#include "persistence/storage.h"
#include "process_time.h"
#include "state/app_controller.h"
#include "ui/canvas_view.h"

#include <QCoreApplication>
#include <QWheelEvent>
#include <QWindow>

#include <benchmark/benchmark.h>

using namespace tamsel;

namespace {

// Zooms in and out by turns (1.08, then 0.92) about a point off the centre.
void BM_CircularZoomStep(benchmark::State &state) {
    Storage storage;
    AppController controller(storage);
    Project p = benchProject(300, 1);
    // Each run starts at a zoom of its own: the painting threads keep what
    // they painted, and a run repeating the one before would find it there.
    static int runs = 0;
    const double zoom = 1 + 0.0137 * ++runs;
    controller.loadProject(p.copyWith({.viewState = p.viewState.copyWith({.mode = ViewMode::circular, .zoom = zoom})}));
    CanvasView view(controller);
    view.resize(1920, 1080);
    view.show();
    while (!view.windowHandle() || !view.windowHandle()->isExposed()) QCoreApplication::processEvents();
    view.repaint();
    const QPointF pointer(1130, 470);
    int step = 0;
    const double cpu = processSeconds();
    for (auto _ : state) {
        QWheelEvent wheel(pointer, view.mapToGlobal(pointer), QPoint(), QPoint(0, zoomNotch(step++)), Qt::NoButton,
                          Qt::ControlModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(&view, &wheel);
        view.repaint();
    }
    const double zoomed = controller.project().viewState.zoom;
    if (zoomed == zoom) state.SkipWithError("the wheel did not zoom");
    reportProcessTime(state, cpu);
}

} // namespace

// Wall time: the strips are painted on all cores.
BENCHMARK(BM_CircularZoomStep)->UseRealTime()->Unit(benchmark::kMillisecond);
