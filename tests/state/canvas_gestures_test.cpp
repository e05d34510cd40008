#include "layout/layout.h"
#include "state/app_controller.h"
#include "state/canvas_gestures.h"
#include "support/temp_storage.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <cmath>

using namespace tamsel;

namespace {

using Spec = std::tuple<const char *, double, double, int>; // id, start, duration, layer

Project projectOf(std::initializer_list<Spec> actions, QList<PhaseZone> zones = {}, ViewMode mode = ViewMode::bar) {
    ActionList list;
    for (auto [id, start, duration, layer] : actions)
        list.append(Action{.id = QString::fromUtf8(id), .startAngle = start, .durationAngle = duration, .layer = layer});
    const Project demo = Project::demo();
    return demo.copyWith({.actions = list,
                          .viewState = demo.viewState.copyWith({.mode = mode}),
                          .phaseZones = zones});
}

// Width 1266 gives a plot of 1000 units from x = 210, so angles map to round x.
const QSizeF size(1266, 800);
double xAt(double angle) { return 210 + angle / 360 * 1000; }

class Gestures : public ::testing::Test {
protected:
    void load(const Project &p) { c.loadProject(p); }
    const Action &action(const char *id) { return *c.project().actionById(QString::fromUtf8(id)); }
    BarLayout bar() const { return BarLayout(c.project(), size); }
    CircularLayout ring() const { return CircularLayout(c.project(), size); }
    // A drag from `from` through `to` in one movement.
    void drag(QPointF from, QPointF to, bool shift = false) {
        s.start(size, from);
        s.update(size, to, to - from, shift);
    }

    test::TempStorage _data;

public:
    AppController c{_data.storage};
    DragSession s{c};
};

} // namespace

TEST(Snapping, ActionEdgesPreferTheEarlierCandidateOnATie) {
    const QList<PhaseZone> zones{{.name = "z", .startAngle = 0, .endAngle = 47}};
    // A1 is the dragged action; A2 ends at 92°.
    const Project withNeighbour = projectOf({{"A1", 33, 10, 0}, {"A2", 60, 32, 1}}, zones);
    const Project alone = projectOf({{"A1", 33, 10, 0}});
    const struct {
        const Project &project;
        double x, want;
    } cases[] = {
        {withNeighbour, 93, 92},     // the neighbour's edge is nearer than the grid point 95
        {withNeighbour, 91, 90},     // grid point and edge both 1° away: the grid comes first
        {withNeighbour, 92.4, 92},
        {alone, 92.5, 92.5},         // both grid points exactly 2.5° away: not snapped
        {alone, 33.4, 35},           // the action's own start is no candidate
        {withNeighbour, 46, 45},     // zone edge 47 ties with the grid
        {withNeighbour, 47.5, 47},
        {alone, -1, 0},
        {alone, 361.2, 360},
        {alone, 363, 363},           // the grid stops at 360
    };
    for (const auto &k : cases) EXPECT_DOUBLE_EQ(_snapActionAngle(k.project, "A1", k.x), k.want) << k.x;
}

TEST(Snapping, ZoneBoundariesReach400AndSkipTheirOwnZone) {
    const QList<PhaseZone> zones{{.name = "a", .startAngle = 0, .endAngle = 121}, {.name = "b", .startAngle = 183, .endAngle = 272}};
    const Project p = projectOf({{"A1", 33, 18, 0}}, zones);
    const struct {
        int index;
        double x, want;
    } cases[] = {
        {1, 398.5, 400}, {1, 401, 400}, {1, 377.5, 377.5}, {1, 410, 400}, {1, -2.6, 0},
        {1, 121.8, 121}, // another zone's edge
        {0, 121.5, 120}, // its own edge is no candidate
        {1, 52, 51},     // an action's end
    };
    for (const auto &k : cases) EXPECT_DOUBLE_EQ(_snapZoneAngle(p, k.index, k.x), k.want) << k.index << " " << k.x;
}

TEST(Snapping, AngleNearnessWrapsAroundTheCircle) {
    EXPECT_TRUE(_angleNear(359, 1, 2));
    EXPECT_TRUE(_angleNear(1, 359, 2));
    EXPECT_FALSE(_angleNear(10, 14, 3));
    EXPECT_TRUE(_angleNear(180, 0, 180));
}

TEST(ZoneBand, BoundaryAndZoneHitsStayInsideTheBand) {
    const QList<PhaseZone> zones{{.name = "a", .startAngle = 5, .endAngle = 90},
                                 {.name = "b", .startAngle = 90, .endAngle = 180},
                                 {.name = "w", .startAngle = 300, .endAngle = 390}};
    const BarLayout l(projectOf({{"A1", 0, 10, 0}}, zones), size);
    using E = std::optional<ZoneEdge>;
    EXPECT_EQ(l._hitZoneBoundary({xAt(90) + 2, 100}), E(ZoneEdge{1, true})); // start of b, drawn later, beats end of a on a tie
    EXPECT_EQ(l._hitZoneBoundary({xAt(90) + 8.9, 86}), E(ZoneEdge{1, true}));
    EXPECT_EQ(l._hitZoneBoundary({xAt(90) + 9, 100}), std::nullopt);
    EXPECT_EQ(l._hitZoneBoundary({xAt(180) - 1, 132}), E(ZoneEdge{1, false}));
    EXPECT_EQ(l._hitZoneBoundary({xAt(180), 133}), std::nullopt);
    EXPECT_EQ(l._hitZoneBoundary({xAt(360) + 3, 100}), E(ZoneEdge{2, false})); // 390° pins to the axis end
    EXPECT_EQ(l._hitZoneAt({xAt(45), 100}), 0);
    EXPECT_EQ(l._hitZoneAt({xAt(90), 100}), 1); // on the shared boundary, b is drawn over a
    EXPECT_EQ(l._hitZoneAt({xAt(250), 100}), -1); // a gap
    EXPECT_EQ(l._hitZoneAt({xAt(40), 100}), 0);
    EXPECT_EQ(l._hitZoneAt({xAt(2), 100}), 2);  // the part of w past 360°
    EXPECT_EQ(l._hitZoneAt({xAt(20), 100}), 2); // … drawn over a
    EXPECT_EQ(l._hitZoneAt({xAt(320), 100}), 2);
    EXPECT_EQ(l._hitZoneAt({xAt(45), 85}), -1);
}

TEST(ZoneBand, TheZoneDrawnOnTopWinsEveryHit) {
    // The quarters, then 分区 5 inserted after 分区 4 and lying inside it, w running past
    // the cycle end over 0°…20°, and x over the boundary of 分区 3 and 分区 4 at 270°.
    QList<PhaseZone> zones = defaultPhaseZones();
    zones << PhaseZone{.name = "分区 5", .startAngle = 315, .endAngle = 345}
          << PhaseZone{.name = "w", .startAngle = 350, .endAngle = 380}
          << PhaseZone{.name = "x", .startAngle = 260, .endAngle = 300};
    const Project p = projectOf({{"A1", 100, 20, 0}}, zones);
    const BarLayout l(p, size);

    const struct {
        double angle;
        int zone;
    } inside[] = {
        {330, 4}, {315, 4}, {300, 6}, {280, 6}, {310, 3}, {355, 5}, {10, 5}, {45, 0}, {250, 2},
    };
    for (const auto &k : inside) {
        const QPointF at(xAt(k.angle), 100);
        EXPECT_EQ(l._hitZoneAt(at), k.zone) << k.angle;
        EXPECT_EQ(doubleTapAt(p, size, at).zone, k.zone) << k.angle;
        EXPECT_EQ(menuTargetAt(p, size, at).zone, k.zone) << k.angle;
    }

    using E = std::optional<ZoneEdge>;
    const struct {
        double x;
        E edge;
    } edges[] = {
        {xAt(90) + 2, ZoneEdge{1, true}},   // a tie between neighbours: the later one
        {xAt(360) - 1, ZoneEdge{5, false}}, // w's end, pinned to the axis end, over 分区 4's
        {xAt(315) + 3, ZoneEdge{4, true}},
        {xAt(262), ZoneEdge{6, true}},
        {xAt(270) + 1, std::nullopt}, // both edges at 270° lie under x
        {xAt(0) + 2, std::nullopt},   // 分区 1's start lies under w's part past 360°
    };
    for (const auto &k : edges) {
        const QPointF at(k.x, 110);
        EXPECT_EQ(l._hitZoneBoundary(at), k.edge) << k.x;
        EXPECT_EQ(resizeCursorAt(p, size, at), k.edge.has_value()) << k.x;
    }
}

TEST_F(Gestures, BarPressGrabsTheEndEdgeFirstThenTheStartEdgeThenTheBody) {
    // A1 is wide; A2 is 4° ≈ 11 units wide, so a press near both of its edges is within 8 of each.
    load(projectOf({{"A1", 90, 90, 0}, {"A2", 200, 4, 0}}));
    const QRectF wide = bar().rectFor(action("A1")), narrow = bar().rectFor(action("A2"));
    const double y = wide.center().y();
    const struct {
        QPointF p;
        DragMode mode;
        const char *target;
    } cases[] = {
        {{wide.right() - 7.9, y}, DragMode::resize, "A1"},
        {{wide.right() + 3, y}, DragMode::resize, "A1"},
        {{wide.left() + 7.9, y}, DragMode::resizeStart, "A1"},
        {{wide.left() + 8.5, y}, DragMode::move, "A1"},
        {{wide.center().x(), y}, DragMode::move, "A1"},
        {{narrow.left() + 4, y}, DragMode::resize, "A2"},
        {{xAt(300), y}, DragMode::none, nullptr},
    };
    for (const auto &k : cases) {
        c.select(std::nullopt);
        s.start(size, k.p);
        EXPECT_EQ(s.mode(), k.mode) << k.p.x();
        EXPECT_EQ(s.target() ? s.target()->id : QString(), k.target ? QString(k.target) : QString());
        if (k.target) {
            EXPECT_EQ(c.project().viewState.selectedIds, QStringList{k.target});
        }
        s.end();
    }
}

TEST_F(Gestures, CircularPressGrabsTheStartEdgeOfAShortArc) {
    load(projectOf({{"A1", 100, 60, 0}, {"A2", 200, 2, 0}}, {}, ViewMode::circular));
    const CircularLayout l = ring();
    const double r = l.radiusFor(0);
    const struct {
        double angle;
        DragMode mode;
        const char *target;
    } cases[] = {
        {101, DragMode::resizeStart, "A1"},
        {159, DragMode::resize, "A1"},
        {130, DragMode::move, "A1"},
        {201, DragMode::resizeStart, "A2"}, // both edges of the 2° arc are within the 9 px angle
    };
    for (const auto &k : cases) {
        s.start(size, polar(l.center(), r, k.angle));
        EXPECT_EQ(s.mode(), k.mode) << k.angle;
        EXPECT_EQ(s.target()->id, k.target);
        s.end();
    }
}

TEST_F(Gestures, BarEdgeDragsSnapAndKeepFiveDegrees) {
    load(projectOf({{"A1", 90, 90, 0}, {"A2", 0, 92, 1}}));
    const QRectF r = bar().rectFor(action("A1"));
    const double y = r.center().y();
    // End edge: 180° dragged by +2.9° lands on the grid at 185° … never below start + 5 … nor past 360.
    s.start(size, {r.right(), y});
    s.update(size, {r.right() + 2.9 / 0.36, y}, {}, false);
    EXPECT_DOUBLE_EQ(action("A1").durationAngle, 95);
    EXPECT_EQ(s.guideAngle(), 185);
    s.update(size, {r.left() - 100, y}, {}, false);
    EXPECT_DOUBLE_EQ(action("A1").durationAngle, 5);
    s.update(size, {xAt(420), y}, {}, false);
    EXPECT_DOUBLE_EQ(action("A1").durationAngle, 270);
    EXPECT_EQ(s.guideAngle(), 360);
    s.end();
    EXPECT_EQ(s.guideAngle(), std::nullopt);

    // Start edge at 90°, A2 ends at 92°: 93° snaps to 92° keeping the end where it was.
    load(projectOf({{"A1", 90, 90, 0}, {"A2", 0, 92, 1}}));
    s.start(size, {r.left(), y});
    s.update(size, {r.left() + 3 / 0.36, y}, {}, false);
    EXPECT_DOUBLE_EQ(action("A1").startAngle, 92);
    EXPECT_DOUBLE_EQ(action("A1").durationAngle, 88);
    EXPECT_EQ(c.status(), "调整起始角");
    s.update(size, {r.right() + 50, y}, {}, false);
    EXPECT_DOUBLE_EQ(action("A1").startAngle, 175);
    s.update(size, {0, y}, {}, false);
    EXPECT_DOUBLE_EQ(action("A1").startAngle, 0);
    EXPECT_DOUBLE_EQ(action("A1").durationAngle, 180);
}

TEST_F(Gestures, BarBodyDragMovesInTimeUntilClearlyVertical) {
    load(projectOf({{"A1", 90, 30, 0}, {"A2", 200, 30, 1}, {"A3", 100, 30, 2}}));
    const BarLayout l = bar();
    const QPointF grab = l.rectFor(action("A1")).center();
    // 20 across is 7.2°; the controller's 1° snap makes it 97°.
    drag(grab, grab + QPointF(20, 10));
    EXPECT_DOUBLE_EQ(action("A1").startAngle, 97);
    EXPECT_EQ(action("A1").layer, 0);
    s.end();
    drag(grab, grab + QPointF(0, 12)); // not more than 12 down: still a move in time
    EXPECT_EQ(action("A1").layer, 0);
    EXPECT_EQ(s.dropLane(), std::nullopt);
    s.end();

    // Straight down to lane 1, where A2 leaves room.
    const Action before = action("A1");
    drag(grab, {grab.x() + 5, l.yForLane(1) + 11});
    EXPECT_EQ(action("A1").layer, 1);
    EXPECT_EQ(action("A1").startAngle, before.startAngle);
    EXPECT_EQ(s.dropLane(), 1);
    EXPECT_TRUE(s.dropAllowed());
    s.end();
    EXPECT_EQ(s.dropLane(), std::nullopt);
}

TEST_F(Gestures, RefusedLaneChangeLeavesTheActionAndMarksTheLane) {
    load(projectOf({{"A1", 90, 30, 0}, {"A2", 100, 30, 1}}));
    const BarLayout l = bar();
    const QPointF grab = l.rectFor(action("A1")).center();
    const int steps = c.canUndo();
    drag(grab, {grab.x(), l.yForLane(1) + 11});
    EXPECT_EQ(action("A1").layer, 0);
    EXPECT_EQ(s.dropLane(), 1);
    EXPECT_FALSE(s.dropAllowed());
    EXPECT_EQ(c.status(), "轨道 L2 在该时间段已有动作，无法放入");
    EXPECT_EQ(int(c.canUndo()), steps);
}

TEST_F(Gestures, ZoneBoundaryDragReaches400WithoutUndoSteps) {
    load(projectOf({{"A1", 10, 20, 0}}, defaultPhaseZones()));
    const QPointF grab(xAt(360) - 2, 110); // end of the last quarter
    s.start(size, grab);
    EXPECT_EQ(s.zoneIndex(), 3);
    EXPECT_EQ(s.mode(), DragMode::none);
    s.update(size, {xAt(383.7), 110}, {}, false);
    EXPECT_DOUBLE_EQ(c.project().phaseZones[3].endAngle, 385);
    EXPECT_EQ(s.guideAngle(), 385);
    s.update(size, {xAt(470), 110}, {}, false);
    EXPECT_DOUBLE_EQ(c.project().phaseZones[3].endAngle, 400);
    EXPECT_EQ(c.status(), "调整相位分区");
    EXPECT_FALSE(c.canUndo());
    s.end();
    EXPECT_EQ(s.zoneIndex(), -1);
}

TEST_F(Gestures, DragOnEmptyCanvasPansByTheScreenDelta) {
    load(projectOf({{"A1", 10, 20, 0}}));
    s.start(size, {xAt(300), 600});
    s.update(size, {xAt(300) + 7, 590}, {14, -20}, false);
    EXPECT_EQ(c.project().viewState.panX, 14);
    EXPECT_EQ(c.project().viewState.panY, -20);
    EXPECT_FALSE(c.canUndo());
}

TEST_F(Gestures, CircularDragsFollowThePointerAngleFromTheGrab) {
    load(projectOf({{"A1", 100, 60, 0}, {"A2", 10, 30, 1}, {"A3", 250, 30, 2}}, {}, ViewMode::circular));
    const CircularLayout l = ring();
    const double r0 = l.radiusFor(0);
    // The body, 40° on: 140°.
    drag(polar(l.center(), r0, 130), polar(l.center(), r0, 170));
    EXPECT_NEAR(action("A1").startAngle, 140, 1e-9);
    s.end();
    // The end edge at 200°, 3.2° on, lands on the grid at 205°.
    drag(polar(l.center(), r0, 200), polar(l.center(), r0, 203.2));
    EXPECT_DOUBLE_EQ(action("A1").durationAngle, 65);
    EXPECT_EQ(s.guideAngle(), 205);
    s.end();
    // Shift moves it to the ring under the pointer.
    drag(polar(l.center(), r0, 170), polar(l.center(), l.radiusFor(1) + 3, 175), true);
    EXPECT_EQ(action("A1").layer, 1);
    EXPECT_EQ(s.dropLane(), std::nullopt);
}

TEST_F(Gestures, ADragIsOneUndoStepAndCancellingItLeavesNone) {
    load(projectOf({{"A1", 90, 30, 0}}));
    const QPointF grab = bar().rectFor(action("A1")).center();
    const auto moveThrough = [&](std::initializer_list<int> dxs) {
        s.start(size, grab);
        for (int dx : dxs) s.update(size, grab + QPointF(dx, 0), {}, false);
    };
    moveThrough({10, 20, 30});
    s.end();
    EXPECT_EQ(action("A1").startAngle, 101);
    c.undo();
    EXPECT_EQ(action("A1").startAngle, 90);
    EXPECT_FALSE(c.canUndo());

    moveThrough({10, 20, 0}); // back where it started
    s.end();
    EXPECT_FALSE(c.canUndo());
    moveThrough({10, 20});
    s.cancel();
    EXPECT_EQ(action("A1").startAngle, 90);
    EXPECT_FALSE(s.active());
    EXPECT_FALSE(c.canUndo());
    EXPECT_TRUE(c.canRedo());
}

TEST_F(Gestures, TapsSelectToggleAndClear) {
    load(projectOf({{"A1", 90, 30, 0}, {"A2", 200, 30, 0}}));
    const BarLayout l = bar();
    const QPointF a1 = l.rectFor(action("A1")).center(), a2 = l.rectFor(action("A2")).center(), empty(xAt(300), 600);
    const struct {
        QPointF p;
        bool toggle;
        QStringList want;
    } steps[] = {
        {a1, false, {"A1"}}, {a2, true, {"A1", "A2"}}, {a1, true, {"A2"}}, {a1, false, {"A1"}},
        {empty, true, {}},
    };
    for (const auto &k : steps) {
        tapDown(c, size, k.p, k.toggle);
        EXPECT_EQ(c.project().viewState.selectedIds, k.want);
    }
}

TEST(CanvasTargets, DoubleTapAndMenusFindZonesThenActionsThenTheAngle) {
    QList<PhaseZone> zones{{.name = "a", .startAngle = 0, .endAngle = 90}};
    const Project bar = projectOf({{"A1", 180, 30, 0}}, zones);
    const BarLayout l(bar, size);
    const QPointF onAction = l.rectFor(bar.actions[0]).center();
    using K = DoubleTap::Kind;
    EXPECT_EQ(doubleTapAt(bar, size, {xAt(45), 100}).kind, K::renameZone);
    EXPECT_EQ(doubleTapAt(bar, size, onAction).actionId, "A1");
    const DoubleTap gap = doubleTapAt(bar, size, {xAt(135), 100}); // a gap of the zone band
    EXPECT_EQ(gap.kind, K::addAction);
    EXPECT_DOUBLE_EQ(gap.angle, 135);
    EXPECT_NEAR(doubleTapAt(bar, size, {xAt(300), 170}).angle, 300, 1e-9); // the ruler

    EXPECT_EQ(menuTargetAt(bar, size, {xAt(45), 100}).zone, 0);
    EXPECT_EQ(menuTargetAt(bar, size, onAction).action->id, "A1");
    const MenuTarget none = menuTargetAt(bar, size, {xAt(300), 600});
    EXPECT_EQ(none.zone, -1);
    EXPECT_EQ(none.action, std::nullopt);

    // The circular view has no zone targets; its angle is the pointer's around the centre.
    const Project ring = bar.copyWith({.viewState = bar.viewState.copyWith({.mode = ViewMode::circular})});
    const QPointF c = CircularLayout(ring, size).center();
    EXPECT_EQ(menuTargetAt(ring, size, {xAt(45), 100}).zone, -1);
    EXPECT_NEAR(doubleTapAt(ring, size, c + QPointF(200, 0)).angle, 90, 1e-9);
}

TEST(CanvasTargets, ResizeCursorWithinSixOfAnEdgeInTheBarViewOnly) {
    const Project bar = projectOf({{"A1", 90, 90, 0}}, defaultPhaseZones());
    const QRectF r = BarLayout(bar, size).rectFor(bar.actions[0]);
    const double y = r.center().y();
    EXPECT_TRUE(resizeCursorAt(bar, size, {r.right() + 3, y}));
    EXPECT_TRUE(resizeCursorAt(bar, size, {r.left() - 3, y}));
    EXPECT_FALSE(resizeCursorAt(bar, size, {r.left() + 7, y})); // grabbable, but past the cursor band
    EXPECT_TRUE(resizeCursorAt(bar, size, {xAt(90) + 4, 100})); // a zone boundary
    EXPECT_FALSE(resizeCursorAt(bar, size, {xAt(45), 100}));
    const Project ring = bar.copyWith({.viewState = bar.viewState.copyWith({.mode = ViewMode::circular})});
    EXPECT_FALSE(resizeCursorAt(ring, size, {r.right(), y}));
}
