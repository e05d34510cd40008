/*
 * Tests for AppController covering undo steps, change notifications, gestures, limits on angles
 * and lanes, dependencies, stations, saving, view control and autosave. Each test builds a
 * controller over temporary storage, starting from the demo project. It drives the controller only
 * through its public calls. It then reads the results back through project(), status(), dirty()
 * and the undo/redo queries. The load() helper swaps in a chosen action list while keeping the
 * demo's stations, cycle and zones, so angle and lane rules can be checked on small hand-made
 * layouts.
 */
#include "model/models.h"
#include "persistence/storage.h"
#include "state/app_controller.h"
#include "support/temp_storage.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtNumeric>

#include <limits>

#include <gtest/gtest.h>

#include <functional>

using namespace tamsel;

namespace {

// Fixture giving each test a fresh controller over temporary storage, plus helpers that build a
// project, look up an action and set a zone boundary.
class Controller : public ::testing::Test {
protected:
    // A project whose actions are given as (id, start, duration, layer).
    void load(std::initializer_list<std::tuple<const char *, double, double, int>> actions) {
        // Only the action list is replaced; Project::demo() supplies everything else, so the
        // stations, cycle and phase zones the tests rely on stay the demo's.
        ActionList list;
        for (auto [id, start, duration, layer] : actions)
            list.append(Action{.id = QString::fromUtf8(id), .startAngle = start, .durationAngle = duration,
                               .layer = layer});
        // The single-argument loadProject is the same call used later for edited copies of the
        // current project.
        c.loadProject(Project::demo().copyWith({.actions = list}));
    }
    // Dereferences the lookup directly, so callers pass only ids the current project holds.
    const Action &action(const char *id) { return *c.project().actionById(QString::fromUtf8(id)); }
    // The zones with the first one ending at `angle`.
    QList<PhaseZone> zonesEnding(double angle) {
        // Works on a copy of the current zones, so the result can be handed to setPhaseZones as a
        // new value rather than changing the project in place.
        QList<PhaseZone> zones = c.project().phaseZones;
        zones[0] = zones[0].copyWith({.endAngle = angle});
        return zones;
    }

    // Members are built in declaration order, so the temporary storage exists before the
    // controller below receives a reference to it.
    test::TempStorage _data;
    Storage &_storage = _data.storage;

public:
    // Declared after _data and _storage, so c is built with a Storage that already exists.
    AppController c{_storage};
};

} // namespace

// start() is called before the critical-path checks; in the demo, A2 depends on A1, giving the
// single critical edge A1->A2.
TEST_F(Controller, StartsWithTheDemoUnsaved) {
    EXPECT_TRUE(c.dirty());
    EXPECT_EQ(c.path(), std::nullopt);
    EXPECT_EQ(c.status(), "就绪");
    EXPECT_EQ(c.project().name, "未命名节拍");
    c.start();
    EXPECT_EQ(c.criticalIds(), QSet<QString>({"A1", "A2"}));
    EXPECT_EQ(c.criticalEdges(), QSet<QString>({"A1->A2"}));
}

// Counts signals across the test: two edits, two undos, one redo and one add make the six checked
// below, so undo and redo each notify once.
TEST_F(Controller, EveryUndoableEditIsOneStepAndOneNotification) {
    QSignalSpy spy(&c, &AppController::changed);
    c.setActionStart("A2", 100);
    EXPECT_EQ(spy.count(), 1);
    EXPECT_TRUE(c.canUndo());
    c.setActionStart("A2", 100); // the same value still records a step
    c.undo();
    c.undo();
    // 80 is the demo's start for A2; both recorded steps had to be undone to reach it.
    EXPECT_EQ(action("A2").startAngle, 80);
    EXPECT_EQ(c.status(), "撤销");
    EXPECT_FALSE(c.canUndo());
    c.redo();
    EXPECT_EQ(action("A2").startAngle, 100);
    EXPECT_EQ(c.status(), "重做");
    EXPECT_TRUE(c.canRedo());
    c.addAction(10); // a new edit empties redo
    EXPECT_FALSE(c.canRedo());
    EXPECT_EQ(spy.count(), 6);

    // Nothing happens (and nobody hears of it) for unknown ids.
    c.setActionStart("nope", 5);
    // A1 sits on layer 0 in the demo, so asking for layer -1 gives no change and no signal.
    c.changeLayer("A1", -1);
    EXPECT_EQ(spy.count(), 6);
}

// Alternating values make every call a real change: i = 0 sets 20, i = 1 sets 10, and so on, for
// 201 steps in all.
TEST_F(Controller, UndoHistoryKeepsTwoHundredSteps) {
    for (int i = 0; i < 201; ++i) c.setActionStart("A1", i % 2 ? 10 : 20);
    int undos = 0;
    while (c.canUndo()) {
        c.undo();
        ++undos;
    }
    // The history is capped at 200 steps, so the oldest step (0 to 20) falls off and undo stops at
    // its result.
    EXPECT_EQ(undos, 200);
    EXPECT_EQ(action("A1").startAngle, 20); // the first step's result; the demo's 0 was dropped
}

// A2's earlier edit sits outside the gesture, so it must survive the gesture's undo as a separate
// step.
TEST_F(Controller, AGestureIsOneUndoStepHoweverManyEditsItMakes) {
    c.setActionStart("A2", 100);
    QSignalSpy spy(&c, &AppController::changed);
    c.beginGesture();
    // The values run from 1 to 215 (i % 300 never wraps here), so every call is a change and emits
    // its own signal.
    for (int i = 1; i <= 215; ++i) c.setActionStart("A1", i % 300);
    c.changeLayer("A1", 1);
    EXPECT_EQ(spy.count(), 216); // each edit still shows as it happens
    c.endGesture();
    // endGesture adds one more notification on top of the 216 made during the gesture.
    EXPECT_EQ(spy.count(), 217);
    c.undo();
    EXPECT_EQ(action("A1").startAngle, 0);
    EXPECT_EQ(action("A1").layer, 0);
    EXPECT_EQ(action("A2").startAngle, 100);
    c.undo();
    EXPECT_EQ(action("A2").startAngle, 80);
    EXPECT_FALSE(c.canUndo());

    // Ended where it started, or with nothing undoable done: no step.
    QTemporaryDir dir;
    // Saving here fixes the clean state at A2 = 80. The redo and second save below move it to A2 =
    // 100, with A1 still at 0.
    c.saveAs(dir.filePath("p.tamsel.json"));
    c.redo();
    c.saveAs(dir.filePath("p.tamsel.json"));
    c.beginGesture();
    // Moving A1 away and back leaves the project equal to its state at beginGesture, so endGesture
    // records nothing and the redo queue survives.
    c.setActionStart("A1", 40);
    EXPECT_TRUE(c.dirty());
    c.setActionStart("A1", 0);
    c.endGesture();
    EXPECT_FALSE(c.dirty()); // the project is the saved one again
    EXPECT_TRUE(c.canRedo());
    c.beginGesture();
    // Panning changes only the view, so a gesture holding only a pan also records no step.
    c.panBy(5, 5);
    c.endGesture();
    EXPECT_TRUE(c.canRedo()); // looking around is no step

    // A zone boundary dragged is one step too.
    const double end = c.project().phaseZones[0].endAngle;
    c.beginGesture();
    // The label passed here is used as the status text, as a later test shows.
    c.setPhaseZones(zonesEnding(100), "调整相位分区");
    c.setPhaseZones(zonesEnding(120), "调整相位分区");
    c.endGesture();
    EXPECT_EQ(c.project().phaseZones[0].endAngle, 120);
    c.undo();
    EXPECT_EQ(c.project().phaseZones[0].endAngle, end);
    EXPECT_EQ(action("A2").startAngle, 100);
}

// The save below makes the state after the undo the clean one. Cancelling must return to it,
// including the saved status text.
TEST_F(Controller, CancellingAGesturePutsBackItsStart) {
    QTemporaryDir dir;
    c.setActionStart("A2", 100);
    c.undo();
    c.saveAs(dir.filePath("p.tamsel.json"));
    // The project is copied before the gesture, so the comparison after cancelGesture sees the
    // pre-gesture state.
    const Project atStart = c.project();
    c.beginGesture();
    c.setActionDuration("A1", 200);
    c.moveActionLane("A1", 5);
    c.setPhaseZones(zonesEnding(120), "调整相位分区");
    c.panBy(30, 0);
    // The spy starts after the gesture's edits, so it counts only the cancel, the redo and the
    // no-op endGesture.
    QSignalSpy spy(&c, &AppController::changed);
    // Undoes the duration change, lane move, zone change and pan together with one notification,
    // and records no undo step.
    c.cancelGesture();
    EXPECT_EQ(spy.count(), 1);
    EXPECT_TRUE(c.project() == atStart);
    EXPECT_FALSE(c.dirty());
    EXPECT_EQ(c.status(), "已保存 p.tamsel.json");
    EXPECT_FALSE(c.canUndo());
    c.redo(); // the redo history is kept
    EXPECT_EQ(action("A2").startAngle, 100);
    c.endGesture(); // none is open: nothing happens
    EXPECT_EQ(spy.count(), 2);
}

// An undo inside an open gesture changes nothing. The gesture's step exists only once endGesture
// has closed it.
TEST_F(Controller, HistoryWaitsForAGestureAndANewDocumentEndsIt) {
    c.setActionStart("A2", 100);
    c.beginGesture();
    c.setActionStart("A1", 40);
    c.undo(); // mid-drag: the drag's own step is not there yet
    EXPECT_EQ(action("A1").startAngle, 40);
    EXPECT_EQ(action("A2").startAngle, 100);
    c.endGesture();
    c.undo();
    EXPECT_EQ(action("A1").startAngle, 0);
    c.undo();
    EXPECT_EQ(action("A2").startAngle, 80);

    c.beginGesture();
    c.setActionStart("A1", 40);
    // Loading a document while a gesture is open ends that gesture, so the endGesture that follows
    // finds nothing open and records no step.
    c.loadProject(Project::demo(), false, std::nullopt);
    c.endGesture(); // the drag ended with the document it was made in
    EXPECT_FALSE(c.canUndo());
    EXPECT_FALSE(c.dirty());
}

// The new id follows the highest existing number (A3 gives A4), not the count of actions. With two
// actions present, the name number is 3, and the row and palette index are 2.
TEST_F(Controller, AddAndDuplicateNameNewActions) {
    load({{"A1", 0, 10, 0}, {"A3", 20, 10, 2}});
    // 400 is past the cycle, so the start is limited to 359. The new action goes one layer past
    // the outermost (2 gives 3).
    c.addAction(400);
    const Action &a = action("A4");
    EXPECT_EQ(a.name, "动作 3");
    EXPECT_EQ(a.startAngle, 359);
    EXPECT_EQ(a.durationAngle, 45);
    EXPECT_EQ(a.layer, 3);
    EXPECT_EQ(a.row, 2);
    EXPECT_EQ(a.color, actionPalette[2]);
    EXPECT_EQ(a.stationId, "ST1");
    EXPECT_EQ(c.project().viewState.selectedIds, QStringList{"A4"});
    // Status lanes are numbered from 1, so layer 3 is shown as L4.
    EXPECT_EQ(c.status(), "新增 A4（最外层 L4）");

    c.select(QStringLiteral("A3"));
    // The copy of A3 (start 20, length 10) starts 10° later at 30 and takes a fresh outermost
    // layer, 4.
    c.duplicateSelected();
    const Action &copy = action("A5");
    EXPECT_EQ(copy.startAngle, 30);
    EXPECT_EQ(copy.layer, 4);
    EXPECT_EQ(copy.row, 3);
    EXPECT_EQ(c.status(), "复制 A5");

    // A file's layer at the integer limit: new actions still land in an editor lane.
    load({{"A1", 0, 10, std::numeric_limits<int>::max()}});
    c.addAction(0);
    EXPECT_EQ(action("A2").layer, kMaxLayer);
    // The duplicate starts 10° after A2, so their times overlap and it cannot share kMaxLayer; it
    // takes the lane below.
    c.duplicateSelected();
    EXPECT_EQ(action("A3").layer, kMaxLayer - 1) << "the copy meets A2 on the last lane";
}

// A1 to A2 is a link inside the selection, so it is remapped onto the copies. A3 to A2 comes from
// outside the selection and is not copied.
TEST_F(Controller, DuplicatingSeveralKeepsTheLinksAmongThemAndOneStep) {
    load({{"A1", 0, 30, 0}, {"A2", 40, 30, 1}, {"A3", 100, 30, 1}});
    c.addDependency("A1", "A2", DepType::fs, 0);
    c.addDependency("A3", "A2", DepType::ss, 5);
    c.select("A1");
    c.select("A2", true);
    const ActionList before = c.project().actions;
    QSignalSpy spy(&c, &AppController::changed);
    // The whole duplication is one undo step with one notification, however many actions are
    // copied.
    c.duplicateSelected();
    EXPECT_EQ(spy.count(), 1);
    EXPECT_EQ(c.project().viewState.selectedIds, (QStringList{"A4", "A5"}));
    EXPECT_EQ(c.status(), "已创建 2 个副本");
    EXPECT_EQ(action("A4").startAngle, 10);
    EXPECT_EQ(action("A5").name, action("A2").name + " 副本");
    // The copies take new lanes past the outermost existing layer, 1, in selection order: A4 gets
    // 2 and A5 gets 3.
    EXPECT_EQ(action("A4").layer, 2);
    EXPECT_EQ(action("A5").layer, 3);
    ASSERT_EQ(action("A5").deps.size(), 1) << "the link from A3 stays with A2 only";
    EXPECT_EQ(action("A5").deps[0].fromId, "A4");
    c.undo();
    // Comparing whole action lists shows the undo also removed both copies and their links.
    EXPECT_EQ(c.project().actions, before);
}

TEST_F(Controller, SelectAllAndRemovingSeveral) {
    load({{"A1", 0, 30, 0}, {"A2", 40, 30, 1}, {"A3", 100, 30, 2}});
    c.addDependency("A1", "A3", DepType::fs, 0);
    c.selectAll();
    EXPECT_EQ(c.project().viewState.selectedIds, (QStringList{"A1", "A2", "A3"}));
    // Removing every action is refused with a status message, and the project keeps all three
    // actions.
    EXPECT_FALSE(c.removeActions(c.project().viewState.selectedIds, "x"));
    EXPECT_EQ(c.status(), "至少保留一个动作 / 泳道，无法删除");
    EXPECT_EQ(c.project().actions.size(), 3);
    // An id that matches nothing also returns false, this time without the keep-one message.
    EXPECT_FALSE(c.removeActions({"A9"}, "x")) << "nothing to remove";

    c.select("A1");
    c.select("A2", true);
    // The given label becomes the status. A3's dependency on the removed A1 goes with it, and the
    // selection is cleared.
    EXPECT_TRUE(c.removeActions(c.project().viewState.selectedIds, "已剪切 2 个动作"));
    EXPECT_EQ(c.project().actions.size(), 1);
    EXPECT_TRUE(action("A3").deps.isEmpty());
    EXPECT_TRUE(c.project().viewState.selectedIds.isEmpty());
    EXPECT_EQ(c.status(), "已剪切 2 个动作");
}

// A group move is limited so that no member leaves 0..360°. The status reports the delta actually
// applied, not the one asked for.
TEST_F(Controller, SelectedActionsMoveTogetherWithinTheCycle) {
    load({{"A1", 20, 30, 0}, {"A2", 300, 40, 1}, {"A3", 100, 30, 2}});
    c.select("A1");
    c.select("A2", true);
    const struct {
        double delta;
        double a1, a2;
        const char *status;
    } steps[] = {
        {5, 25, 305, "移动 2 个动作 +5°"},
        {50, 40, 320, "移动 2 个动作 +15°"}, // A2 reaches 360°
        {10, 40, 320, "移动 2 个动作 +15°"}, // no room: nothing happens
        {-100, 0, 280, "移动 2 个动作 -40°"}, // A1 reaches 0°
        {2.5, 2.5, 282.5, "移动 2 个动作 +2.5°"},
    };
    for (const auto &k : steps) {
        c.moveSelected(k.delta);
        EXPECT_DOUBLE_EQ(action("A1").startAngle, k.a1) << k.delta;
        EXPECT_DOUBLE_EQ(action("A2").startAngle, k.a2) << k.delta;
        EXPECT_EQ(c.status(), k.status) << k.delta;
    }
    EXPECT_EQ(action("A3").startAngle, 100);
    c.select("A3");
    c.moveSelected(-1);
    // A single selected action gets a different status wording, reporting its new start.
    EXPECT_EQ(c.status(), "移动 A3 → 99°");
}

// Steps count occupied lanes (the distinct layers in use) rather than layer numbers, so one step
// down from layer 1 lands on layer 5.
TEST_F(Controller, SelectedActionsStepAcrossLanesLikeADrag) {
    // Lanes 0, 1 and 5; A2 and A4 overlap in time.
    load({{"A1", 0, 30, 0}, {"A2", 100, 30, 1}, {"A3", 200, 30, 1}, {"A4", 110, 30, 5}});
    const struct {
        QStringList selection;
        int steps;
        QList<int> layers; // A1…A4 afterwards
        const char *status;
    } cases[] = {
        {{"A1"}, -1, {0, 1, 1, 5}, "x"},                                       // already on top
        {{"A3"}, 1, {0, 1, 5, 5}, "移至轨道 L6"},                               // the next lane is layer 5
        {{"A2"}, 1, {0, 1, 5, 5}, "轨道 L6 在该时间段已有动作，无法放入"},      // A4 is there
        {{"A2", "A4"}, 1, {0, 5, 5, 6}, "2 个动作移至相邻轨道"},                // A4 leaves room for A2
        {{"A4"}, 3, {0, 5, 5, 7}, "移至轨道 L8"},                               // past the last: a new lane
        {{"A2", "A3"}, -1, {0, 0, 0, 7}, "2 个动作移至相邻轨道"},                // a lane's actions go on together
        {{"A4"}, -3, {0, 0, 0, 7}, "轨道 L1 在该时间段已有动作，无法放入"},      // before the first: the first
    };
    for (const auto &k : cases) {
        // The status is reset to "x" before each case, so a case that changes nothing shows "x"
        // instead of the previous case's text.
        c.setStatus("x");
        c.select(std::nullopt);
        for (const QString &id : k.selection) c.select(id, true);
        c.moveSelectedLanes(k.steps);
        const QList<int> layers{action("A1").layer, action("A2").layer, action("A3").layer, action("A4").layer};
        EXPECT_EQ(c.status(), k.status) << k.selection.join(',').toStdString() << ' ' << k.steps;
        EXPECT_EQ(layers, k.layers) << k.selection.join(',').toStdString() << ' ' << k.steps;
    }
}

// In the demo, A2 depends on A1, so deleting A1 must also drop that link.
TEST_F(Controller, DeleteRemovesLinksAndSelection) {
    c.select(QStringLiteral("A1"));
    c.select(QStringLiteral("A2"), true);
    c.deleteAction("A1");
    EXPECT_EQ(c.project().actions.size(), 1);
    EXPECT_TRUE(action("A2").deps.isEmpty());
    EXPECT_EQ(c.project().viewState.selectedIds, QStringList{"A2"});
    EXPECT_EQ(c.status(), "删除 A1");

    // Captured after the first delete, so it confirms that a step exists for the undo below.
    const bool couldUndo = c.canUndo();
    c.deleteAction("A2");
    EXPECT_EQ(c.project().actions.size(), 1);
    EXPECT_EQ(c.status(), "至少保留一个动作 / 泳道，无法删除");
    // The refused delete added no step, so this undo brings back A1 and returns the count to 2.
    c.undo();
    EXPECT_EQ(c.project().actions.size(), 2);
    EXPECT_TRUE(couldUndo);
}

// Each case sets a start or a length and checks the stored value. Starts are reset after each
// case, so the next case begins from a known place.
TEST_F(Controller, StartAndDurationAreLimitedAndSnapped) {
    // H: 37.5° long, so the last start the limit allows (322.5°) snaps past it.
    // P: a start past the cycle end, as only a file can hold.
    load({{"A", 100, 60, 0}, {"B", 358, 1, 1}, {"L", 0, 400, 2}, {"H", 0, 37.5, 3}, {"P", 400, 20, 4}});
    const std::tuple<const char *, bool, double, double> cases[] = {
        {"A", true, -10, 0},  {"A", true, 350, 300}, {"A", true, 12.5, 13}, {"A", false, 2, 5},
        {"B", false, 2, 2},   {"A", false, 999, 260}, {"L", true, 50, 0}, // longer than a cycle: pinned at 0
        {"H", true, 400, 322.5}, {"P", false, 40, 40},
    };
    for (auto [id, isStart, input, want] : cases) {
        isStart ? c.setActionStart(id, input) : c.setActionDuration(id, input);
        EXPECT_EQ(isStart ? action(id).startAngle : action(id).durationAngle, want) << id << " " << input;
        if (isStart) c.setActionStart(id, std::string(id) == "A" ? 100 : 0);
    }
    // H, left at 322.5, is checked not to wrap past the cycle end.
    EXPECT_FALSE(action("H").wrap());

    // A coarse snap step never rounds a duration away.
    Project coarse = c.project();
    coarse.cycle.snapDeg = 11;
    c.loadProject(coarse);
    c.setActionDuration("A", 2);
    EXPECT_GT(action("A").durationAngle, 0);
}

TEST_F(Controller, LaneMovesRefuseOccupiedTimes) {
    load({{"A", 0, 90, 0}, {"B", 80, 40, 1}, {"C", 200, 30, 2}});
    // The second argument is a target layer, not a step count. 80 comes out as layer 63, shown as
    // L64, and the row follows the layer.
    c.moveActionLane("A", 80);
    EXPECT_EQ(action("A").layer, 63);
    EXPECT_EQ(action("A").row, 63);
    EXPECT_EQ(c.status(), "移至轨道 L64");

    const auto steps = c.canUndo();
    // Layer 1 holds B at 80..120, which overlaps A's 0..90, so the move is refused and A stays on
    // 63.
    c.moveActionLane("A", 1);
    EXPECT_EQ(action("A").layer, 63);
    EXPECT_EQ(c.status(), "轨道 L2 在该时间段已有动作，无法放入");
    EXPECT_TRUE(steps);
    EXPECT_FALSE(c.canPlaceInLane("A", 1));
    EXPECT_TRUE(c.canPlaceInLane("A", 2));
    EXPECT_FALSE(c.canPlaceInLane("missing", 2));

    // changeLayer applies the same upper layer limit as moveActionLane, but does not check for
    // overlaps.
    c.changeLayer("C", 100);
    EXPECT_EQ(action("C").layer, 63); // no overlap test for changeLayer
    EXPECT_EQ(c.status(), "层 L64");
}

TEST_F(Controller, DependenciesReplaceTheSamePredecessor) {
    QSignalSpy spy(&c, &AppController::changed);
    // A link to itself, or one naming a missing action, is dropped without a signal.
    c.addDependency("A2", "A2", DepType::ss, 0);
    c.addDependency("A1", "missing", DepType::ss, 0);
    EXPECT_EQ(spy.count(), 0);
    // The link is stored on the later action (A2). It replaces the demo's existing A1 link there
    // instead of adding a second one.
    c.addDependency("A1", "A2", DepType::ss, 15);
    ASSERT_EQ(action("A2").deps.size(), 1);
    EXPECT_EQ(action("A2").deps[0].type, DepType::ss);
    EXPECT_EQ(action("A2").deps[0].offsetAngle, 15);
    EXPECT_EQ(c.status(), "添加依赖 A1→A2");
    c.removeDependency("A1", "A2");
    EXPECT_TRUE(action("A2").deps.isEmpty());
    EXPECT_EQ(c.status(), "删除依赖 A1→A2");
}

TEST_F(Controller, StationsAlignmentAndCycle) {
    // An empty station list is refused with a status message and changes nothing.
    c.setStations({}, "x");
    EXPECT_EQ(c.status(), "至少保留一个工位，无法删除");
    // A1's demo station is not in the new list, so A1 is moved onto the new station ST2.
    c.setStations({Station{.id = QStringLiteral("ST2"), .name = QStringLiteral("B")}}, QStringLiteral("工位已更新"));
    EXPECT_EQ(action("A1").stationId, "ST2");
    EXPECT_EQ(c.status(), "工位已更新");

    c.select(QStringLiteral("A2"));
    c.select(QStringLiteral("A1"), true);
    // A2 was selected first, so A1 takes A2's start of 80.
    c.alignPhase();
    EXPECT_EQ(action("A1").startAngle, 80);
    EXPECT_EQ(c.status(), "对齐相位（2 个动作）");

    // Durations that are not a positive number of at most a day are ignored without a step or a word.
    const bool couldUndo = c.canUndo();
    QSignalSpy spy(&c, &AppController::changed);
    // 86,400,000 ms is one day. The list covers zero, a negative value, infinity, NaN, just over a
    // day and a huge finite value.
    for (double bad : {0.0, -5.0, qInf(), qQNaN(), 86'400'000.5, 1e308}) c.setCycleDuration(bad);
    EXPECT_EQ(spy.count(), 0);
    c.undo();
    EXPECT_EQ(action("A1").startAngle, 0) << "the last step is still the alignment";
    c.redo();
    EXPECT_TRUE(couldUndo);
    EXPECT_EQ(c.project().cycle.durationMs, 3600);
    // Changing the cycle length keeps the angles, so A2 stays at 80° rather than being rescaled.
    c.setCycleDuration(3000);
    EXPECT_EQ(c.project().cycle.durationMs, 3000);
    EXPECT_EQ(action("A2").startAngle, 80);
    EXPECT_EQ(c.status(), "循环时长 3000 ms");
    c.undo();
    EXPECT_EQ(c.project().cycle.durationMs, 3600);
}

// The six document edits each make one step. The mode change and the zoom that follow make none,
// so undo never touches the view.
TEST_F(Controller, EveryDocumentChangeIsAStepButTheViewIsNot) {
    c.setActionStart("A1", 5);
    c.setUnits(c.project().units.copyWith({.timeUnit = TimeUnit::ms}));
    EXPECT_EQ(c.status(), "单位设置已更新");
    c.setProjectName("线体");
    c.setPhaseZones(zonesEnding(400), "调整相位分区");
    EXPECT_EQ(c.status(), "调整相位分区");
    c.setStations({{.id = "ST1", .name = "上料"}}, "工位已更新");
    c.setCycleDuration(2000);
    c.setViewMode(ViewMode::circular);
    c.zoomAt({100, 100}, 1.08);
    const ViewState view = c.project().viewState;

    // Each undo takes back one change, newest first, and leaves the view as it is.
    const std::function<bool()> steps[] = {
        [&] { return c.project().cycle.durationMs == 2000; },
        [&] { return c.project().stations.size() == 1; },
        [&] { return c.project().phaseZones[0].endAngle == 400; },
        [&] { return c.project().name == "线体"; },
        [&] { return c.project().units.timeUnit == TimeUnit::ms; },
        [&] { return action("A1").startAngle == 5; },
    };
    // Each check must hold before its undo and fail after it. This proves the steps come off one
    // at a time, newest first.
    for (const auto &holds : steps) {
        EXPECT_TRUE(holds());
        c.undo();
        EXPECT_FALSE(holds());
        EXPECT_EQ(c.project().viewState.mode, view.mode);
        EXPECT_EQ(c.project().viewState.zoom, view.zoom);
        EXPECT_EQ(c.project().viewState.panX, view.panX);
    }
    EXPECT_FALSE(c.canUndo());
    for (int i = 0; i < 6; ++i) c.redo();
    for (const auto &holds : steps) EXPECT_TRUE(holds());
}

TEST_F(Controller, NewLoadAndSave) {
    QTemporaryDir dir;
    // With no path yet, save() returns false and leaves the status alone.
    EXPECT_FALSE(c.save());
    EXPECT_EQ(c.status(), "就绪");

    // The sub folder does not exist yet, and saveAs still succeeds here.
    const QString path = dir.filePath("sub/线体.tamsel.json");
    c.saveAs(path);
    EXPECT_FALSE(c.dirty());
    EXPECT_EQ(c.path(), path);
    // The status shows only the file name, not the full path.
    EXPECT_EQ(c.status(), "已保存 线体.tamsel.json");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The file holds exactly the project's encoding.
    EXPECT_EQ(f.readAll(), c.project().encode());

    c.setViewMode(ViewMode::circular);
    EXPECT_FALSE(c.dirty()); // view changes leave the project clean
    c.setActionStart("A1", 10);
    EXPECT_TRUE(c.save());
    EXPECT_FALSE(c.dirty());

    // The new project uses a 2400 ms cycle, keeps the current view mode, has no path and starts
    // with an empty undo history.
    c.newProject();
    EXPECT_EQ(c.project().cycle.durationMs, 2400);
    EXPECT_EQ(c.project().viewState.mode, ViewMode::circular);
    EXPECT_EQ(c.path(), std::nullopt);
    EXPECT_FALSE(c.canUndo());
    EXPECT_EQ(c.status(), "新建项目");

    // The status file name is taken after the last separator of either kind, so a mixed path gives
    // y.tamsel.json.
    c.loadProject(Project::demo(), false, QStringLiteral("C:\\data/x\\y.tamsel.json"));
    EXPECT_EQ(c.status(), "已打开 y.tamsel.json");
    EXPECT_FALSE(c.dirty());
    // With true as the second argument, the status reads differently from the false-with-path load
    // above.
    c.loadProject(Project::demo(), true);
    EXPECT_EQ(c.status(), "已载入");
}

TEST_F(Controller, FailedSaveLeavesEverythingAsItWas) {
    QTemporaryDir dir;
    // A plain file named "file" blocks the creation of a folder of the same name below.
    QFile blocker(dir.filePath("file"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // The failure escapes as StorageError, and dirty, path and status all stay as they were before
    // the call.
    EXPECT_THROW(c.saveAs(dir.filePath("file/inside.tamsel.json")), StorageError);
    EXPECT_TRUE(c.dirty());
    EXPECT_EQ(c.path(), std::nullopt);
    EXPECT_EQ(c.status(), "就绪");
}

TEST_F(Controller, ZoomPanAndFit) {
    QSignalSpy spy(&c, &AppController::changed);
    // The point stays fixed on screen while zooming from 1 to 2. panX = 100 − 100 × 2 = −100, and
    // likewise panY = 50 − 50 × 2 = −50.
    c.zoomAt(QPointF(100, 50), 2);
    EXPECT_EQ(c.project().viewState.panX, -100);
    EXPECT_EQ(c.project().viewState.panY, -50);
    c.zoomBy(1.9);
    EXPECT_DOUBLE_EQ(c.project().viewState.zoom, 3.8); // about (0, 0) before any layout
    c.zoomBy(1.08);
    // 3.8 × 1.08 ≈ 4.1 is held at the 4.0 limit. Another zoom at the limit then sends no
    // notification.
    EXPECT_EQ(c.project().viewState.zoom, 4.0);
    const int before = spy.count();
    c.zoomBy(1.08);
    EXPECT_EQ(spy.count(), before);
    const double panX = c.project().viewState.panX;
    c.panBy(5, -5);
    EXPECT_EQ(c.project().viewState.panX, panX + 5);

    // With no view size set, fitting resets the zoom to 1 and reports a reset instead of a fit.
    c.fitView();
    EXPECT_EQ(c.status(), "复位视图"); // no canvas yet
    EXPECT_EQ(c.project().viewState.zoom, 1);

    c.setViewSize({1600, 900});
    c.fitView();
    EXPECT_EQ(c.status(), "适应窗口");
    EXPECT_LE(c.project().viewState.zoom, 1.0);
    {
        // 20 actions on 7 lanes: the rows end after the seventh lane, so the width decides.
        AppController busy(_storage);
        QFile f(QStringLiteral(TAMSEL_TEST_DATA "/busy.tamsel.json"));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        busy.loadProject(Project::decode(QByteArrayView(f.readAll())));
        busy.setViewSize({1600, 900});
        busy.fitView();
        // The expected zoom is the width formula the test's own comment names, 1600 / 1604, just
        // under 1.
        EXPECT_DOUBLE_EQ(busy.project().viewState.zoom, 1600.0 / (1600 - 56 + 60));
    }
    c.setViewMode(ViewMode::circular);
    EXPECT_EQ(c.status(), "圆周节拍视图");
    c.fitView();
    EXPECT_GT(c.project().viewState.zoom, 1.0);
    // None of the view changes in this test were recorded as undo steps.
    EXPECT_FALSE(c.canUndo());

    // A zoom from a file that is not a positive number counts as 1.
    for (double bad : {0.0, -2.0, qInf(), qQNaN()}) {
        c.loadProject(Project::demo().copyWith({.viewState = ViewState{.zoom = bad}}));
        c.zoomAt(QPointF(100, 50), 2);
        const ViewState &v = c.project().viewState;
        // Each bad stored zoom behaves like 1, so zooming by 2 gives the same zoom and pan as the
        // first zoom of this test.
        EXPECT_EQ(v.zoom, 2) << bad;
        EXPECT_EQ(v.panX, -100) << bad;
        EXPECT_EQ(v.panY, -50) << bad;
    }

    // Only the named flag changes; the other flags, such as showRuler, keep their values.
    c.setViewFlag({.showDeps = false});
    EXPECT_FALSE(c.project().viewState.showDeps);
    EXPECT_TRUE(c.project().viewState.showRuler);
    c.toggleTheme();
    EXPECT_EQ(c.brightness(), Brightness::dark);
}

TEST_F(Controller, AutosaveTicksWriteTheSnapshotUnlessHeldBack) {
    const auto session = [&] {
        QFile f(_storage.sessionFile());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    // While paused, an autosave tick writes no snapshot file.
    c.setAutosavePaused(true);
    c._autosave();
    EXPECT_FALSE(QFile::exists(_storage.currentFile()));
    c.setAutosavePaused(false);
    c._autosave();
    // An unpaused tick writes a session file that marks the session as not yet cleanly closed.
    EXPECT_TRUE(session().contains(R"("clean":false)"));
    // markCleanOnExit rewrites the session file with the clean mark. The snapshot itself holds the
    // current project's encoding.
    c.markCleanOnExit();
    EXPECT_TRUE(session().contains(R"("clean":true)"));
    QFile snapshot(_storage.currentFile());
    ASSERT_TRUE(snapshot.open(QIODevice::ReadOnly));
    EXPECT_EQ(snapshot.readAll(), c.project().encode());

    // Without a data folder autosave is simply off.
    Storage offline;
    AppController d(offline);
    // A default Storage has no data folder. These calls must return without throwing, since an
    // escaped exception fails the test.
    d._autosave();
    d.markCleanOnExit();
}
