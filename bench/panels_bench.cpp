// The side panels and the status bar during a drag: one controller change
// (one pointer move) followed by repainting the panels and the status bar, with
// both panels docked, the moved action selected and its links listed.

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

    void repaintPanels() {
        shell->leftPanel()->repaint();
        shell->rightPanel()->repaint();
        shell->statusBar()->repaint();
    }
};

void dragSteps(benchmark::State &state, ViewMode mode) {
    PanelsRig rig(int(state.range(0)));
    rig.controller->setViewMode(mode);
    QApplication::processEvents();
    const double base = rig.controller->selected()->startAngle;
    int step = 0;
    for (auto _ : state) {
        rig.controller->setActionStart(rig.moved, base + (step++ % 20));
        rig.repaintPanels();
    }
}

void BM_PanelsDragStepBar(benchmark::State &state) { dragSteps(state, ViewMode::bar); }
void BM_PanelsDragStepCircular(benchmark::State &state) { dragSteps(state, ViewMode::circular); }

BENCHMARK(BM_PanelsDragStepBar)->Arg(300)->Arg(1000)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PanelsDragStepCircular)->Arg(300)->Arg(1000)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace
} // namespace tamsel
