// A 10,000-action project in the editor: from its bytes to the first frame of the
// whole window, and one drag step with the repaint of what the window shows.

#include "bench_projects.h"
#include "process_time.h"
#include "persistence/storage.h"
#include "state/app_controller.h"
#include "ui/app_shell.h"

#include <QApplication>

#include <benchmark/benchmark.h>

using namespace tamsel;

namespace {

constexpr int kActions = 10000;

const QByteArray &largeFile() {
    static const QByteArray bytes = benchProject(kActions, 2).encode();
    return bytes;
}

void BM_OpenLargeProjectToFirstFrame(benchmark::State &state) {
    for (auto _ : state) {
        Storage offline;
        AppController c(offline);
        c.loadProject(Project::decode(QByteArrayView(largeFile())), false, QStringLiteral("/tmp/large.tamsel.json"));
        AppShell shell(c);
        shell.resize(1600, 900);
        shell.show();
        QApplication::processEvents();
        benchmark::DoNotOptimize(shell.grab());
    }
}

void BM_DragStepOnLargeProject(benchmark::State &state) {
    Storage offline;
    AppController c(offline);
    c.loadProject(Project::decode(QByteArrayView(largeFile())));
    AppShell shell(c);
    shell.resize(1600, 900);
    shell.show();
    QApplication::processEvents();
    // An action of the first lane, which shows: its bar, its links and the
    // links it moves past change on screen at every step.
    c.select(QStringLiteral("A5001"));
    int i = 0;
    const double cpu = processSeconds();
    // The posted paints of every widget that changed, as the user waits for
    // them; grabbing the canvas after would paint it a second time.
    for (auto _ : state) {
        c.setActionStart(QStringLiteral("A5001"), 10 + (i++ % 200));
        QApplication::processEvents();
    }
    reportProcessTime(state, cpu);
}

} // namespace

BENCHMARK(BM_OpenLargeProjectToFirstFrame)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_DragStepOnLargeProject)->UseRealTime()->Unit(benchmark::kMillisecond);
