// The side panels and the status bar during a drag, both panels docked, the
// moved action selected and its links listed. One step is one controller change
// (one pointer move), then either
// - the panels alone: the canvas hidden, the window paints what the change left
//   dirty in the panels and the status bar, or
// - the whole window: the same with the canvas; also for a zoom step.

#include "bench_projects.h"
#include "persistence/storage.h"
#include "state/app_controller.h"
#include "ui/app_shell.h"
#include "ui/panels/left_panel.h"
#include "ui/panels/right_panel.h"
#include "ui/panels/status_bar.h"

#include <QApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace tamsel {
namespace {

struct PanelsRig {
    QTemporaryDir dir;
    Storage storage;
    std::unique_ptr<AppController> controller;
    std::unique_ptr<AppShell> shell;
    QString moved;

    explicit PanelsRig(int count) {
        qputenv("APPDATA", dir.path().toUtf8());
        storage.init();
        controller = std::make_unique<AppController>(storage);
        Project p = benchProject(count);
        // A mid-list action with links both ways, selected as during a drag.
        moved = p.actions[count / 2].id;
        p = p.copyWith({.viewState = p.viewState.copyWith({.selectedIds = QStringList{moved}})});
        controller->loadProject(p);
        shell = std::make_unique<AppShell>(*controller);
        shell->resize(1904, 1015);
        shell->show();
        QApplication::processEvents();
    }
};

enum class Paint { panels, window };
enum class Step { drag, zoom };

void steps(benchmark::State &state, ViewMode mode, Paint paint, Step kind = Step::drag) {
    PanelsRig rig(int(state.range(0)));
    rig.controller->setViewMode(mode);
    QApplication::processEvents();
    rig.shell->canvasRegion()->setVisible(paint == Paint::window);
    QApplication::processEvents();
    const double base = rig.controller->selected()->startAngle;
    // Zoom steps as the wheel's, from a zoom of each run's own: the painting
    // threads keep what they painted, and a zoom seen before would find it.
    static int runs = 0;
    if (kind == Step::zoom) rig.controller->zoomBy(1 + 0.0137 * ++runs);
    int step = 0;
    for (auto _ : state) {
        if (kind == Step::zoom)
            rig.controller->zoomBy(zoomNotch(step++) > 0 ? 1.08 : 0.92);
        else
            rig.controller->setActionStart(rig.moved, base + (step++ % 20));
        QApplication::processEvents(); // the window's pending update: the dirty parts only
    }
}

void BM_PanelsDragStep(benchmark::State &state) { steps(state, ViewMode(state.range(1)), Paint::panels); }
void BM_WindowDragStepWithPanels(benchmark::State &state) { steps(state, ViewMode(state.range(1)), Paint::window); }
void BM_WindowZoomStepWithPanels(benchmark::State &state) {
    steps(state, ViewMode(state.range(1)), Paint::window, Step::zoom);
}

// Arguments: actions, view (0 bar, 1 circular).
BENCHMARK(BM_PanelsDragStep)->ArgsProduct({{300, 1000}, {0, 1}})->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WindowDragStepWithPanels)
    ->ArgsProduct({{300, 1000}, {0, 1}})
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WindowZoomStepWithPanels)
    ->ArgsProduct({{300, 1000}, {0, 1}})
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

} // namespace
} // namespace tamsel
