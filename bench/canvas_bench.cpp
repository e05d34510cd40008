// A drag step as the user waits for it: one pointer move on the canvas of the
// real window, through the controller, the critical chain and every listener,
// until everything that changed has painted; and a zoom step, one wheel notch,
// the same way. The drag step is split into the controller's part, a whole
// canvas frame (the window paints only what changed over the last one) and the
// whole step (the move as delivered, and the paints).

#include "bench_projects.h"
#include "process_time.h"
#include "layout/layout.h"
#include "persistence/storage.h"
#include "render/canvas_paint.h"
#include "state/app_controller.h"
#include "state/canvas_gestures.h"
#include "ui/app_shell.h"
#include "ui/canvas_view.h"
#include "ui/theme.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QWheelEvent>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>

using namespace tamsel;

namespace {

Project projectFor(int actions, ViewMode mode) {
    const Project p = benchProject(actions, 2);
    return p.copyWith({.viewState = p.viewState.copyWith({.mode = mode})});
}

// The middle of an action half way down the project, in a lane near the top
// so that it is on screen in the bar view too.
QPointF grabPoint(const Project &p, QSizeF size) {
    const Action &a = p.actions[5 + 40 * (p.actions.size() / 80)];
    if (p.viewState.mode == ViewMode::bar) return BarLayout(p, size).rectFor(a).center();
    const CircularLayout l(p, size);
    return polar(l.center(), l.radiusFor(a.layer), a.startAngle + a.durationAngle / 2);
}

// The window as the user has it: 1600x900, both panels docked, the project
// loaded and a press held on an action's body (unless only zooming).
class Window {
public:
    Window(int actions, ViewMode mode, bool press = true) : _pressed(press) {
        qputenv("APPDATA", _data.path().toUtf8());
        (void)_storage.init();
        applyTheme(Tokens::light());
        _controller.loadProject(projectFor(actions, mode));
        _shell = std::make_unique<AppShell>(_controller);
        _shell->resize(1600, 900);
        _shell->show();
        QApplication::processEvents();
        _canvas = _shell->canvas();
        _at = grabPoint(_controller.project(), _canvas->size());
        if (press) send(QEvent::MouseButtonPress, _at, Qt::LeftButton);
        QApplication::processEvents();
    }
    ~Window() {
        if (_pressed) send(QEvent::MouseButtonRelease, _at, Qt::NoButton);
    }

    // The next move, back and forth by 12 pixels so that every step changes the project.
    void step() {
        _right = !_right;
        send(QEvent::MouseMove, _at + QPointF(_right ? 12 : 24, 0), Qt::LeftButton);
    }
    // A notch of Ctrl+wheel at the action, in and out by turns.
    void zoomStep() {
        QWheelEvent e(_at, _canvas->mapToGlobal(_at), QPoint(), QPoint(0, zoomNotch(_steps++)), Qt::NoButton,
                      Qt::ControlModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(_canvas, &e);
    }
    CanvasView *canvas() const { return _canvas; }
    // Loaded clean; a drag records its undo step only when released.
    bool edited() const { return _controller.dirty(); }
    double zoom() const { return _controller.project().viewState.zoom; }
    void zoomBy(double factor) {
        _controller.zoomBy(factor);
        QApplication::processEvents();
    }

private:
    void send(QEvent::Type type, QPointF local, Qt::MouseButtons buttons) {
        QMouseEvent e(type, local, _canvas->mapToGlobal(local), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                      buttons, Qt::NoModifier);
        QApplication::sendEvent(_canvas, &e);
    }

    QTemporaryDir _data;
    Storage _storage;
    AppController _controller{_storage};
    std::unique_ptr<AppShell> _shell;
    CanvasView *_canvas = nullptr;
    QPointF _at;
    bool _pressed;
    bool _right = false;
    int _steps = 0;
};

ViewMode modeOf(const benchmark::State &state) { return state.range(1) ? ViewMode::circular : ViewMode::bar; }

// Pointer move to painted window.
void BM_DragStepEndToEnd(benchmark::State &state) {
    Window w(int(state.range(0)), modeOf(state));
    const double cpu = processSeconds();
    // The move as delivered (the controller and every listener) and the paints it posted.
    QElapsedTimer clock;
    qint64 moving = 0, painting = 0;
    for (auto _ : state) {
        clock.start();
        w.step();
        moving += clock.nsecsElapsed();
        clock.start();
        QApplication::processEvents(); // the posted paints of every widget that changed
        painting += clock.nsecsElapsed();
    }
    reportProcessTime(state, cpu);
    const double n = double(std::max<benchmark::IterationCount>(state.iterations(), 1));
    state.counters["move_ms"] = double(moving) * 1e-6 / n;
    state.counters["paints_ms"] = double(painting) * 1e-6 / n;
    if (!w.edited()) state.SkipWithError("the drag edited nothing");
}

// Wheel notch to painted window: the zoom step as the user waits for it.
void BM_ZoomStepEndToEnd(benchmark::State &state) {
    Window w(int(state.range(0)), modeOf(state), false);
    // Each run starts at a zoom of its own: the painting threads keep what
    // they painted, and a run repeating the one before would find it there.
    static int runs = 0;
    w.zoomBy(1 + 0.0137 * ++runs);
    const double before = w.zoom();
    const double cpu = processSeconds();
    for (auto _ : state) {
        w.zoomStep();
        QApplication::processEvents(); // the posted paints of every widget that changed
    }
    reportProcessTime(state, cpu);
    if (w.zoom() == before) state.SkipWithError("the wheel did not zoom");
}

// The controller's share: the gesture's one call, the critical chain and the notification, no listeners.
void BM_DragStepController(benchmark::State &state) {
    QTemporaryDir data;
    qputenv("APPDATA", data.path().toUtf8());
    Storage storage;
    AppController controller(storage);
    controller.loadProject(projectFor(int(state.range(0)), modeOf(state)));
    const QSizeF size(1600 - 2 * 300, 900 - 100); // about the canvas between docked panels
    const QPointF at = grabPoint(controller.project(), size);
    DragSession drag(controller);
    drag.start(size, at);
    bool right = false;
    for (auto _ : state) {
        right = !right;
        drag.update(size, at + QPointF(right ? 12 : 24, 0), {12, 0}, {});
    }
}

// A whole canvas frame after a move, into an image of its own, the rest of
// the step untimed: what the canvas would cost without painting over the
// frame before. (Repainting the canvas widget itself would paint every other
// widget the move left dirty too.)
void BM_DragStepCanvasPaint(benchmark::State &state) {
    Window w(int(state.range(0)), modeOf(state));
    CanvasView *canvas = w.canvas();
    QImage frame(canvas->size(), QImage::Format_RGB32);
    for (auto _ : state) {
        state.PauseTiming();
        w.step();
        state.ResumeTiming();
        paintCanvas(frame, canvas->size(), canvas->paintInput());
        state.PauseTiming();
        QApplication::processEvents();
        state.ResumeTiming();
    }
}

// A still frame: the canvas painted again with nothing changed.
void BM_StillCanvasPaint(benchmark::State &state) {
    Window w(int(state.range(0)), modeOf(state));
    w.step();
    QApplication::processEvents();
    const double cpu = processSeconds();
    for (auto _ : state) w.canvas()->repaint();
    reportProcessTime(state, cpu);
}

void dragArgs(benchmark::internal::Benchmark *b) {
    b->ArgNames({"actions", "circular"});
    for (int mode : {0, 1})
        for (int n : {300, 1000}) b->Args({n, mode});
    // Wall time: the canvas is painted on all cores.
    b->UseRealTime()->Unit(benchmark::kMillisecond);
}

} // namespace

BENCHMARK(BM_DragStepEndToEnd)->Apply(dragArgs);
BENCHMARK(BM_ZoomStepEndToEnd)->Apply(dragArgs);
BENCHMARK(BM_DragStepController)->Apply(dragArgs);
BENCHMARK(BM_DragStepCanvasPaint)->Apply(dragArgs);
BENCHMARK(BM_StillCanvasPaint)->Apply(dragArgs);
