/*
 * Tests chart geometry. BarLayout maps angles to x and layers to rows of a fixed-pitch grid, and
 * CircularLayout maps layers to ring radii. Free functions fold, split, overlap, draw and grid
 * angle ranges on the 360° cycle. The helpers build projects from bare actions where only id,
 * layer, start and duration matter. Expected numbers are worked from the wide canvas, whose plot
 * spans 1000 units (1/0.36 units per degree), from a bar height of 22 and from an innermost ring
 * at radius 58.
 */
#include "layout/layout.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <tuple>

using namespace tamsel;

namespace {

// Duration defaults to 10°; the layer is used as given, so tests can leave gaps between layers.
Action act(const char *id, int layer, double start, double duration = 10) {
    return Action{.id = QString::fromLatin1(id), .startAngle = start, .durationAngle = duration, .layer = layer};
}

Project withActions(std::initializer_list<Action> actions) {
    Project p;
    p.actions = ActionList(QList<Action>(actions));
    return p;
}

QStringList ids(const QList<Action> &actions) {
    QStringList out;
    for (const Action &a : actions) out << a.id;
    return out;
}

// A null pointer gives an empty string, so a miss compares equal to "".
QString idOf(const Action *a) { return a ? a->id : QString(); }

void expectNear(QPointF got, QPointF want, double tol = 1e-9) {
    EXPECT_NEAR(got.x(), want.x(), tol);
    EXPECT_NEAR(got.y(), want.y(), tol);
}

// Width 1266 gives a 1000-unit plot from x 210 to 1210.
const QSizeF wide(1266, 800);

} // namespace

// ---- Bar layout ----

TEST(LayoutBar, EmptyProjectHasNoLanesAndFindsNothing) {
    const BarLayout l(Project{}, wide);
    EXPECT_TRUE(l.lanes().isEmpty());
    EXPECT_TRUE(l.ordered().isEmpty());
    // Even with no lanes the pitch is 52, the top of its range.
    EXPECT_EQ(l.pitch(), 52);
    // laneAt falls back to layer 0 when there are no lanes at all.
    for (double y : {-1000.0, 0.0, 210.0, 5000.0}) EXPECT_EQ(l.laneAt(y), 0) << y;
    EXPECT_EQ(l.hitTest({300, 220}), nullptr);
    EXPECT_TRUE(l.actionsInLane(0).isEmpty());
}

TEST(LayoutBar, PitchFollowsHeightWithinLimits) {
    struct Case { double height; int lanes; double pitch; };
    // The pitch follows the height and is clamped: with 4 lanes, 700 gives 44, 760 gives 50 and
    // 800 gives 52; with 1 lane, 300 clamps to 44 and 5000 to 52.
    const Case cases[] = {{800, 4, 52}, {700, 4, 44}, {760, 4, 50}, {300, 1, 44}, {5000, 1, 52}};
    for (const Case &c : cases) {
        Project p;
        // Layers 0, 3, 6, 9 are spaced apart but still count as one lane each.
        for (int i = 0; i < c.lanes; ++i) p.actions.append(act("A", i * 3, 0));
        EXPECT_DOUBLE_EQ(BarLayout(p, {1266, c.height}).pitch(), c.pitch) << c.height << " " << c.lanes;
    }
}

TEST(LayoutBar, SparseLayersGiveConsecutiveRows) {
    // Distinct layers 7, 0, 2 become rows sorted ascending: 0, 2, 7.
    const BarLayout l(withActions({act("C", 7, 0), act("A", 0, 0), act("B2", 2, 50), act("B1", 2, 10)}), wide);
    const double p = l.pitch();
    EXPECT_EQ(l.lanes(), QList<int>({0, 2, 7}));
    EXPECT_EQ(l.laneIndexOf(2), 1);
    EXPECT_EQ(l.laneIndexOf(5), -1);
    EXPECT_DOUBLE_EQ(l.yForLane(0), 210);
    EXPECT_DOUBLE_EQ(l.yForLane(7), 210 + 2 * p);
    EXPECT_DOUBLE_EQ(l.yForLane(5), 210 - p); // unknown layer: one row above the first
    // Within a lane actions come by start: B1 at 10° before B2 at 50°.
    EXPECT_EQ(ids(l.actionsInLane(2)), QStringList({"B1", "B2"}));
    EXPECT_TRUE(l.actionsInLane(5).isEmpty());

    // Row boundaries lie half a pitch around each row top; halves round away from zero.
    const std::pair<double, int> cases[] = {
        {210 + 2 * p, 7}, {210 + 0.49 * p, 0}, {210 + 0.5 * p, 2}, {210 - 0.49 * p, 0},
        {210 - 0.5 * p, 0}, {-500, 0}, {210 + 1.5 * p, 7}, {5000, 7}};
    // The row index is (y − 210) / pitch rounded, then clamped to the rows present: 0.5 pitch
    // rounds to row 1 (layer 2), −0.5 rounds to −1 and clamps to layer 0, and 1.5 rounds to 2
    // (layer 7).
    for (auto [y, lane] : cases) EXPECT_EQ(l.laneAt(y), lane) << y;
}

TEST(LayoutBar, AngleAxisPinsToThePlot) {
    const BarLayout l(Project{}, wide);
    EXPECT_EQ(l.plotLeft(), 210);
    EXPECT_EQ(l.plotRight(), 1210);
    EXPECT_EQ(l.span(), 1000);
    const std::pair<double, double> xs[] = {{0, 210}, {90, 460}, {360, 1210}, {400, 1210}, {-5, 210}};
    // xFor is 210 + angle × 1000 / 360 with the angle clamped to 0..360, so 90° gives 460; angleAt
    // is the clamped inverse, so 710 gives 180°.
    for (auto [angle, x] : xs) EXPECT_DOUBLE_EQ(l.xFor(angle), x) << angle;
    const std::pair<double, double> angles[] = {{100, 0}, {210, 0}, {710, 180}, {1210, 360}, {2000, 360}};
    for (auto [x, angle] : angles) EXPECT_DOUBLE_EQ(l.angleAt(x), angle) << x;
    for (double a : {0.0, 12.5, 359.9}) EXPECT_NEAR(l.angleAt(l.xFor(a)), a, 1e-9) << a;

    // A canvas narrower than its margins must not hand out NaN angles.
    EXPECT_EQ(BarLayout(Project{}, {266, 800}).angleAt(210), 0);
}

TEST(LayoutBar, OrderIsLayerThenStartThenId) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const Project p = withActions({act("n2", 0, nan), act("n1", 0, nan), act("y", 0, 0.0), act("z", 0, -0.0),
                                   act("b", 0, 5), act("a", 0, 5), act("B", 0, 5), act("A9", 0, 7), act("A10", 0, 7),
                                   act("k", 0, -std::numeric_limits<double>::infinity()), act("m", -1, 300)});
    // Layer first, so m at −1 leads; −∞ starts before −0.0, and −0.0 before 0.0. Equal starts
    // compare ids by code unit, so B < a < b and A10 < A9. NaN starts sort last, by id.
    const QStringList want = {"m", "k", "z", "y", "B", "a", "b", "A10", "A9", "n1", "n2"};
    EXPECT_EQ(ids(orderActions(p)), want);
    EXPECT_EQ(ids(BarLayout(p, wide).ordered()), want);
    // Ordering works on a copy; the project's own list is unchanged.
    EXPECT_EQ(p.actions.first().id, "n2"); // the project's own list keeps its order
}

TEST(LayoutBar, RectsAreCutAtTheCycleEndAndKeepAMinimumWidth) {
    // Layers 0 and 4 become rows 0 and 1, so layer 4's top is 210 + pitch.
    const BarLayout l(withActions({act("A", 0, 0), act("B", 4, 0)}), wide);
    struct Case { double start, duration; int layer; QRectF rect; };
    const Case cases[] = {
        {90, 90, 0, {460, 210, 250, 22}},
        {350, 30, 4, {210 + 350 / 0.36, 210 + l.pitch(), 1000 - 350 / 0.36, 22}},
        {100, 0.1, 0, {210 + 100 / 0.36, 210, 3, 22}},
        {400, 10, 0, {1210, 210, 3, 22}},
        {-20, 30, 0, {210, 210, 10 / 0.36, 22}},
    };
    // Using 1/0.36 units per degree: 90..180° gives x 460 and width 250. 350° + 30 is cut at 1210.
    // A 0.1° bar is widened to 3, as is one starting at 400°, which is pinned to 1210. A start of
    // −20° is clamped to 210, leaving only 10° of width.
    for (const Case &c : cases) {
        const QRectF r = l.rectFor(act("X", c.layer, c.start, c.duration));
        EXPECT_NEAR(r.left(), c.rect.left(), 1e-9) << c.start;
        EXPECT_NEAR(r.top(), c.rect.top(), 1e-9) << c.start;
        EXPECT_NEAR(r.width(), c.rect.width(), 1e-9) << c.start;
        EXPECT_EQ(r.height(), c.rect.height()) << c.start;
    }
}

TEST(LayoutBar, HitTestUsesAFourUnitMarginOnEverySide) {
    // A 0.1° action is drawn 3 wide, so nearly all of its target is margin.
    const BarLayout l(withActions({act("T", 0, 100, 0.1)}), wide);
    // The single bar is 3 wide and 22 high, at row top 210.
    const QRectF r = l.rectFor(l.ordered().first());
    const double mx = r.center().x();
    // The target reaches 4 beyond the bar on every side: its left and top edges count as a hit,
    // its right and bottom edges (+4, and 22 + 4 = 26) do not.
    const std::pair<QPointF, bool> cases[] = {
        {{r.left() - 4, 215}, true},    {{r.left() - 4.01, 215}, false},
        {{r.right() + 3.99, 215}, true}, {{r.right() + 4, 215}, false},
        {{mx, r.top() - 3.9}, true},    {{mx, r.top() - 4}, true},     {{mx, r.top() - 4.1}, false},
        {{mx, r.top() + 25.9}, true},   {{mx, r.top() + 26}, false},
    };
    for (auto [point, hit] : cases) EXPECT_EQ(l.hitTest(point) != nullptr, hit) << point.x() << "," << point.y();
}

TEST(LayoutBar, HitTestFindsTheBarOnTop) {
    // Document order is the reverse of drawing order here, so a hit test that
    // walked the project's list would pick the other action.
    const BarLayout l(withActions({act("late", 0, 120, 50), act("early", 0, 100, 50), act("B", 1, 200, 20),
                                   act("A", 1, 200, 20), act("wrap", 2, 350, 30)}),
                      wide);
    // Tests a point on the bar's vertical middle, 11 below the row top.
    const auto at = [&](double angle, int layer) { return idOf(l.hitTest({l.xFor(angle), l.yForLane(layer) + 11})); };
    // early covers 100..150° and late 120..170°, and late is drawn later; at 110° only early
    // covers, at 130° both do and late wins.
    EXPECT_EQ(at(110, 0), "early");
    EXPECT_EQ(at(130, 0), "late");
    EXPECT_EQ(at(210, 1), "B"); // equal start: the larger id is drawn last
    EXPECT_EQ(at(355, 2), "wrap");
    EXPECT_EQ(at(5, 2), ""); // the part beyond 360° is not hit-tested
    EXPECT_EQ(at(300, 0), "");

    // The pointer refers into ordered(), where late is second after early on layer 0.
    const Action *hit = l.hitTest({l.xFor(130), l.yForLane(0)});
    ASSERT_NE(hit, nullptr);
    EXPECT_EQ(hit, &l.ordered()[1]);
}

TEST(LayoutBar, LinkRoutesRunAlongTheRowOrAroundTheLanesBetween) {
    // Rows at 210, 262, 314, 366 (pitch 52), bar centres 11 below; 36° is 100 units.
    const BarLayout l(withActions({act("A1", 0, 36, 72),   // 0: x 310…510
                                   act("A2", 0, 144, 36),  // 1: 610…710
                                   act("A3", 1, 180, 36),  // 2: 710…810
                                   act("A4", 3, 216, 36),  // 3: 810…910
                                   act("B", 2, 0, 288),    // 4: 210…1010, the lane a detour goes round
                                   act("A5", 0, 0, 18),    // 5: 210…260
                                   act("A6", 0, 108, 36),  // 6: 510…610, touching A1
                                   act("A7", 3, 342, 18)}), // 7: 1160…1210
                      wide);
    // Eight actions on layers 0..3 give four rows and the full 52 pitch.
    ASSERT_EQ(l.pitch(), 52);
    struct Case {
        const char *what;
        qsizetype from, to;
        DepType type;
        int stagger;
        QList<QPointF> line;
        QPointF direction, chip; // the chip 60 wide
    };
    // Worked from the bar spans above. A line starts and ends 2 from the bar ends, and the chip
    // sits 20 above the midpoint: (512 + 608) / 2 = 560. Row changes leave 9 inside the
    // predecessor's edge, turn halfway between rows at 247, and land 14 into the successor.
    // Detours run 28 beyond B's end at 1010 (x 1038); each stagger step adds 4 (1054). A7 ends at
    // the plot end, so the run uses 210 − 28 = 182. Chips centre on the last horizontal run, such
    // as (1038 + 824) / 2 = 931.
    const Case cases[] = {
        {"same row, ahead", 0, 1, DepType::fs, 0, {{512, 221}, {608, 221}}, {1, 0}, {560, 201}},
        {"same row, behind: to the successor's end", 0, 5, DepType::fs, 0, {{512, 221}, {262, 221}}, {-1, 0},
         {387, 201}},
        {"same row, touching: no room, so the chip goes beside the tip", 0, 6, DepType::fs, 0,
         {{510, 221}, {510, 221}}, {1, 0}, {546, 221 - 20}},
        {"next row down", 0, 2, DepType::fs, 0, {{501, 234}, {501, 247}, {724, 247}, {724, 259}}, {0, 1},
         {612.5, 247}},
        {"next row up, from the start edge", 2, 0, DepType::ss, 0, {{719, 260}, {719, 247}, {324, 247}, {324, 235}},
         {0, -1}, {521.5, 247}},
        {"round the lanes between, on the right", 0, 3, DepType::fs, 0,
         {{501, 234}, {501, 246}, {1038, 246}, {1038, 360}, {824, 360}, {824, 363}}, {0, 1}, {931, 348}},
        {"staggered by the links before it", 0, 3, DepType::fs, 4,
         {{501, 234}, {501, 246}, {1054, 246}, {1054, 360}, {824, 360}, {824, 363}}, {0, 1}, {939, 348}},
        {"on the left when the right runs into the plot end", 0, 7, DepType::fs, 0,
         {{501, 234}, {501, 246}, {182, 246}, {182, 360}, {1174, 360}, {1174, 363}}, {0, 1}, {678, 348}},
    };
    for (const Case &c : cases) {
        // From and to use the action list's order, as numbered in the comments above, with their
        // lane indices passed alongside.
        const BarRoute r = l.linkRoute(c.from, c.to, l.laneIndexAt(c.from), l.laneIndexAt(c.to), c.type, c.stagger);
        ASSERT_EQ(r.line.size(), c.line.size()) << c.what;
        for (qsizetype i = 0; i < c.line.size(); ++i) expectNear(r.line[i], c.line[i]);
        expectNear(r.tip, c.line.last());
        expectNear(r.direction, c.direction);
        expectNear(r.chipAt(60), c.chip);
        // expectNear carries no case name, so a failure is labelled here with the case's
        // description.
        if (HasFailure()) FAIL() << c.what;
    }
}

// ---- Circular layout ----

TEST(LayoutCircular, PitchAndRingWidthFollowTheShorterSide) {
    struct Case { QSizeF size; int lanes; double pitch, ringWidth; };
    // On a 1200 × 700 canvas the shorter side is 700. The pitch stays within 32..52 and is 44 for
    // 0 or 1 lanes; 7 lanes on the 700-wide canvas share 218 units over 6 gaps. The ring width is
    // 0.45 of the pitch clamped to 15..18: 52 gives 23.4 → 18, 32 gives 14.4 → 15, 36.33 gives
    // 16.35.
    const Case cases[] = {
        {{1200, 700}, 5, 52, 18},
        {{1200, 700}, 10, 32, 15},
        {{700, 1200}, 7, 218.0 / 6, 218.0 / 6 * 0.45},
        {{1200, 700}, 1, 44, 18},
        {{1200, 700}, 0, 44, 18},
        {{100, 100}, 3, 32, 15},
    };
    for (const Case &c : cases) {
        Project p;
        for (int i = 0; i < c.lanes; ++i) p.actions.append(act("A", i, 0));
        const CircularLayout l(p, c.size);
        EXPECT_DOUBLE_EQ(l.pitch(), c.pitch) << c.lanes;
        EXPECT_DOUBLE_EQ(l.ringWidth(), c.ringWidth) << c.lanes;
        EXPECT_EQ(l.th(), l.ringWidth());
    }
    // The centre lies 18 below the canvas middle.
    expectNear(CircularLayout(Project{}, {1200, 700}).center(), {600, 368});
}

TEST(LayoutCircular, EmptyProjectKeepsTheInnerRing) {
    const CircularLayout l(Project{}, {1200, 700});
    // With no lanes the innermost ring stays at radius 58, and the tick radius is rMax + 9 + 38.
    EXPECT_EQ(l.rMax(), 58);
    EXPECT_EQ(l.tickR(), 58 + 9 + 38);
    EXPECT_EQ(l.radiusFor(3), 58);
    EXPECT_EQ(l.laneAtRadius(200), 0);
    EXPECT_EQ(l.hitTest(polar(l.center(), 58, 10)), nullptr);
}

TEST(LayoutCircular, RadiiFollowLaneIndices) {
    const CircularLayout l(withActions({act("C", 7, 0), act("A", 0, 0), act("B", 2, 0)}), {1200, 700});
    const double p = l.pitch();
    ASSERT_EQ(p, 52);
    EXPECT_EQ(l.lanes(), QList<int>({0, 2, 7}));
    // A ring's radius is 58 + lane index × pitch: layer 2 is index 1.
    EXPECT_EQ(l.radiusFor(2), 58 + p);
    EXPECT_EQ(l.radiusFor(5), 58); // unknown layers fall to the innermost ring
    EXPECT_EQ(l.rMax(), 58 + 2 * p);
    EXPECT_EQ(l.tickR(), 58 + 2 * p + 9 + 38);
    const std::pair<double, int> cases[] = {
        {0, 0}, {58 + 0.49 * p, 0}, {58 + 0.5 * p, 2}, {58 + 1.5 * p, 7}, {2000, 7}, {-1, 0}};
    // As with bar rows: (r − 58) / pitch rounded halves away from zero, then clamped, so radius 0
    // and −1 give layer 0.
    for (auto [r, lane] : cases) EXPECT_EQ(l.laneAtRadius(r), lane) << r;
}

TEST(LayoutCircular, HitTestNeedsTheRingAndTheArc) {
    // Rings at 58 (A, B) and 110 (C, which wraps to 40°); ring width 18, so 12 units of radial slack.
    const CircularLayout l(withActions({act("A", 0, 10, 40), act("B", 0, 30, 40), act("C", 1, 300, 100)}),
                           {1200, 700});
    // Layer 1 is lane index 1, at 58 + 52 = 110.
    ASSERT_EQ(l.radiusFor(1), 110);
    struct Case { double r, angle; const char *id; };
    const Case cases[] = {
        {58, 40, "B"},      // both A and B cover 40° equally well: the later one, drawn on top, wins
        {58, 60, "B"},
        {58, 9.6, "A"},     {58, 9.4, ""},   // half a degree of slack before the start
        {69.99, 20, "A"},   {70.01, 20, ""}, // and ring width / 2 + 3 radially
        {46.01, 20, "A"},   {45.99, 20, ""},
        {84, 40, ""},
        {110, 350, "C"},    {110, 20, "C"},  {110, 40.4, "C"}, {110, 40.6, ""}, {110, 299.6, "C"},
        {110, 200, ""},
    };
    // A point hits when it lies within 18 / 2 + 3 = 12 of a ring's radius and within 0.5° of an
    // arc the action covers. C covers 300..360° and 0..40°, so 350° and 20° hit while 200° misses.
    for (const Case &c : cases)
        EXPECT_EQ(idOf(l.hitTest(polar(l.center(), c.r, c.angle))), c.id) << c.r << " @ " << c.angle;

    const Action *hit = l.hitTest(polar(l.center(), 58, 40));
    ASSERT_NE(hit, nullptr);
    // Unlike the bar layout, the pointer refers into project().actions, where B is at index 1.
    EXPECT_EQ(hit, &l.project().actions[1]);
}

TEST(LayoutCircular, LinkRoutesGoRoundBetweenTheRingsOrOutsideThemAll) {
    // Rings at 58, 110 and 162, ring width 18; the predecessor P ends at 90°.
    const CircularLayout l(withActions({act("P", 0, 0, 90), act("Near", 1, 120), act("Short", 1, 100),
                                        act("Far", 2, 200), act("Touching", 1, 90), act("Inward", 0, 150),
                                        act("Q", 1, 300, 100)}),
                           {1200, 700});
    ASSERT_EQ(l.rMax(), 162);
    const QPointF c = l.center();
    struct Case {
        const char *what;
        qsizetype from, to;
        double routeR, tipR;
        bool stub;
        double labelR, labelAngle;
    };
    // routeR 84 is midway between rings 58 and 110, and 186 is 24 outside the outermost ring. The
    // tip sits 13 from the successor's ring on the route side (97, 71, 175). Short hops of 10° and
    // 20° are labelled 19 from the ring (129, 77), and a 30° hop is labelled on the route. Label
    // angles are midpoints: (90 + 120) / 2 = 105, and Q's end clamped to 360 gives (360 + 150) / 2
    // = 255.
    const Case cases[] = {
        {"neighbours: between the rings, the tip inside the outer one", 0, 1, 84, 97, false, 84, 105},
        {"a short hop labels outside the successor's ring", 0, 2, 84, 97, false, 129, 95},
        {"far apart: outside every ring", 0, 3, 186, 175, false, 186, 145},
        {"touching: a stub from the routing side", 0, 4, 84, 97, true, 84, 90},
        {"inward: the tip outside the inner ring, a short hop labelled outside it", 1, 5, 84, 71, false, 77, 140},
        {"the predecessor's end counts at most 360°", 6, 5, 84, 71, false, 84, 255},
    };
    for (const Case &k : cases) {
        const Action &p = l.project().actions[k.from], &s = l.project().actions[k.to];
        const CircularRoute r = l.linkRoute(p, s);
        // The predecessor's end is clamped to 360°, as the last case checks with Q's 300 + 100.
        const double e = std::min(p.startAngle + p.durationAngle, 360.0);
        EXPECT_EQ(r.fromAngle, e);
        EXPECT_EQ(r.toAngle, s.startAngle);
        EXPECT_DOUBLE_EQ(r.routeR, k.routeR);
        EXPECT_DOUBLE_EQ(r.tipR, k.tipR);
        EXPECT_EQ(r.stub, k.stub);
        EXPECT_DOUBLE_EQ(r.labelR, k.labelR);
        EXPECT_DOUBLE_EQ(r.labelAngle, k.labelAngle);
        expectNear(r.tip, polar(c, k.tipR, s.startAngle));
        // Out along the predecessor's end and in along the successor's start, or the stub alone.
        const QPointF from = k.stub ? polar(c, k.tipR + (k.tipR > r.toR ? 28 : -28), s.startAngle) : polar(c, r.fromR, e);
        expectNear(r.runs.first().p1(), from);
        expectNear(r.runs.last().p2(), r.tip);
        ASSERT_EQ(r.runs.size(), k.stub ? 1 : 2);
        if (!k.stub) {
            expectNear(r.runs.first().p2(), polar(c, k.routeR, e));
            expectNear(r.runs.last().p1(), polar(c, k.routeR, s.startAngle));
        }
        // The direction is the last run's vector, compared without normalising.
        const QPointF d = r.tip - r.runs.last().p1();
        expectNear(r.direction, d);
        if (HasFailure()) FAIL() << k.what;
    }
}

// ---- Angle functions ----

TEST(LayoutAngles, PolarAndAngleOfAreInverse) {
    const QPointF c(100, 200);
    // 0° points up and angles grow clockwise on screen (y down), so 90° is to the right.
    const std::pair<double, QPointF> cases[] = {{0, {100, 150}}, {90, {150, 200}}, {180, {100, 250}}, {270, {50, 200}}};
    for (auto [angle, point] : cases) {
        expectNear(polar(c, 50, angle), point);
        EXPECT_NEAR(angleOf(c, point), angle, 1e-9) << angle;
    }
    for (double a : {0.0, 45.5, 123.25, 359.9}) EXPECT_NEAR(angleOf(c, polar(c, 30, a)), a, 1e-9) << a;

    // Just left of straight up is nearly a full turn, never negative nor 360.
    EXPECT_NEAR(angleOf(c, {99.99, 150}), 360, 0.05);
    // Tiny negative x offsets put the raw angle just under 360; the result must still be folded
    // into 0 ≤ a < 360.
    for (double dx : {-1e-9, -1e-16, -1e-20}) {
        const double a = angleOf({0, 0}, {dx, -1});
        EXPECT_TRUE(a >= 0 && a < 360) << dx << " gives " << a;
    }
}

TEST(LayoutAngles, SplitArcsCutAtTheCycleEnd) {
    using Arcs = QList<std::pair<double, double>>;
    const std::pair<std::pair<double, double>, Arcs> cases[] = {
        {{350, 380}, {{350, 360}, {0, 20}}},
        {{10, 360}, {{10, 360}}},
        {{0, 0}, {{0, 0}}},
        {{300, 400}, {{300, 360}, {0, 40}}},
    };
    // Parts past 360° restart at 0, an end of exactly 360 stays in one piece, and a zero-length
    // range is kept as a single zero arc.
    for (const auto &[range, arcs] : cases) EXPECT_EQ(splitArcs(range.first, range.second), arcs) << range.first;
}

TEST(LayoutAngles, CoveredArcsFoldEachActionOntoOneCycle) {
    using Arcs = QList<std::pair<double, double>>;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const std::tuple<double, double, Arcs> cases[] = {
        {11, 3, {{11, 14}}},
        {300, 120, {{300, 360}, {0, 60}}},
        {400, 50, {{40, 90}}},
        {-10, 20, {{350, 360}, {0, 10}}},
        {90, 360, {{0, 360}}},
        {100, 0, {}},
        {100, -20, {}},
        {nan, 20, {}},
        {20, nan, {}},
    };
    // Starts are folded into the cycle (400 → 40, −10 → 350), a duration of 360 or more covers the
    // whole cycle, and zero, negative or NaN input covers nothing, unlike the zero arc splitArcs
    // keeps.
    for (const auto &[start, duration, arcs] : cases) EXPECT_EQ(coveredArcs(start, duration), arcs) << start << " " << duration;
}

TEST(LayoutAngles, ArcPathRunsClockwiseForIncreasingAngles) {
    const QPointF c(300, 300);
    const double r = 100;
    // Start, end and midpoint pin both the direction and the size of the arc.
    // Qt places arc points on its Bézier approximation of the circle, within
    // a few ten-thousandths of the radius.
    struct Case { double a0, a1, mid; };
    // Decreasing angles run backwards: 270 → 0 passes 135; 350 → 370 crosses 0°. The end and
    // midpoint get looser tolerances because of the Bézier approximation.
    const Case cases[] = {{0, 270, 135}, {0, 90, 45}, {270, 0, 135}, {90, 0, 45}, {350, 370, 0}, {200, 150, 175}};
    for (const Case &k : cases) {
        const QPainterPath path = arcPath(c, r, k.a0, k.a1);
        expectNear(path.pointAtPercent(0), polar(c, r, k.a0));
        expectNear(path.currentPosition(), polar(c, r, k.a1), 0.1);
        expectNear(path.pointAtPercent(0.5), polar(c, r, k.mid), 0.5);
    }
    // The large clockwise arc from 0° to 270° passes the bottom and the left.
    EXPECT_NEAR(arcPath(c, r, 0, 270).boundingRect().height(), 2 * r, 0.5);

    // Ends that meet short of a whole turn leave no arc, also where a coordinate is near zero.
    for (QPointF centre : {c, QPointF(0, 0)})
        for (auto [a0, a1] : {std::pair{45.0, 45.0}, {0.0, 1e-12}, {90.0, 90 - 1e-12}}) {
            const QPainterPath empty = arcPath(centre, r, a0, a1);
            // A single element means the path holds only its move to the start point.
            EXPECT_EQ(empty.elementCount(), 1) << a0 << ".." << a1;
            expectNear(empty.currentPosition(), polar(centre, r, a0));
        }
    // A whole turn or more is the full circle, back at its start.
    for (auto [a0, a1] : {std::pair{0.0, 360.0}, {0.1, 360.1}, {90.0, -270.0}, {10.0, 500.0}}) {
        const QPainterPath circle = arcPath(c, r, a0, a1);
        const QRectF box = circle.boundingRect();
        EXPECT_NEAR(box.width(), 2 * r, 0.5) << a0 << ".." << a1;
        EXPECT_NEAR(box.height(), 2 * r, 0.5) << a0 << ".." << a1;
        expectNear(circle.currentPosition(), polar(c, r, a0), 1e-9);
    }
}

TEST(LayoutGrid, StepsUpFromTheSnapAngleUntilLinesAreEightPixelsApart) {
    struct Case { double snap, pixelsPerDegree, step; };
    // The step grows from the snap until step × pixelsPerDegree reaches 8. The cases pass through
    // 1, 2, 5, 10 and 20 times the snap: 0.5 at 4 px per degree gives 2.5 (10 px), and 5 at 0.1
    // gives 100 (10 px). Zero, negative or NaN input, or a step over 360, gives 0.
    const Case cases[] = {
        {1, 8, 1},  {1, 4, 2},      {1, 1.6, 5},   {1, 0.8, 10}, {0.5, 4, 2.5}, {5, 0.1, 100},
        {15, 1, 15}, {1, 0.01, 0},  // 800° would not fit in a cycle
        {0, 4, 0},   {-1, 4, 0},    {std::numeric_limits<double>::quiet_NaN(), 4, 0}, {1, 0, 0},
        {1, std::numeric_limits<double>::quiet_NaN(), 0},
    };
    for (const Case &c : cases) EXPECT_DOUBLE_EQ(gridStep(c.snap, c.pixelsPerDegree), c.step) << c.snap << " " << c.pixelsPerDegree;
}

TEST(LayoutAngles, RangesOverlapOnTheCircle) {
    struct Case { double a0, a1, b0, b1; bool overlap; };
    const Case cases[] = {
        {0, 90, 90, 180, false},        // touching
        {0, 90, 89.99, 180, true},
        {0, 90, 89.9995, 180, false},   // within the 0.001° tolerance
        {350, 370, 5, 20, true},        // wraps past 0°
        {350, 370, 10, 20, false},      // touches after wrapping
        {300, 360, 0, 10, false},       // ends exactly at the cycle end
        {10, 370, 200, 210, true},      // a whole turn covers everything
        {0, 360, 100, 100.5, true},
        {-10, 10, 355, 360, true},      // negative starts normalise into the cycle
        {0, 10, 20, 30, false},
        {720, 730, 5, 15, true},
        {50, 50, 0, 90, true},          // a zero-length range inside another
    };
    // Each case runs in both argument orders, so the overlap test must be symmetric; touching
    // within 0.001° does not count, while a zero-length range inside another does.
    for (const Case &c : cases) {
        EXPECT_EQ(angleRangesOverlap(c.a0, c.a1, c.b0, c.b1), c.overlap) << c.a0 << ".." << c.a1 << " / " << c.b0;
        EXPECT_EQ(angleRangesOverlap(c.b0, c.b1, c.a0, c.a1), c.overlap) << "swapped " << c.a0 << ".." << c.a1;
    }
}
