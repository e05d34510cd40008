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

// The snap grid of the settings: `step` degrees, or off.
Project withGrid(const Project &p, double step, bool on = true) {
    return p.copyWith({.units = p.units.copyWith({.snapAngle = step, .snapGrid = on})});
}
Project zoomed(const Project &p, double zoom) { return p.copyWith({.viewState = p.viewState.copyWith({.zoom = zoom})}); }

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
    void drag(QPointF from, QPointF to, Qt::KeyboardModifiers held = {}) {
        s.start(size, from);
        s.update(size, to, to - from, held);
    }

    test::TempStorage _data;

public:
    AppController c{_data.storage};
    DragSession s{c};
};

} // namespace

TEST(Snapping, EdgesAttractWithinTheReachElseTheGridTakesThem) {
    const QList<PhaseZone> zones{{.name = "z", .startAngle = 0, .endAngle = 47}};
    // A1 is the dragged action; A2 ends at 92°.
    const Project withNeighbour = projectOf({{"A1", 33, 10, 0}, {"A2", 60, 32, 1}}, zones);
    const Project alone = projectOf({{"A1", 33, 10, 0}});
    const Snapping five{5, 2.5}, fifteen{15, 2.5}, noGrid{0, 2.5}, nothing{};
    const struct {
        const Project &project;
        Snapping snapping;
        double x, want;
    } cases[] = {
        {withNeighbour, five, 93, 92},     // the neighbour's edge beats the grid point 95
        {withNeighbour, five, 91, 92},     // … and the grid point 90 as near
        {withNeighbour, five, 94.6, 95},   // out of its reach: the grid
        {alone, five, 92.5, 95},
        {alone, five, 33.4, 35},           // the action's own start is no candidate
        {withNeighbour, five, 46, 47},     // a zone edge
        {withNeighbour, five, 48, 47},
        {alone, five, -1, 0},
        {alone, five, 363, 360},           // the grid stops at 360
        {alone, fifteen, 97, 90},
        {alone, fifteen, 98, 105},
        {withNeighbour, fifteen, 93.5, 92},
        {alone, noGrid, 97.3, 97.3},       // without the grid only edges attract
        {withNeighbour, noGrid, 93.5, 92},
        {alone, noGrid, 1.2, 0},
        {withNeighbour, nothing, 92.4, 92.4}, // Alt
    };
    for (const auto &k : cases)
        EXPECT_DOUBLE_EQ(_snapActionAngle(k.project, "A1", k.x, k.snapping), k.want) << k.x << " " << k.snapping.step;
}

TEST(Snapping, AMoveMeetsItsNeighboursStartOrEnd) {
    // A2 lies at 60°…92°; the moved action is 30° long.
    const Project p = projectOf({{"A1", 200, 30, 0}, {"A2", 60, 32, 1}});
    const struct {
        Snapping snapping;
        double start, want;
    } cases[] = {
        {{0, 2.5}, 93.2, 92},  // its start meets A2's end
        {{0, 2.5}, 28.5, 30},  // its end meets A2's start
        {{0, 2.5}, 61, 60},    // start to start
        {{0, 2.5}, 65.5, 65.5},
        {{15, 2.5}, 93.2, 92}, // the neighbour pulls harder than the grid
        {{15, 2.5}, 100, 105},
        {{1, 2.5}, 120.4, 120},
        {{}, 93.2, 93.2},
    };
    for (const auto &k : cases)
        EXPECT_DOUBLE_EQ(_snapMoveStart(p, "A1", k.start, 30, k.snapping), k.want) << k.start << " " << k.snapping.step;
}

TEST(Snapping, TheSettingsChooseTheGridCtrlTheTimeStepAltNothing) {
    Project p = withGrid(projectOf({{"A1", 0, 10, 0}}), 15);
    p = p.copyWith({.cycle = p.cycle.copyWith({.durationMs = 2400}), .units = p.units.copyWith({.snapTime = 0.01})});
    const struct {
        bool grid;
        Qt::KeyboardModifiers held;
        double step, reach;
    } cases[] = {
        {true, {}, 15, 3},
        {false, {}, 0, 3},
        {true, Qt::ControlModifier, 1.5, 3}, // 10 ms of 2400 ms
        {false, Qt::ControlModifier, 0, 3},
        {true, Qt::AltModifier, 0, 0},
        {true, Qt::AltModifier | Qt::ControlModifier, 0, 0},
    };
    for (const auto &k : cases) {
        const Snapping got = snappingFor(withGrid(p, 15, k.grid), 0.5, k.held);
        EXPECT_DOUBLE_EQ(got.step, k.step) << k.grid << " " << int(k.held);
        EXPECT_DOUBLE_EQ(got.reach, k.reach) << k.grid << " " << int(k.held);
    }
}

TEST(Snapping, ZoneBoundariesReach400AndSkipTheZonesThatMove) {
    const QList<PhaseZone> zones{{.name = "a", .startAngle = 0, .endAngle = 121}, {.name = "b", .startAngle = 183, .endAngle = 272}};
    const Project p = projectOf({{"A1", 33, 18, 0}}, zones);
    const Snapping five{5, 2.5};
    const struct {
        QList<int> moving;
        double x, want;
    } cases[] = {
        {{1}, 398.5, 400}, {{1}, 401, 400}, {{1}, 377.5, 380}, {{1}, 410, 400}, {{1}, -2.6, 0},
        {{1}, 121.8, 121},  // another zone's edge
        {{0}, 121.5, 120},  // its own edge is no candidate
        {{0, 1}, 182, 180}, // nor one that moves with it
        {{1}, 52, 51},      // an action's end
    };
    for (const auto &k : cases) EXPECT_DOUBLE_EQ(_snapZoneAngle(p, k.moving, k.x, five), k.want) << k.x;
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
        EXPECT_EQ(cursorAt(p, size, at), k.edge ? Qt::SizeHorCursor : Qt::ArrowCursor) << k.x;
    }
}

TEST(Grabbing, EdgeBandsAreScreenPixelsAndNeverMoreThanAThird) {
    // A1 is wide; A2 is 4° ≈ 11 units wide; A3 is 5°, 55 screen pixels at 400 %.
    const Project p = projectOf({{"A1", 90, 90, 0}, {"A2", 200, 4, 0}, {"A3", 300, 5, 0}});
    const BarLayout l(p, size);
    const QRectF wide = l.rectFor(p.actions[0]), narrow = l.rectFor(p.actions[1]), short5 = l.rectFor(p.actions[2]);
    const double y = wide.center().y();
    using M = DragMode;
    const struct {
        double zoom;
        double x;
        M mode;
        const char *target;
    } cases[] = {
        {1, wide.right() - 7.9, M::resize, "A1"},
        {1, wide.right() + 3, M::resize, "A1"},
        {1, wide.left() + 7.9, M::resizeStart, "A1"},
        {1, wide.left() - 3, M::resizeStart, "A1"},
        {1, wide.left() + 8.5, M::move, "A1"},
        {1, wide.center().x(), M::move, "A1"},
        {2, wide.right() - 3.9, M::resize, "A1"}, // 8 screen pixels are 4 units at 200 %
        {2, wide.right() - 4.5, M::move, "A1"},
        {1, narrow.center().x() + 1.5, M::move, "A2"}, // its middle third
        {1, narrow.right() - 1, M::resize, "A2"},
        {1, narrow.left() + 1, M::resizeStart, "A2"},
        {4, short5.center().x(), M::move, "A3"},
        {4, short5.right() - 1.9, M::resize, "A3"},
        {4, short5.right() - 2.5, M::move, "A3"},
        {1, xAt(250), M::none, nullptr},
    };
    for (const auto &k : cases) {
        const Project at = zoomed(p, k.zoom);
        const Grab grab = grabAt(at, size, {k.x, y});
        EXPECT_EQ(grab.mode, k.mode) << k.zoom << " " << k.x;
        EXPECT_EQ(grab.action ? grab.action->id : QString(), k.target ? QString(k.target) : QString()) << k.x;
        // The hover cursor shows exactly the bands a press grabs.
        const bool edge = k.mode == M::resize || k.mode == M::resizeStart;
        EXPECT_EQ(cursorAt(at, size, {k.x, y}), edge ? Qt::SizeHorCursor : Qt::ArrowCursor) << k.zoom << " " << k.x;
    }
}

TEST(Grabbing, ShortArcsOnTheInnerRingMoveFromTheirMiddle) {
    // Lane 0 is the inner ring, 58 from the centre, where 9 pixels are 8.8°.
    const Project p = projectOf({{"A1", 100, 60, 0}, {"A2", 200, 15, 0}, {"A3", 350, 30, 0}}, {}, ViewMode::circular);
    const CircularLayout l(p, size);
    const double r = l.radiusFor(0);
    using M = DragMode;
    const struct {
        double zoom, angle;
        M mode;
        const char *target;
        Qt::CursorShape cursor;
    } cases[] = {
        {1, 101, M::resizeStart, "A1", Qt::SizeVerCursor},
        {1, 159, M::resize, "A1", Qt::SizeHorCursor}  ,
        {1, 130, M::move, "A1", Qt::ArrowCursor},
        {1, 207.5, M::move, "A2", Qt::ArrowCursor}, // the middle of a 15° arc
        {1, 201, M::resizeStart, "A2", Qt::SizeHorCursor},
        {1, 214, M::resize, "A2", Qt::SizeFDiagCursor},
        {4, 110, M::move, "A1", Qt::ArrowCursor},   // 9 screen pixels are 2.2° at 400 %
        {4, 102, M::resizeStart, "A1", Qt::SizeVerCursor},
        {1, 19, M::resize, "A3", Qt::SizeHorCursor}, // the end of an arc past 0°
        {1, 5, M::move, "A3", Qt::ArrowCursor},
    };
    for (const auto &k : cases) {
        const Project at = zoomed(p, k.zoom);
        const QPointF point = polar(l.center(), r, k.angle);
        const Grab grab = grabAt(at, size, point);
        EXPECT_EQ(grab.mode, k.mode) << k.zoom << " " << k.angle;
        EXPECT_EQ(grab.action->id, k.target) << k.angle;
        EXPECT_EQ(cursorAt(at, size, point), k.cursor) << k.zoom << " " << k.angle;
    }
}

TEST_F(Gestures, ADragGrabsWhatThePressWouldAndSelectsItAlone) {
    load(projectOf({{"A1", 90, 90, 0}, {"A2", 200, 30, 0}}));
    c.select("A2");
    const QRectF r = bar().rectFor(action("A1"));
    s.start(size, {r.right() - 2, r.center().y()});
    EXPECT_EQ(s.mode(), DragMode::resize);
    EXPECT_EQ(s.target()->id, "A1");
    EXPECT_EQ(c.project().viewState.selectedIds, QStringList{"A1"});
}

TEST_F(Gestures, BarEdgeDragsSnapAndKeepFiveDegrees) {
    load(withGrid(projectOf({{"A1", 90, 90, 0}, {"A2", 0, 92, 1}}), 5));
    const QRectF r = bar().rectFor(action("A1"));
    const double y = r.center().y();
    // End edge: 180° dragged by +2.9° lands on the grid at 185° … never below start + 5 … nor past 360.
    s.start(size, {r.right(), y});
    s.update(size, {r.right() + 2.9 / 0.36, y}, {}, {});
    EXPECT_DOUBLE_EQ(action("A1").durationAngle, 95);
    EXPECT_EQ(s.guideAngle(), 185);
    s.update(size, {r.left() - 100, y}, {}, {});
    EXPECT_DOUBLE_EQ(action("A1").durationAngle, 5);
    s.update(size, {xAt(420), y}, {}, {});
    EXPECT_DOUBLE_EQ(action("A1").durationAngle, 270);
    EXPECT_EQ(s.guideAngle(), 360);
    s.end();
    EXPECT_EQ(s.guideAngle(), std::nullopt);

    // Start edge at 90°, A2 ends at 92°: 93° snaps to 92° keeping the end where it was.
    load(withGrid(projectOf({{"A1", 90, 90, 0}, {"A2", 0, 92, 1}}), 5));
    s.start(size, {r.left(), y});
    s.update(size, {r.left() + 3 / 0.36, y}, {}, {});
    EXPECT_DOUBLE_EQ(action("A1").startAngle, 92);
    EXPECT_DOUBLE_EQ(action("A1").durationAngle, 88);
    EXPECT_EQ(c.status(), "调整起始角");
    s.update(size, {r.right() + 50, y}, {}, {});
    EXPECT_DOUBLE_EQ(action("A1").startAngle, 175);
    s.update(size, {0, y}, {}, {});
    EXPECT_DOUBLE_EQ(action("A1").startAngle, 0);
    EXPECT_DOUBLE_EQ(action("A1").durationAngle, 180);
    s.end();
}

TEST_F(Gestures, DragsFollowTheSnapSettings) {
    // A move of the body, then of the end edge, each by 40 units (14.4°).
    const Project p = projectOf({{"A1", 90, 30, 0}});
    const struct {
        double step;
        bool grid;
        Qt::KeyboardModifiers held;
        double start, end;
    } cases[] = {
        {15, true, {}, 105, 150},
        {15, false, {}, 104.4, 148.8},
        {15, true, Qt::AltModifier, 104.4, 148.8},
        {1, true, {}, 104, 148},
    };
    for (const auto &k : cases) {
        load(withGrid(p, k.step, k.grid));
        for (const bool edge : {false, true}) {
            const QRectF r = bar().rectFor(action("A1"));
            const QPointF from(edge ? r.right() - 1 : r.center().x(), r.center().y());
            s.start(size, from);
            s.update(size, from + QPointF(40, 0), {}, k.held);
            s.end();
        }
        EXPECT_NEAR(action("A1").startAngle, k.start, 1e-9) << k.step << k.grid;
        EXPECT_NEAR(action("A1").startAngle + action("A1").durationAngle, k.end, 1e-9) << k.step << k.grid;
    }
}

TEST_F(Gestures, BarBodyDragMovesInTimeUntilClearlyVertical) {
    load(projectOf({{"A1", 90, 30, 0}, {"A2", 200, 30, 1}, {"A3", 100, 30, 2}}));
    const BarLayout l = bar();
    const QPointF grab = l.rectFor(action("A1")).center();
    // 20 across is 7.2°; the controller's 1° snap makes it 97°.
    drag(grab, grab + QPointF(20, 10));
    EXPECT_DOUBLE_EQ(action("A1").startAngle, 97);
    EXPECT_EQ(action("A1").layer, 0);
    EXPECT_EQ(c.status(), "移动 A1 → 97°"); // a drag says where it went
    s.end();
    drag(grab, grab + QPointF(0, 12)); // not more than 12 down: still a move in time
    EXPECT_EQ(action("A1").layer, 0);
    EXPECT_EQ(s.dropLane(), std::nullopt);
    s.end();

    // A move chains onto A3 without aiming: its start meets A3's end at 130°.
    drag(grab, grab + QPointF((128.6 - action("A1").startAngle) / 0.36, 0));
    EXPECT_DOUBLE_EQ(action("A1").startAngle, 130);
    s.end();
    c.undo();

    // Straight down to lane 1, where A2 leaves room.
    const Action before = action("A1");
    drag(grab, {grab.x() + 5, l.yForLane(1) + 11});
    EXPECT_EQ(action("A1").layer, 1);
    EXPECT_EQ(action("A1").startAngle, before.startAngle);
    EXPECT_EQ(s.dropLane(), 1);
    EXPECT_TRUE(s.dropAllowed());
    s.end();
    EXPECT_EQ(s.dropLane(), std::nullopt);

    // Below the last lane: a new one above the highest layer.
    drag(grab, {grab.x(), l.yForLane(2) + l.pitch() + 11});
    EXPECT_EQ(action("A1").layer, 3);
    EXPECT_EQ(s.dropLane(), 3);
    EXPECT_TRUE(s.dropAllowed());
}

// A body drag of one of several selected actions carries them all, as far as the
// cycle has room for every one, and is one undo step; an edge drag takes only its action.
TEST_F(Gestures, ADragOfASelectedActionMovesAllSelectedAsOneStep) {
    load(projectOf({{"A1", 90, 30, 0}, {"A2", 300, 40, 1}, {"A3", 10, 30, 2}, {"A4", 200, 30, 3}}));
    const BarLayout l = bar();
    const QPointF grab = l.rectFor(action("A1")).center();
    c.select("A1");
    c.select("A2", true);
    tapDown(c, size, grab, false);
    EXPECT_EQ(c.project().viewState.selectedIds, (QStringList{"A1", "A2"})) << "the press keeps the selection";

    drag(grab, grab + QPointF(50, 0)); // 18° later …
    EXPECT_DOUBLE_EQ(action("A1").startAngle, 108);
    EXPECT_DOUBLE_EQ(action("A2").startAngle, 318);
    s.update(size, grab + QPointF(100, 0), {50, 0}, {}); // … and 36°: A2 stops the group at its end
    EXPECT_DOUBLE_EQ(action("A2").startAngle, 320);
    EXPECT_DOUBLE_EQ(action("A1").startAngle, 110);
    EXPECT_EQ(action("A3").startAngle, 10);
    EXPECT_EQ(c.project().viewState.selectedIds, (QStringList{"A1", "A2"}));
    s.end();
    c.undo();
    EXPECT_EQ(action("A1").startAngle, 90);
    EXPECT_EQ(action("A2").startAngle, 300);
    EXPECT_FALSE(c.canUndo());

    // Down a row: both go one lane on, A2 into a new lane after the last.
    drag(grab, {grab.x(), l.yForLane(1) + 11});
    EXPECT_EQ(action("A1").layer, 1);
    EXPECT_EQ(action("A2").layer, 2);
    EXPECT_TRUE(s.dropAllowed());
    s.end();
    c.undo();

    const QRectF r = l.rectFor(action("A1"));
    s.start(size, {r.right() - 2, r.center().y()});
    EXPECT_EQ(s.mode(), DragMode::resize);
    EXPECT_EQ(c.project().viewState.selectedIds, QStringList{"A1"});
}

TEST_F(Gestures, RefusedLaneChangeLeavesTheActionAndMarksTheLane) {
    for (const ViewMode mode : {ViewMode::bar, ViewMode::circular}) {
        load(projectOf({{"A1", 90, 30, 0}, {"A2", 100, 30, 1}}, {}, mode));
        const int steps = c.canUndo();
        if (mode == ViewMode::bar) {
            const BarLayout l = bar();
            const QPointF grab = l.rectFor(action("A1")).center();
            drag(grab, {grab.x(), l.yForLane(1) + 11});
        } else {
            const CircularLayout l = ring();
            drag(polar(l.center(), l.radiusFor(0), 105), polar(l.center(), l.radiusFor(1), 105), Qt::ShiftModifier);
        }
        EXPECT_EQ(action("A1").layer, 0);
        EXPECT_EQ(s.dropLane(), 1);
        EXPECT_FALSE(s.dropAllowed());
        EXPECT_EQ(c.status(), "轨道 L2 在该时间段已有动作，无法放入");
        EXPECT_EQ(int(c.canUndo()), steps);
        s.end();
    }
}

TEST_F(Gestures, OnlyAMovedBodyNamesTheMovingAction) {
    for (const ViewMode mode : {ViewMode::bar, ViewMode::circular}) {
        const Project p = projectOf({{"A1", 90, 120, 0}}, {}, mode);
        const auto at = [&](double angle) {
            return mode == ViewMode::bar ? QPointF(bar().xFor(angle), bar().yFor(0) + 11)
                                         : polar(ring().center(), ring().radiusFor(0), angle);
        };
        const std::pair<double, QString> cases[] = {{150, "A1"}, {209, ""}, {91, ""}}; // body, end edge, start edge
        for (const auto &[angle, moving] : cases) {
            load(p);
            drag(at(angle), at(angle + 5));
            EXPECT_EQ(s.movingId(), moving) << int(mode) << " @ " << angle;
            s.end();
            EXPECT_EQ(s.movingId(), "");
        }
        // A press on nothing pans.
        load(p);
        drag(at(300), at(310));
        EXPECT_EQ(s.movingId(), "");
        s.end();
    }
}

TEST_F(Gestures, ZoneBoundaryDragReaches400WithoutUndoSteps) {
    load(projectOf({{"A1", 10, 20, 0}}, defaultPhaseZones()));
    const QPointF grab(xAt(360) - 2, 110); // end of the last quarter
    s.start(size, grab);
    EXPECT_EQ(s.zoneIndex(), 3);
    EXPECT_EQ(s.mode(), DragMode::none);
    s.update(size, {xAt(383.7), 110}, {}, {});
    EXPECT_DOUBLE_EQ(c.project().phaseZones[3].endAngle, 384);
    EXPECT_EQ(s.guideAngle(), 384);
    s.update(size, {xAt(470), 110}, {}, {});
    EXPECT_DOUBLE_EQ(c.project().phaseZones[3].endAngle, 400);
    EXPECT_EQ(c.status(), "调整相位分区");
    EXPECT_FALSE(c.canUndo());
    s.end();
    EXPECT_EQ(s.zoneIndex(), -1);
}

TEST_F(Gestures, ASharedZoneBoundaryMovesBothEdges) {
    QList<PhaseZone> zones = defaultPhaseZones();
    zones << PhaseZone{.name = "x", .startAngle = 300, .endAngle = 330}; // overlaps, shares nothing
    load(projectOf({{"A1", 10, 20, 0}}, zones));
    const struct {
        double from, to;
        QList<std::pair<double, double>> want;
    } cases[] = {
        {90, 100.2, {{0, 100}, {100, 180}, {180, 270}, {270, 360}, {300, 330}}},
        {270, 250, {{0, 90}, {90, 180}, {180, 250}, {250, 360}, {300, 330}}},
        {330, 340, {{0, 90}, {90, 180}, {180, 270}, {270, 360}, {300, 340}}},
    };
    for (const auto &k : cases) {
        load(projectOf({{"A1", 10, 20, 0}}, zones));
        s.start(size, {xAt(k.from) + 1, 110});
        s.update(size, {xAt(k.to), 110}, {}, {});
        s.end();
        QList<std::pair<double, double>> got;
        for (const PhaseZone &z : c.project().phaseZones) got.append({z.startAngle, z.endAngle});
        EXPECT_EQ(got, k.want) << k.from;
    }
}

TEST_F(Gestures, DragOnEmptyCanvasPansByTheScreenDelta) {
    load(projectOf({{"A1", 10, 20, 0}}));
    s.start(size, {xAt(300), 600});
    s.update(size, {xAt(300) + 7, 590}, {14, -20}, {});
    EXPECT_EQ(c.project().viewState.panX, 14);
    EXPECT_EQ(c.project().viewState.panY, -20);
    EXPECT_FALSE(c.canUndo());
}

TEST_F(Gestures, CircularDragsFollowThePointerAngleFromTheGrab) {
    load(withGrid(projectOf({{"A1", 100, 60, 0}, {"A2", 10, 30, 1}, {"A3", 250, 30, 2}}, {}, ViewMode::circular), 5));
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
    // Shift moves it to the ring under the pointer, which shows as the drop lane.
    drag(polar(l.center(), r0, 170), polar(l.center(), l.radiusFor(1) + 3, 175), Qt::ShiftModifier);
    EXPECT_EQ(action("A1").layer, 1);
    EXPECT_EQ(s.dropLane(), 1);
    EXPECT_TRUE(s.dropAllowed());
    s.end();
    EXPECT_EQ(s.dropLane(), std::nullopt);
    // Outside the outermost ring: a new ring.
    const CircularLayout two = ring();
    drag(polar(two.center(), two.radiusFor(1), 170), polar(two.center(), two.rMax() + two.pitch(), 170), Qt::ShiftModifier);
    EXPECT_EQ(action("A1").layer, 3);
    s.end();

    // More than half a turn back keeps going that way: A3 from 250° to 50°, not to 330°.
    const CircularLayout now = ring();
    const double r2 = now.radiusFor(2);
    s.start(size, polar(now.center(), r2, 265));
    for (const double a : {165, 65}) s.update(size, polar(now.center(), r2, a), {}, {});
    EXPECT_NEAR(action("A3").startAngle, 50, 1e-9);
    s.end();
}

TEST_F(Gestures, ADragIsOneUndoStepAndCancellingItLeavesNone) {
    load(projectOf({{"A1", 90, 30, 0}}));
    const QPointF grab = bar().rectFor(action("A1")).center();
    const auto moveThrough = [&](std::initializer_list<int> dxs) {
        s.start(size, grab);
        for (int dx : dxs) s.update(size, grab + QPointF(dx, 0), {}, {});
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

TEST_F(Gestures, TapsSelectToggleAndClearOnlyWhenReleasedWithoutDragging) {
    load(projectOf({{"A1", 90, 30, 0}, {"A2", 200, 30, 0}}));
    const BarLayout l = bar();
    const QPointF a1 = l.rectFor(action("A1")).center(), a2 = l.rectFor(action("A2")).center(), empty(xAt(300), 600);
    const struct {
        QPointF p;
        bool toggle;
        QStringList want;
    } steps[] = {
        {a1, false, {"A1"}}, {a2, true, {"A1", "A2"}}, {a1, true, {"A2"}}, {a1, false, {"A1"}},
        {a2, true, {"A1", "A2"}}, {a2, false, {"A2"}}, {empty, true, {}},
    };
    for (const auto &k : steps) {
        tapDown(c, size, k.p, k.toggle);
        tapUp(c, size, k.p, k.toggle);
        EXPECT_EQ(c.project().viewState.selectedIds, k.want);
    }

    // A press on nothing that becomes a pan keeps the selection.
    c.select("A1");
    tapDown(c, size, empty, false);
    drag(empty, empty + QPointF(30, 0));
    s.end();
    EXPECT_EQ(c.project().viewState.selectedIds, QStringList{"A1"});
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
    // A new action lands on the grid, by 359°.
    const struct {
        double step;
        bool grid;
        double angle, want;
    } grid[] = {{1, true, 236.12146, 236}, {15, true, 236.12146, 240}, {15, false, 236.12146, 236.12146},
                {15, true, 359.9, 345}, {1, true, 359.9, 359}};
    for (const auto &k : grid)
        EXPECT_NEAR(doubleTapAt(withGrid(bar, k.step, k.grid), size, {xAt(k.angle), 600}).angle, k.want, 1e-9) << k.angle;

    EXPECT_EQ(menuTargetAt(bar, size, {xAt(45), 100}).zone, 0);
    EXPECT_EQ(menuTargetAt(bar, size, onAction).action->id, "A1");
    const MenuTarget none = menuTargetAt(bar, size, {xAt(300), 600});
    EXPECT_EQ(none.zone, -1);
    EXPECT_EQ(none.action, std::nullopt);

    // The circular view's zones are on its zone ring; its angle is the pointer's around the centre.
    const Project ring = bar.copyWith({.viewState = bar.viewState.copyWith({.mode = ViewMode::circular})});
    const CircularLayout rl(ring, size);
    const QPointF c = rl.center();
    EXPECT_EQ(menuTargetAt(ring, size, polar(c, rl.zoneRingR(), 45)).zone, 0);
    EXPECT_EQ(doubleTapAt(ring, size, polar(c, rl.zoneRingR() + 10, 45)).zone, 0);
    EXPECT_EQ(menuTargetAt(ring, size, polar(c, rl.zoneRingR() + 12, 45)).zone, -1);
    EXPECT_EQ(menuTargetAt(ring, size, polar(c, rl.zoneRingR(), 135)).zone, -1);
    EXPECT_EQ(menuTargetAt(ring, size, polar(c, rl.radiusFor(0), 195)).action->id, "A1");
    EXPECT_NEAR(doubleTapAt(ring, size, c + QPointF(200, 0)).angle, 90, 1e-9);
}

TEST(CanvasTargets, CursorShowsZoneBoundariesAndEdgeBandsInBothViews) {
    const Project bar = projectOf({{"A1", 90, 90, 0}}, defaultPhaseZones());
    const QRectF r = BarLayout(bar, size).rectFor(bar.actions[0]);
    const double y = r.center().y();
    const struct {
        QPointF p;
        Qt::CursorShape want;
    } cases[] = {
        {{r.right() + 3, y}, Qt::SizeHorCursor}, {{r.left() + 7, y}, Qt::SizeHorCursor}, // the whole grab band
        {{r.left() + 9, y}, Qt::ArrowCursor},    {{xAt(90) + 4, 100}, Qt::SizeHorCursor}, // a zone boundary
        {{xAt(45), 100}, Qt::ArrowCursor},
    };
    for (const auto &k : cases) EXPECT_EQ(cursorAt(bar, size, k.p), k.want) << k.p.x() << " " << k.p.y();

    // Along the ring, the resize cursor nearest its direction at the edge.
    const Project ring = projectOf({{"A1", 0, 90, 0}, {"A2", 135, 90, 1}}, {}, ViewMode::circular);
    const CircularLayout l(ring, size);
    const struct {
        int layer;
        double angle;
        Qt::CursorShape want;
    } edges[] = {{0, 0.5, Qt::SizeHorCursor},  {0, 89.5, Qt::SizeVerCursor},   {1, 135.5, Qt::SizeBDiagCursor},
                 {1, 224.5, Qt::SizeFDiagCursor}, {0, 45, Qt::ArrowCursor}};
    for (const auto &k : edges)
        EXPECT_EQ(cursorAt(ring, size, polar(l.center(), l.radiusFor(k.layer), k.angle)), k.want) << k.angle;
}
