// What the overlay cards add to one drag step: the controller's edit, the cards
// following it, and painting them (no canvas beneath, so only the cards count).

#include "bench_projects.h"
#include "persistence/storage.h"
#include "state/app_controller.h"
#include "ui/overlays/canvas_overlays.h"

#include <QApplication>

#include <benchmark/benchmark.h>

using namespace tamsel;

namespace {

void dragWithOverlays(benchmark::State &state, ViewMode mode) {
    Storage storage;
    AppController c(storage);
    Project p = benchProject(int(state.range(0)), 2);
    p = p.copyWith({.viewState = p.viewState.copyWith({.mode = mode, .selectedIds = QStringList{"A5"}})});
    c.loadProject(p);
    QWidget region;
    CanvasOverlays overlays(c, &region);
    region.resize(1600, 1000);
    overlays.resize(region.size());
    region.show();
    qApp->processEvents();
    int i = 0;
    for (auto _ : state) {
        c.setActionStart(QStringLiteral("A5"), 10 + (i++ % 200));
        region.repaint();
    }
}

void BM_DragStepBarOverlays(benchmark::State &state) { dragWithOverlays(state, ViewMode::bar); }
void BM_DragStepCircularOverlays(benchmark::State &state) { dragWithOverlays(state, ViewMode::circular); }

} // namespace

BENCHMARK(BM_DragStepBarOverlays)->Arg(300)->Arg(1000)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DragStepCircularOverlays)->Arg(300)->Arg(1000)->UseRealTime()->Unit(benchmark::kMillisecond);

