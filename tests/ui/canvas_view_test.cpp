/*
 * Drives a shown CanvasView with synthetic mouse, wheel and key events, then checks the
 * AppController's project, status and undo state and the view's paintInput after each gesture. The
 * Canvas fixture owns temporary storage, the controller built on it and the view built on the
 * controller. load replaces the demo project's actions, zones and view mode, and the layouts
 * together with at() turn chart coordinates into the screen points the events are sent to. Popup
 * menus and dialogs are answered through test::Modals callbacks, built here with pick for menus.
 * Tests that loop over cases reload the project for each case, so no case sees another's edits.
 */
#include "layout/layout.h"
#include "state/app_controller.h"
#include "support/modal.h"
#include "support/temp_storage.h"
#include "ui/canvas_view.h"
#include "render/canvas_paint.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

using namespace tamsel;

namespace {

using Spec = std::tuple<const char *, double, double, int>; // id, start, duration, layer

// 986 wide: the phase axis is 720 units long, half a degree per pixel.
const QSize canvasSize(986, 800);
// Logical x of a phase angle at zoom 1, two units per degree from 210, so 90° is at 390 and 180°
// at 570; at() still applies zoom and pan on top of this.
double xAt(double angle) { return 210 + angle * 2; }

// Collects the item texts in menu order; the widget passed must be a QMenu.
QStringList labels(QWidget *menu) {
    QStringList out;
    for (const QAction *a : qobject_cast<QMenu *>(menu)->actions()) out << a->text();
    return out;
}

// Chooses the menu item with that label, as the keyboard would.
test::Modals::Act pick(const QString &label, QStringList *seen = nullptr) {
    // The closure copies label and the seen pointer, so *seen must outlive the popup. It records
    // every label, checks that the first item is 48 px tall and marks the matching item active
    // (the last one if several share the label). It then presses Return to trigger that item.
    return [=](QWidget *w) {
        auto *menu = qobject_cast<QMenu *>(w);
        ASSERT_NE(menu, nullptr);
        if (seen) *seen = labels(menu);
        EXPECT_EQ(menu->actionGeometry(menu->actions().constFirst()).height(), 48);
        for (QAction *a : menu->actions())
            if (a->text() == label) menu->setActiveAction(a);
        QTest::keyClick(menu, Qt::Key_Return);
    };
}

// Returns the first push button in the dialog whose text matches exactly, or nullptr when none
// does.
QPushButton *buttonNamed(QWidget *dialog, const QString &text) {
    for (auto *b : dialog->findChildren<QPushButton *>())
        if (b->text() == text) return b;
    return nullptr;
}

class Canvas : public ::testing::Test {
protected:
    // The view gets the fixed canvas size the layouts are built with, and it is shown and exposed
    // so that events reach it and grab() paints real pixels.
    Canvas() {
        view.setFixedSize(canvasSize);
        view.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&view));
    }

    // Keeps the demo project's other data and view state and replaces only the actions, the phase
    // zones and the view mode; zones default to an empty list. Example: the Spec {"A2", 200, 4, 0}
    // becomes an action spanning 200°…204° on layer 0.
    void load(std::initializer_list<Spec> actions, QList<PhaseZone> zones = {}, ViewMode mode = ViewMode::bar) {
        ActionList list;
        for (auto [id, start, duration, layer] : actions)
            list.append(Action{.id = QString::fromUtf8(id), .startAngle = start, .durationAngle = duration, .layer = layer});
        const Project demo = Project::demo();
        c.loadProject(demo.copyWith(
            {.actions = list, .viewState = demo.viewState.copyWith({.mode = mode}), .phaseZones = zones}));
    }
    // The id must exist, because the lookup result is dereferenced.
    const Action &action(const char *id) { return *c.project().actionById(QString::fromUtf8(id)); }
    // Built afresh from the current project on each call, so it follows reloads and mode changes.
    BarLayout bar() const { return BarLayout(c.project(), canvasSize); }
    CircularLayout ring() const { return CircularLayout(c.project(), canvasSize); }

    // Where a chart point is on screen.
    QPoint at(QPointF logical) const {
        const ViewState &v = c.project().viewState;
        // Example: zoom 2 and pan (10, 0) put logical (100, 50) at screen (210, 100); toPoint
        // rounds to whole pixels.
        return (logical * v.zoom + QPointF(v.panX, v.panY)).toPoint();
    }
    void move(QPoint to, Qt::KeyboardModifiers mods = {}, Qt::MouseButtons held = Qt::LeftButton) {
        // Sent synchronously with the chosen buttons held, so by default the view treats it as
        // drag motion; callers pass Qt::NoButton to hover instead.
        QMouseEvent e(QEvent::MouseMove, to, view.mapToGlobal(to), Qt::NoButton, held, mods);
        QApplication::sendEvent(&view, &e);
    }
    // Press, move through `path`, release.
    void drag(QPoint from, std::initializer_list<QPoint> path, Qt::KeyboardModifiers mods = {}) {
        // path must not be empty, since the release happens at its last point.
        QTest::mousePress(&view, Qt::LeftButton, mods, from);
        for (QPoint p : path) move(p, mods);
        QTest::mouseRelease(&view, Qt::LeftButton, mods, *(path.end() - 1));
    }
    void wheel(QPoint at, int notches, Qt::KeyboardModifiers mods) {
        // One notch is 120 eighths of a degree on the vertical axis; negative notches turn the
        // wheel towards the user.
        QWheelEvent e(at, view.mapToGlobal(at), {}, {0, 120 * notches}, Qt::NoButton, mods, Qt::NoScrollPhase, false);
        QApplication::sendEvent(&view, &e);
    }

    // Declared before c and view so it is built first and destroyed last. c takes its storage and
    // view takes c, so this member order is required.
    test::TempStorage _data;

public:
    AppController c{_data.storage};
    CanvasView view{c};
};

} // namespace

TEST_F(Canvas, DragsEachEdgeAndTheBodyInBothViews) {
    // Bar: A1 90°…180°; A2 is 4° (8 px) wide, its edge bands a third of it each.
    // Circular: A1 on the outer ring (214 from the centre, 9 px ≈ 2.4°); A2 is a 3° arc.
    const struct {
        ViewMode mode;
        const char *id;
        double grab;  // bar: x of the press; circular: angle of the press
        double moved; // bar: pixels right; circular: degrees on
        double start, duration;
    } cases[] = {
        {ViewMode::bar, "A1", xAt(180) - 3, 40, 90, 110},      // end: 200°
        {ViewMode::bar, "A1", xAt(90) + 3, 40, 110, 70},       // start: 110°, end stays
        {ViewMode::bar, "A1", xAt(135), 40, 110, 90},          // body
        {ViewMode::bar, "A2", xAt(200) + 7, 41, 200, 25},      // the narrow bar's end: 224.5° → 225°
        {ViewMode::bar, "A2", xAt(202), 41, 221, 4},           // its middle moves it
        {ViewMode::circular, "A1", 159, 20, 100, 80},          // end
        {ViewMode::circular, "A1", 101, 20, 120, 40},          // start
        {ViewMode::circular, "A1", 130, 20, 120, 60},          // body
        {ViewMode::circular, "A2", 200.2, 10, 198, 5},         // the short arc's start, held 5° before its end
        {ViewMode::circular, "A2", 201.5, 10, 210, 3},         // its middle moves it
    };
    // Worked bar case: A1's end is at x 570, so a press at 567 lies in the end band, and 40 px are
    // 20°, which moves the end from 180° to 200° and the duration from 90° to 110°. For A2, 41 px
    // are 20.5°, so its end of 224.5° and its start of 220.5° land on the 1° grid at 225° and
    // 221°.
    for (const auto &k : cases) {
        if (k.mode == ViewMode::bar) {
            load({{"A1", 90, 90, 0}, {"A2", 200, 4, 0}});
            const QPoint from = at({k.grab, bar().yForLane(0) + 11});
            drag(from, {from + QPoint(int(k.moved), 0)});
        } else {
            // A3 to A5 fill layers 0 to 2, so A1 and A2 on layer 3 lie on the outermost ring.
            load({{"A1", 100, 60, 3}, {"A2", 200, 3, 3}, {"A3", 0, 10, 0}, {"A4", 0, 10, 1}, {"A5", 0, 10, 2}}, {},
                 ViewMode::circular);
            const CircularLayout l = ring();
            const double r = l.radiusFor(3);
            // Both points lie on the same ring radius, so only the angle changes. For A2's start
            // grab, moving 10° past its 203° end leaves the end where it is and puts the start at
            // 198°.
            drag(at(polar(l.center(), r, k.grab)), {at(polar(l.center(), r, k.grab + k.moved))});
        }
        EXPECT_DOUBLE_EQ(action(k.id).startAngle, k.start) << k.id << " " << k.grab;
        EXPECT_DOUBLE_EQ(action(k.id).durationAngle, k.duration) << k.id << " " << k.grab;
        EXPECT_EQ(view.paintInput().guideAngle, std::nullopt); // gone with the release
    }
}

TEST_F(Canvas, ShowsEachStepOfADragOnceItsEventIsDone) {
    // The frame is painted over the one before once the event is done, only
    // where it changed: after every step the widget shows what a whole paint
    // of that moment shows, guide and all.
    for (const ViewMode mode : {ViewMode::bar, ViewMode::circular}) {
        load({{"A1", 90, 90, 0}, {"A2", 200, 40, 1}, {"A3", 10, 30, 2}}, {}, mode);
        // Flushes the paint that follows load, so each step below is drawn as a partial update
        // over an already painted frame.
        QApplication::processEvents();
        // In either view the press lands just inside A1's end: 3 px before 180° on the bar, or at
        // 178° on ring 0.
        const QPoint from = mode == ViewMode::bar ? at({xAt(180) - 3, bar().yForLane(0) + 11})
                                                  : at(polar(ring().center(), ring().radiusFor(0), 178));
        QTest::mousePress(&view, Qt::LeftButton, {}, from);
        for (const QPoint step : {QPoint(12, 0), QPoint(40, 6), QPoint(-30, 0)}) {
            move(from + step);
            QApplication::processEvents();
            ASSERT_TRUE(view.paintInput().guideAngle.has_value());
            // Reference image: a full paint of the same paintInput into a fresh image of the
            // widget's size.
            QImage whole(view.size(), QImage::Format_RGB32);
            paintCanvas(whole, view.size(), view.paintInput());
            // Both sides are compared in RGB32, so only pixel values decide the result and the
            // grab's own format does not.
            EXPECT_TRUE(view.grab().toImage().convertToFormat(QImage::Format_RGB32) == whole) << int(mode);
        }
        QTest::mouseRelease(&view, Qt::LeftButton, {}, from);
    }
}

TEST_F(Canvas, ShiftDragMovesToTheRingUnderThePointer) {
    load({{"A1", 100, 60, 0}, {"A2", 300, 30, 1}, {"A3", 120, 20, 2}, {"A4", 300, 30, 0}}, {}, ViewMode::circular);
    const CircularLayout l = ring();
    const QPoint from = at(polar(l.center(), l.radiusFor(0), 130));
    drag(from, {at(polar(l.center(), l.radiusFor(1), 130))}); // without Shift it stays on its ring
    EXPECT_EQ(action("A1").layer, 0);
    // The angle stays the same, so only the layer can change. Ring 1 holds A2 only at 300°…330°,
    // which does not meet A1's 100°…160°.
    drag(from, {at(polar(l.center(), l.radiusFor(1), 130))}, Qt::ShiftModifier);
    EXPECT_EQ(action("A1").layer, 1);
    drag(at(polar(l.center(), l.radiusFor(1), 130)), {at(polar(l.center(), l.radiusFor(2), 131))}, Qt::ShiftModifier);
    EXPECT_EQ(action("A1").layer, 1); // A3 is there
    // The refused layer 2 is reported with the one-based label L3.
    EXPECT_EQ(c.status(), "轨道 L3 在该时间段已有动作，无法放入");
}

TEST_F(Canvas, EdgeSnapsToANeighbourWithinSixPixelsAndAltSnapsToNothing) {
    // A1 ends at 90°; A2, in another lane, ends at 92°; 6 pixels are 3° here, the grid is 1°.
    const struct {
        bool neighbour;
        int dx;
        Qt::KeyboardModifiers held;
        double end;
    } cases[] = {
        {true, 6, {}, 92},  {true, 2, {}, 92}, {true, 13, {}, 97}, {false, 5, {}, 93},
        {true, 6, Qt::AltModifier, 93}, {false, 5, Qt::AltModifier, 92.5},
    };
    // The press is 2 px inside A1's end, so the end moves by dx/2 degrees. dx 6 gives 93°, 2 px
    // from A2's end at 92°, so it snaps there. dx 13 gives 96.5°, 9 px away, so the grid rounds it
    // to 97°. With Alt, 93° stays and 92.5° is not rounded, so Alt turns off the grid as well.
    for (const auto &k : cases) {
        if (k.neighbour)
            load({{"A1", 40, 50, 0}, {"A2", 60, 32, 1}});
        else
            load({{"A1", 40, 50, 0}});
        const QPoint from = at({xAt(90) - 2, bar().yForLane(0) + 11});
        QTest::mousePress(&view, Qt::LeftButton, {}, from);
        move(from + QPoint(k.dx, 12), k.held); // down past the drag distance; an edge drag ignores it
        EXPECT_EQ(view.paintInput().guideAngle, k.end) << k.dx << " " << int(k.held);
        QTest::mouseRelease(&view, Qt::LeftButton, k.held, from + QPoint(k.dx, 12));
    }
}

TEST_F(Canvas, RefusedLaneChangeMarksTheLaneAndKeepsTheAction) {
    load({{"A1", 90, 30, 0}, {"A2", 100, 30, 1}, {"A3", 300, 30, 2}});
    const BarLayout l = bar();
    const QPoint from = at(l.rectFor(action("A1")).center());
    QTest::mousePress(&view, Qt::LeftButton, {}, from);
    // Only y changes, to the next lane, where A2 already covers 100°…130° and meets A1's 90°…120°.
    move(at({from.x() + 2.0, l.yForLane(1) + 11}));
    EXPECT_EQ(action("A1").layer, 0);
    EXPECT_EQ(c.status(), "轨道 L2 在该时间段已有动作，无法放入");
    EXPECT_EQ(view.paintInput().dropLane, 1);
    EXPECT_FALSE(view.paintInput().dropAllowed);
    move(at({from.x() + 2.0, l.yForLane(2) + 11})); // lane 2 is free
    // The lane change is applied during the drag, before the release.
    EXPECT_EQ(action("A1").layer, 2);
    EXPECT_TRUE(view.paintInput().dropAllowed);
    QTest::mouseRelease(&view, Qt::LeftButton, {}, at({from.x() + 2.0, l.yForLane(2) + 11}));
    // The release clears the drop-lane marker.
    EXPECT_EQ(view.paintInput().dropLane, std::nullopt);
}

TEST_F(Canvas, ZoneBoundaryDragsPastTheCycleEndUpTo400) {
    load({{"A1", 10, 20, 0}}, defaultPhaseZones());
    // At y 110 the press hits the end of default zone index 3, 2 px before its boundary at 360°.
    const QPoint from = at({xAt(360) - 2, 110});
    QTest::mousePress(&view, Qt::LeftButton, {}, from);
    move(at({xAt(386.5), 110})); // onto the 1° grid
    EXPECT_DOUBLE_EQ(c.project().phaseZones[3].endAngle, 387);
    EXPECT_EQ(view.paintInput().guideAngle, 387);
    move(at({xAt(420), 110})); // beyond the widget: the drag holds the pointer
    // xAt(420) is 1050, which is past both the 986-pixel width and the 400° limit, so the boundary
    // is clamped at 400°.
    EXPECT_DOUBLE_EQ(c.project().phaseZones[3].endAngle, 400);
    QTest::mouseRelease(&view, Qt::LeftButton, {}, at({xAt(420), 110}));
    c.undo(); // the whole drag at once
    EXPECT_DOUBLE_EQ(c.project().phaseZones[3].endAngle, 360);
    // The drag was the only step since the load.
    EXPECT_FALSE(c.canUndo());
}

TEST_F(Canvas, ADragIsOneUndoStepAndEscapePutsItBack) {
    // Slow drags of 215 movements, more than the undo history holds.
    const struct {
        const char *what;
        QPointF from, to; // logical
    } cases[] = {
        {"body", {xAt(105), 221}, {xAt(105) + 215, 221}},
        {"end edge", {xAt(120) - 3, 221}, {xAt(120) + 100, 221}},
        {"lane", {xAt(105), 221}, {xAt(105), 221 + 52}},
        {"zone boundary", {xAt(90) + 2, 110}, {xAt(90) + 80, 110}},
    };
    QTemporaryDir dir;
    QLineEdit elsewhere; // where the keyboard focus is
    elsewhere.show();
    for (const auto &k : cases) {
        for (const bool escape : {false, true}) {
            load({{"A1", 90, 30, 0}, {"A2", 200, 30, 1}}, defaultPhaseZones());
            // A set followed by an undo leaves one redo step, and saveAs then marks the project
            // clean, so a cancelled drag has to preserve both.
            c.setActionStart("A2", 210);
            c.undo();
            c.saveAs(dir.filePath("p.tamsel.json"));
            const QPoint from = at(k.from), to = at(k.to);
            QTest::mousePress(&view, Qt::LeftButton, {}, from);
            const Project atPress = c.project(); // with what the press selected
            // The moves step linearly from the press to the target; the last one, i = 215, lands
            // exactly on to.
            for (int i = 1; i <= 215; ++i) move(from + (to - from) * i / 215);
            EXPECT_FALSE(c.project() == atPress) << k.what;
            if (escape) {
                // The Escape key goes to another widget that holds the keyboard focus, and it
                // still ends the drag.
                QTest::keyClick(&elsewhere, Qt::Key_Escape);
                move(from); // still held: it drags nothing any more
            }
            QTest::mouseRelease(&view, Qt::LeftButton, {}, escape ? from : to);
            EXPECT_EQ(view.paintInput().guideAngle, std::nullopt);
            if (escape) {
                EXPECT_TRUE(c.project() == atPress) << k.what;
                EXPECT_FALSE(c.dirty()) << k.what;
                EXPECT_EQ(c.status(), "已保存 p.tamsel.json") << k.what;
                EXPECT_FALSE(c.canUndo()) << k.what;
                // The redo step from the set-and-undo survives a cancelled drag, whereas a
                // finished drag clears it, as the checks below show.
                EXPECT_TRUE(c.canRedo()) << k.what;
                continue;
            }
            EXPECT_TRUE(c.canUndo()) << k.what;
            EXPECT_FALSE(c.canRedo()) << k.what;
            // A single undo takes back all 215 movements.
            c.undo();
            EXPECT_TRUE(c.project() == atPress) << k.what;
            EXPECT_FALSE(c.canUndo()) << k.what;
        }
    }
}

TEST_F(Canvas, DragOnEmptyCanvasPansAndWheelZoomsWithinLimits) {
    load({{"A1", 90, 30, 0}});
    // Moves adding up to (30, -30) pan the view by the same amount at zoom 1.
    drag({600, 600}, {{615, 590}, {630, 570}});
    EXPECT_EQ(c.project().viewState.panX, 30);
    EXPECT_EQ(c.project().viewState.panY, -30);
    c.resetView();

    wheel({100, 50}, -1, Qt::ControlModifier); // towards the user: out
    // Ctrl+wheel zooms about the pointer: zoom goes from 1 to 0.92 and panX = 100 − 100 × 0.92 =
    // 8, which keeps x 100 under the pointer.
    EXPECT_DOUBLE_EQ(c.project().viewState.zoom, 0.92);
    EXPECT_DOUBLE_EQ(c.project().viewState.panX, 100 - 100 * 0.92);
    wheel({100, 50}, -1, {}); // no Ctrl: the chart follows the wheel
    // A plain notch scrolls instead: panY goes from 4 after the zoom to 4 − 60 = −56.
    EXPECT_DOUBLE_EQ(c.project().viewState.panY, 50 - 50 * 0.92 - 60);

    QSignalSpy spy(&c, &AppController::changed);
    // Clamped to the maximum of 4. The wheel after it changes nothing, and neither it nor the
    // wheel at the minimum of 0.25 emits changed, so the spy counts only the two zoomAt calls.
    c.zoomAt({0, 0}, 100);
    wheel({300, 300}, 1, Qt::ControlModifier);
    EXPECT_DOUBLE_EQ(c.project().viewState.zoom, 4);
    c.zoomAt({0, 0}, 0.001);
    const ViewState before = c.project().viewState;
    wheel({300, 300}, -1, Qt::ControlModifier);
    EXPECT_DOUBLE_EQ(c.project().viewState.zoom, 0.25);
    // At the minimum, a further zoom out also leaves the pan unchanged.
    EXPECT_EQ(c.project().viewState.panX, before.panX);
    EXPECT_EQ(spy.count(), 2); // only the two direct zooms notified
}

TEST_F(Canvas, TapsAndDoubleTaps) {
    load({{"A1", 90, 30, 0}, {"A2", 200, 30, 0}}, {{.name = "a", .startAngle = 0, .endAngle = 60}});
    const BarLayout l = bar();
    const QPoint a1 = at(l.rectFor(action("A1")).center()), a2 = at(l.rectFor(action("A2")).center());
    QTest::mouseClick(&view, Qt::LeftButton, {}, a1);
    // Ctrl adds to the selection, Shift on a selected action removes it, and a Ctrl click on empty
    // canvas still clears everything.
    QTest::mouseClick(&view, Qt::LeftButton, Qt::ControlModifier, a2);
    EXPECT_EQ(c.project().viewState.selectedIds, QStringList({"A1", "A2"}));
    QTest::mouseClick(&view, Qt::LeftButton, Qt::ShiftModifier, a1);
    EXPECT_EQ(c.project().viewState.selectedIds, QStringList({"A2"}));
    QTest::mouseClick(&view, Qt::LeftButton, Qt::ControlModifier, {600, 600});
    EXPECT_TRUE(c.project().viewState.selectedIds.isEmpty());

    // Double taps on the ruler and in a gap of the zone band add an action there.
    QTest::mouseDClick(&view, Qt::LeftButton, {}, at({xAt(250), 170}));
    QTest::mouseDClick(&view, Qt::LeftButton, {}, at({xAt(100), 100}));
    // New actions are appended in tap order, and only the last one is left selected.
    ASSERT_EQ(c.project().actions.size(), 4);
    EXPECT_DOUBLE_EQ(c.project().actions[2].startAngle, 250);
    EXPECT_DOUBLE_EQ(c.project().actions[3].startAngle, 100);
    EXPECT_EQ(c.project().viewState.selectedIds, QStringList({c.project().actions[3].id}));

    // On the zone it asks for the new name; Enter alone does not confirm.
    test::Modals popups({[](QWidget *d) {
        EXPECT_EQ(d->windowTitle(), "重命名相位分区");
        auto *field = d->findChild<QLineEdit *>();
        EXPECT_EQ(field->text(), "a");
        EXPECT_EQ(d->focusWidget(), field);
        // The spaces around the name are trimmed before it is stored.
        field->setText("  上料  ");
        QTest::keyClick(field, Qt::Key_Return);
        EXPECT_TRUE(d->isVisible());
        buttonNamed(d, "确定")->click();
    }});
    // x 30 lies inside zone a (0°…60°), so this double tap opens the rename dialog instead of
    // adding an action.
    QTest::mouseDClick(&view, Qt::LeftButton, {}, at({xAt(30), 100}));
    EXPECT_EQ(c.project().phaseZones[0].name, "上料");
    EXPECT_EQ(c.status(), "分区已重命名为「上料」");
}

// The layer commands say where the action goes on screen: row 0 is the top row
// of the bars but the innermost ring of the dial.
TEST_F(Canvas, LayerCommandsOfTheMenuGoWhereTheySay) {
    const struct {
        ViewMode mode;
        const char *item;
        int layer; // from layer 1
    } cases[] = {
        {ViewMode::bar, "上移一行", 0},
        {ViewMode::bar, "下移一行", 2},
        {ViewMode::circular, "外移一圈", 2},
        {ViewMode::circular, "内移一圈", 0},
    };
    for (const auto &k : cases) {
        // A2 and A3, at 200°…230° on layers 0 and 2, do not meet A1's 90°…150°, so both moves are
        // allowed.
        load({{"A1", 90, 60, 1}, {"A2", 200, 30, 0}, {"A3", 200, 30, 2}}, {}, k.mode);
        const QPointF on = k.mode == ViewMode::bar
                               ? bar().rectFor(action("A1")).center()
                               : polar(ring().center(), ring().radiusFor(1), 120);
        test::Modals popups({pick(QString::fromUtf8(k.item))});
        // The right click opens A1's menu, and the pick callback chooses the item while the menu
        // is shown.
        QTest::mouseClick(&view, Qt::RightButton, {}, at(on));
        EXPECT_EQ(action("A1").layer, k.layer) << k.item;
    }
}

TEST_F(Canvas, RightClickOpensTheMenuOfWhatIsUnderThePointer) {
    load({{"A1", 90, 30, 0}, {"A2", 200, 30, 0}}, {{.name = "a", .startAngle = 300, .endAngle = 400}});
    c.select("A1");
    c.select("A2", true);
    {
        test::Modals none;
        // A right click on empty canvas keeps the two-action selection.
        QTest::mouseClick(&view, Qt::RightButton, {}, {600, 600});
        QTest::qWait(30);
        EXPECT_EQ(c.project().viewState.selectedIds, QStringList({"A1", "A2"}));
    }
    QStringList items;
    {
        test::Modals popups({pick("删除动作", &items)});
        QTest::mouseClick(&view, Qt::RightButton, {}, at(bar().rectFor(action("A2")).center()));
    }
    EXPECT_EQ(items, QStringList({"添加依赖…", "互锁…", "上移一行", "下移一行", "复制动作", "删除动作"}));
    EXPECT_EQ(c.project().actionById(QStringLiteral("A2")), nullptr);
    EXPECT_TRUE(c.project().viewState.selectedIds.isEmpty()); // A2 alone was selected, and went with it
    EXPECT_EQ(c.status(), "删除 A2");

    // The zone menu: insert after a zone of 300°…400°, then delete the original.
    {
        test::Modals popups({pick("在其后插入分区", &items)});
        // x 330 lies inside zone a (300°…400°); the zone inserted after it spans 350°…380°.
        QTest::mouseClick(&view, Qt::RightButton, {}, at({xAt(330), 100}));
    }
    EXPECT_EQ(items, QStringList({"重命名分区", "在其后插入分区", "删除此分区", "编辑全部…"}));
    ASSERT_EQ(c.project().phaseZones.size(), 2);
    EXPECT_EQ(c.project().phaseZones[1].name, "分区 2");
    EXPECT_DOUBLE_EQ(c.project().phaseZones[1].startAngle, 350);
    EXPECT_DOUBLE_EQ(c.project().phaseZones[1].endAngle, 380);
    EXPECT_EQ(c.status(), "已插入分区");
    {
        test::Modals popups({pick("删除此分区")});
        // At 310° only zone a is under the pointer, so a is the zone deleted.
        QTest::mouseClick(&view, Qt::RightButton, {}, at({xAt(310), 100}));
    }
    ASSERT_EQ(c.project().phaseZones.size(), 1);
    EXPECT_EQ(c.project().phaseZones[0].name, "分区 2");
    EXPECT_EQ(c.status(), "已删除分区");

    // A blank new name changes nothing.
    {
        test::Modals popups({pick("重命名分区"), [](QWidget *d) {
                           d->findChild<QLineEdit *>()->setText("   ");
                           buttonNamed(d, "确定")->click();
                       }});
        QTest::mouseClick(&view, Qt::RightButton, {}, at({xAt(355), 100}));
    }
    EXPECT_EQ(c.project().phaseZones[0].name, "分区 2");
    // The status still shows the previous message, because the blank rename stored nothing.
    EXPECT_EQ(c.status(), "已删除分区");
}

TEST_F(Canvas, ZoneMenusActOnTheZoneDrawnOnTop) {
    // 分区 5, inserted after 分区 4 (270°…360°), lies inside it at 315°…345°.
    load({{"A1", 90, 30, 0}}, defaultPhaseZones());
    {
        test::Modals popups({pick("在其后插入分区")});
        QTest::mouseClick(&view, Qt::RightButton, {}, at({xAt(300), 100}));
    }
    ASSERT_EQ(c.project().phaseZones.size(), 5);
    // At 330° both 分区 4 and 分区 5 lie under the pointer, and both the double tap and the menu below
    // act on 分区 5.
    const QPoint onTop = at({xAt(330), 100});
    {
        test::Modals popups({[](QWidget *d) {
            EXPECT_EQ(d->findChild<QLineEdit *>()->text(), "分区 5");
            buttonNamed(d, "取消")->click();
        }});
        QTest::mouseDClick(&view, Qt::LeftButton, {}, onTop);
    }
    {
        test::Modals popups({pick("删除此分区")});
        QTest::mouseClick(&view, Qt::RightButton, {}, onTop);
    }
    ASSERT_EQ(c.project().phaseZones.size(), 4);
    // With 分区 5 gone, index 3 is 分区 4 again.
    EXPECT_EQ(c.project().phaseZones[3].name, "分区 4");
}

TEST_F(Canvas, CursorShowsTheGrabBandsInBothViews) {
    load({{"A1", 90, 90, 0}});
    const double y = bar().yForLane(0) + 11;
    const struct {
        QPointF p;
        Qt::CursorShape want;
    } bars[] = {{{xAt(180) + 3, y}, Qt::SizeHorCursor}, {{xAt(90) + 7, y}, Qt::SizeHorCursor}, {{xAt(135), y}, Qt::ArrowCursor}};
    for (const auto &k : bars) {
        // Moves with no button held hover and start no drag.
        move(at(k.p), {}, Qt::NoButton);
        EXPECT_EQ(view.cursor().shape(), k.want) << k.p.x();
    }
    c.setViewMode(ViewMode::circular);
    const CircularLayout l = ring();
    move(at(polar(l.center(), l.radiusFor(0), 90.5)), {}, Qt::NoButton);
    // On the dial the resize cursor is vertical: at 90.5°, half a degree inside A1's start, it
    // shows SizeVerCursor.
    EXPECT_EQ(view.cursor().shape(), Qt::SizeVerCursor);
    move(at(polar(l.center(), l.radiusFor(0), 135)), {}, Qt::NoButton);
    EXPECT_EQ(view.cursor().shape(), Qt::ArrowCursor);
}

TEST_F(Canvas, APanKeepsTheSelectionAndAClickOnNothingClearsIt) {
    load({{"A1", 90, 30, 0}, {"A2", 200, 30, 1}});
    c.select("A1");
    c.select("A2", true);
    // A drag that starts on nothing pans by 40 and leaves the selection as it was.
    drag({600, 600}, {{615, 600}, {640, 600}});
    EXPECT_EQ(c.project().viewState.panX, 40);
    EXPECT_EQ(c.project().viewState.selectedIds, QStringList({"A1", "A2"}));
    // A plain click at the same empty spot clears the selection.
    QTest::mouseClick(&view, Qt::LeftButton, {}, {600, 600});
    EXPECT_TRUE(c.project().viewState.selectedIds.isEmpty());
}
