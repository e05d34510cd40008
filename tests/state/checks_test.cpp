/*
 * Exercises the scheduling checks on a cyclic timeline of actions. It covers the start a link
 * requires and how far short an action falls, violated links, dependency loops and the link that
 * would close one, and arc overlap folded onto a 360° turn. It also covers driver clashes,
 * interlock conflicts, the gathered findings and the scheduler that moves late actions. Small
 * helpers build actions, links and projects on top of the demo project, so each case states only
 * what it tests. The last two tests drive the same rules through the editor controller, checking
 * status, undo and refusals.
 */
#include "persistence/storage.h"
#include "state/app_controller.h"
#include "state/checks.h"

#include <gtest/gtest.h>

using namespace tamsel;

namespace {
// Builds an action with only the fields the checks read. Every other field keeps its default, and
// an empty driver means the action has none to clash on.
Action act(const char *id, double start, double duration, QList<Dependency> deps = {}, const char *driver = "") {
    return Action{.id = QString::fromUtf8(id), .driver = QString::fromUtf8(driver), .startAngle = start,
                  .durationAngle = duration, .deps = deps};
}
Dependency dep(const char *from, const char *to, DepType type = DepType::fs, double offset = 0) {
    return {QString::fromUtf8(from), QString::fromUtf8(to), type, offset};
}
// Starts from the demo project so its stations and other data stay in place, swapping in only the
// actions and interlocks under test.
Project project(const ActionList &actions, QList<Interlock> interlocks = {}) {
    return Project::demo().copyWith({.actions = actions, .interlocks = interlocks});
}
QStringList ids(std::initializer_list<const char *> list) {
    QStringList out;
    for (const char *id : list) out.append(QString::fromUtf8(id));
    return out;
}
} // namespace

// Each row gives the required successor start and the shortfall. In fs with a lag, the predecessor
// ends at 0 + 70, plus 30 gives 100, so a successor at 80 is 20 short. ff subtracts the
// successor's duration: 100 + 0 − 30 = 70 against 60 is 10 short. A gap of 0.04 is forgiven but
// 0.1 is not. Once the required start reaches 360, the successor's start is read one turn later,
// so 10 becomes 370 against 380, 10 short. A requirement of 359.5 stays in this cycle, so 0 is
// 359.5 short.
TEST(Checks, LinkRequiresItsStart) {
    struct Case {
        const char *name;
        DepType type;
        double predStart, predDuration, offset, succStart, succDuration;
        double required, shortfall;
    };
    const Case cases[] = {
        {"fs holds", DepType::fs, 0, 70, 0, 80, 60, 70, 0},
        {"fs exactly on time", DepType::fs, 0, 70, 0, 70, 60, 70, 0},
        {"fs with a lag", DepType::fs, 0, 70, 30, 80, 60, 100, 20},
        {"fs with a lead", DepType::fs, 0, 70, -20, 50, 60, 50, 0},
        {"within the tolerance", DepType::fs, 0, 70, 0, 69.96, 60, 70, 0},
        {"just past the tolerance", DepType::fs, 0, 70, 0, 69.9, 60, 70, 70 - 69.9},
        {"ss", DepType::ss, 50, 40, 10, 55, 60, 60, 5},
        {"ss before the cycle start", DepType::ss, 50, 40, -80, 0, 60, -30, 0},
        {"ff", DepType::ff, 0, 100, 0, 60, 30, 70, 10},
        {"ff with a lag", DepType::ff, 0, 100, 10, 80, 30, 80, 0},
        {"sf", DepType::sf, 100, 10, 20, 60, 50, 70, 10},
        // From 360° on the successor may run in the next cycle.
        {"next cycle holds", DepType::fs, 300, 80, 0, 20, 30, 380, 0},
        {"next cycle late", DepType::fs, 300, 80, 0, 10, 30, 380, 10},
        {"next cycle from 360", DepType::fs, 300, 60, 0, 0, 30, 360, 0},
        {"next cycle in the same cycle", DepType::fs, 300, 80, 0, 359, 30, 380, 0},
        {"just before 360 is this cycle", DepType::fs, 300, 59.5, 0, 0, 30, 359.5, 359.5},
        {"ss into the next cycle", DepType::ss, 350, 10, 40, 30, 30, 390, 0},
    };
    for (const Case &c : cases) {
        const Action pred = act("P", c.predStart, c.predDuration);
        const Action succ = act("S", c.succStart, c.succDuration);
        const Dependency d = dep("P", "S", c.type, c.offset);
        EXPECT_DOUBLE_EQ(requiredStart(pred, succ, d), c.required) << c.name;
        EXPECT_DOUBLE_EQ(linkShortfall(pred, succ, d), c.shortfall) << c.name;
    }
}

// A2 needs 0 + 30 + 5 = 35 from A1 and 100 from A3's start, so it is 25 and 90 short. Links from a
// missing predecessor and self-links are not reported here. A link is credited to the action whose
// list holds it, so A6's stale toId comes back as A6. Results follow the order of actions, then of
// their links.
TEST(Checks, ViolatedLinksAreNamedByTheActionThatHoldsThem) {
    const Project p = project({
        act("A2", 10, 30, {dep("A1", "A2", DepType::fs, 5), dep("A3", "A2", DepType::ss)}),
        act("A1", 0, 30),
        act("A3", 100, 10),
        act("A4", 0, 10, {dep("ZZ", "A4", DepType::fs, 100)}), // no such predecessor
        act("A5", 0, 10, {dep("A5", "A5", DepType::fs, 100)}), // itself
        act("A6", 0, 10, {dep("A1", "stale", DepType::fs)}),   // toId is not what names the link
    });
    const QList<LinkViolation> v = violatedLinks(p);
    ASSERT_EQ(v.size(), 3);
    EXPECT_EQ(std::tuple(v[0].fromId, v[0].toId, v[0].shortfall), std::tuple(QString("A1"), QString("A2"), 25.0));
    EXPECT_EQ(std::tuple(v[1].fromId, v[1].toId, v[1].shortfall), std::tuple(QString("A3"), QString("A2"), 90.0));
    EXPECT_EQ(std::tuple(v[2].fromId, v[2].toId, v[2].shortfall), std::tuple(QString("A1"), QString("A6"), 30.0));
}

// ids lists a loop's members in action-list order. path walks links from predecessor to successor,
// starting at the first member and returning to it. When several ways round exist, the shortest is
// given: A→B→A rather than A→B→C→A. An action fed by a loop, like D, is outside it. Loops are
// ordered by their first member's place in the list.
TEST(Checks, LoopsAreFoundWithTheirWayRound) {
    struct Case {
        const char *name;
        ActionList actions;
        QList<std::pair<QStringList, QStringList>> loops; // ids, path
    };
    const Case cases[] = {
        {"chain", {act("A", 0, 10), act("B", 0, 10, {dep("A", "B")}), act("C", 0, 10, {dep("B", "C")})}, {}},
        {"two", {act("A5", 0, 10, {dep("A6", "A5")}), act("A6", 0, 10, {dep("A5", "A6")})},
         {{ids({"A5", "A6"}), ids({"A5", "A6", "A5"})}}},
        {"self-link", {act("A3", 0, 10, {dep("A3", "A3")})}, {{ids({"A3"}), ids({"A3", "A3"})}}},
        {"three, listed out of order",
         {act("C", 0, 10, {dep("B", "C")}), act("A", 0, 10, {dep("C", "A")}), act("B", 0, 10, {dep("A", "B")})},
         {{ids({"C", "A", "B"}), ids({"C", "A", "B", "C"})}}},
        {"the shortest way round",
         {act("A", 0, 10, {dep("C", "A"), dep("B", "A")}), act("B", 0, 10, {dep("A", "B")}),
          act("C", 0, 10, {dep("B", "C")})},
         {{ids({"A", "B", "C"}), ids({"A", "B", "A"})}}},
        {"behind a loop is not in it",
         {act("A", 0, 10, {dep("B", "A")}), act("B", 0, 10, {dep("A", "B")}), act("D", 0, 10, {dep("B", "D")})},
         {{ids({"A", "B"}), ids({"A", "B", "A"})}}},
        {"missing predecessor", {act("A", 0, 10, {dep("ZZ", "A")})}, {}},
        {"two loops",
         {act("X", 0, 10, {dep("Y", "X")}), act("P", 0, 10, {dep("P", "P")}), act("Y", 0, 10, {dep("X", "Y")})},
         {{ids({"X", "Y"}), ids({"X", "Y", "X"})}, {ids({"P"}), ids({"P", "P"})}}},
    };
    for (const Case &c : cases) {
        const QList<LinkLoop> loops = linkLoops(project(c.actions));
        ASSERT_EQ(loops.size(), c.loops.size()) << c.name;
        for (qsizetype i = 0; i < loops.size(); ++i) {
            EXPECT_EQ(loops[i].ids, c.loops[i].first) << c.name;
            EXPECT_EQ(loops[i].path, c.loops[i].second) << c.name;
        }
    }
}

// The result is the way round a new from→to link would make: the new link first, then the existing
// links back to from, as A3→A1 followed by A1→A2→A3. An empty list means no loop, and also covers
// either id being unknown.
TEST(Checks, ALinkThatWouldCloseALoopIsNamed) {
    const Project p = project({act("A1", 0, 10), act("A2", 0, 10, {dep("A1", "A2")}),
                               act("A3", 0, 10, {dep("A2", "A3")}), act("A4", 0, 10)});
    const std::tuple<const char *, const char *, QStringList> cases[] = {
        {"A3", "A1", ids({"A3", "A1", "A2", "A3"})},
        {"A2", "A1", ids({"A2", "A1", "A2"})},
        {"A1", "A3", {}},
        {"A4", "A1", {}},
        {"ZZ", "A1", {}},
        {"A1", "ZZ", {}},
    };
    for (const auto &[from, to, loop] : cases)
        EXPECT_EQ(loopClosedBy(p, QString::fromUtf8(from), QString::fromUtf8(to)), loop) << from << "->" << to;
}

// Arcs are taken modulo 360, so a part past 360° or a negative start wraps onto the circle. In
// both wrap, A covers 350°–10° and B 340°–10°, sharing 10° on each side of 0 for 20. A full turn
// shares all of B's 100°. Ends that meet share nothing, even after floating point error such as
// 0.1 + 0.2 against 0.3. Each case is checked in both argument orders.
TEST(Checks, OverlapFoldsArcsOntoOneTurn) {
    const std::tuple<const char *, Action, Action, double> cases[] = {
        {"apart", act("A", 0, 10), act("B", 20, 10), 0},
        {"touching", act("A", 0, 10), act("B", 10, 10), 0},
        {"touching after rounding", act("A", 0.1, 0.2), act("B", 0.3, 1), 0},
        {"overlapping", act("A", 0, 30), act("B", 20, 30), 10},
        {"inside", act("A", 0, 100), act("B", 20, 30), 30},
        {"wrap over the start", act("A", 350, 20), act("B", 5, 10), 5},
        {"wrap touching", act("A", 350, 20), act("B", 10, 5), 0},
        {"both wrap", act("A", 350, 20), act("B", 340, 30), 20},
        {"start past a turn", act("A", 370, 10), act("B", 5, 10), 5},
        {"negative start", act("A", -10, 20), act("B", 0, 5), 5},
        {"whole turn", act("A", 90, 360), act("B", 300, 100), 100},
        {"no duration", act("A", 0, 0), act("B", 0, 10), 0},
    };
    for (const auto &[name, a, b, shared] : cases) {
        EXPECT_NEAR(overlapDegrees(a, b), shared, 1e-9) << name;
        EXPECT_NEAR(overlapDegrees(b, a), shared, 1e-9) << name;
    }
}

// Only actions with the same non-empty driver clash, each pair once, with the earlier-listed
// action first. A1 (0–30) and A2 (20–50) share 10°. A7 runs 350–370, and its folded 0–10 meets A1
// for 10. A8 spans 300–400 and A9 the whole turn, so they share 60 + 40 = 100. Touching A2 and A3
// do not clash.
TEST(Checks, OneDriverCannotMoveTwiceAtOnce) {
    const Project p = project({
        act("A1", 0, 30, {}, "气缸 Y1"),
        act("A2", 20, 30, {}, "气缸 Y1"),    // overlaps A1
        act("A3", 50, 10, {}, "气缸 Y1"),    // touches A2
        act("A4", 0, 100, {}, "气缸 Y2"),    // another driver
        act("A5", 0, 100),                   // no driver: nothing to clash
        act("A6", 0, 100),
        act("A7", 350, 20, {}, "气缸 Y1"),   // its part past 360° meets A1
        act("A8", 300, 100, {}, "Y3"),       // two arcs, both under A9
        act("A9", 0, 360, {}, "Y3"),
    });
    const QList<ActuatorClash> clashes = actuatorClashes(p);
    QList<std::tuple<QString, QString, QString, double>> got;
    for (const ActuatorClash &c : clashes) got.append({c.firstId, c.secondId, c.driver, c.overlap});
    EXPECT_EQ(got, (QList<std::tuple<QString, QString, QString, double>>{
                       {"A1", "A2", "气缸 Y1", 10}, {"A1", "A7", "气缸 Y1", 10}, {"A8", "A9", "Y3", 100}}));
}

// Interlocks naming an unknown action, or the same action twice, yield nothing. The reversed
// duplicate of (A2, A1) is reported only once. A4 (10–15) lies inside A1 (0–30), so they share 5.
TEST(Checks, InterlockedPairsMustNotOverlap) {
    const Project p = project({act("A1", 0, 30), act("A2", 20, 30), act("A3", 30, 10), act("A4", 10, 5)},
                              {{"A2", "A1"}, {"A1", "A2"}, {"A1", "A3"}, {"A4", "A1"}, {"A1", "ZZ"}, {"A1", "A1"}});
    QList<std::tuple<QString, QString, double>> got;
    for (const InterlockConflict &c : interlockConflicts(p)) got.append({c.firstId, c.secondId, c.overlap});
    // In the list's order, each pair once, its ids in document order; touching (A1, A3) is allowed.
    EXPECT_EQ(got, (QList<std::tuple<QString, QString, double>>{{"A1", "A2", 10}, {"A1", "A4", 5}}));
}

// The demo project yields no findings. The second project trips each rule once. A2 starts at 10,
// but its fs link from A1 requires 30. Its self-link is a loop. A1 and A2 share driver Y1 over
// 10–30, and that same overlap breaks their interlock.
TEST(Checks, CheckProjectGathersEveryRule) {
    EXPECT_TRUE(checkProject(Project::demo()).isEmpty());
    const Project p = project({act("A1", 0, 30, {}, "Y1"), act("A2", 10, 30, {dep("A1", "A2"), dep("A2", "A2")}, "Y1")},
                              {{"A1", "A2"}});
    const Findings f = checkProject(p);
    EXPECT_EQ(f.links.size(), 1);
    EXPECT_EQ(f.loops.size(), 1);
    EXPECT_EQ(f.actuators.size(), 1);
    EXPECT_EQ(f.interlocks.size(), 1);
    EXPECT_FALSE(f.isEmpty());
}

// moved records the id, old start and new start in list order, not in the order moves are worked
// out, so A3 is listed before A2 though it follows it. A start takes the latest value its links
// require: 70 from fs and 0 + 90 from ss gives 90. A requirement past 360 is met modulo 360, so A1
// ending at 380 moves A2 from 10 to 20. A link already held in the next cycle causes no delay.
// Loops and links from missing actions are left alone, and the loop is reported.
TEST(Checks, ScheduleMovesLateActionsAfterTheirPredecessors) {
    struct Case {
        const char *name;
        ActionList actions;
        QList<std::tuple<QString, double, double>> moved;
        QStringList loop; // the way round the one loop left alone
    };
    const Case cases[] = {
        {"late fs", {act("A1", 0, 70), act("A2", 50, 60, {dep("A1", "A2")})}, {{"A2", 50, 70}}},
        {"on time stays", {act("A1", 0, 70), act("A2", 90, 60, {dep("A1", "A2")})}, {}},
        // A3 is listed first; it follows A2 once A2 has moved.
        {"a moved predecessor's successor follows",
         {act("A3", 100, 10, {dep("A2", "A3")}), act("A1", 0, 70), act("A2", 10, 60, {dep("A1", "A2")})},
         {{"A3", 100, 130}, {"A2", 10, 70}}},
        {"the latest of its links",
         {act("A1", 0, 70), act("A2", 0, 10), act("A3", 0, 10, {dep("A1", "A3"), dep("A2", "A3", DepType::ss, 90)})},
         {{"A3", 0, 90}}},
        {"a link into the next cycle does not hold it back",
         {act("A1", 300, 100), act("A2", 0, 100), act("A3", 50, 10, {dep("A1", "A3"), dep("A2", "A3")})},
         {{"A3", 50, 100}}},
        {"next cycle, modulo 360", {act("A1", 300, 80), act("A2", 10, 30, {dep("A1", "A2")})}, {{"A2", 10, 20}}},
        {"next cycle holds", {act("A1", 300, 80), act("A2", 30, 30, {dep("A1", "A2")})}, {}},
        {"a loop stays, what follows it moves",
         {act("A5", 0, 50, {dep("A6", "A5")}), act("A6", 0, 50, {dep("A5", "A6")}),
          act("A7", 0, 10, {dep("A6", "A7")})},
         {{"A7", 0, 50}},
         ids({"A5", "A6", "A5"})},
        {"missing predecessor and self-link",
         {act("A1", 0, 10, {dep("ZZ", "A1", DepType::fs, 90), dep("A1", "A1")})},
         {},
         ids({"A1", "A1"})},
    };
    for (const Case &c : cases) {
        const Project p = project(c.actions);
        const Schedule s = scheduled(p);
        QList<std::tuple<QString, double, double>> moved;
        for (const Move &m : s.moved) moved.append({m.id, m.from, m.to});
        EXPECT_EQ(moved, c.moved) << c.name;
        // Actions not named in moved must keep their start, and moved ones must land on the
        // expected value.
        for (qsizetype i = 0; i < p.actions.size(); ++i) {
            double want = p.actions[i].startAngle;
            for (const auto &[id, from, to] : c.moved)
                if (id == p.actions[i].id) want = to;
            EXPECT_EQ(s.project.actions[i].startAngle, want) << c.name;
        }
        EXPECT_EQ(s.loops.isEmpty() ? QStringList() : s.loops[0].path, c.loop) << c.name;
        // Outside loops every link now holds, and another run has nothing to do.
        if (c.loop.isEmpty()) {
            EXPECT_TRUE(violatedLinks(s.project).isEmpty()) << c.name;
        }
        // Scheduling its own result moves nothing, so one call reaches a fixed point even when a
        // loop remains.
        EXPECT_TRUE(scheduled(s.project).moved.isEmpty()) << c.name;
    }
}

// A refused link leaves the project equal to before and pushes no undo step, and the status text
// carries the way round. Re-adding A6→A5, which already sits in a loop read from a file, replaces
// that link's type and offset rather than adding a second link.
TEST(ChecksInTheEditor, ALinkThatClosesALoopIsRefused) {
    Storage offline;
    AppController c(offline);
    c.loadProject(project({act("A5", 0, 10, {dep("A6", "A5")}), act("A6", 20, 10)}));
    const Project before = c.project();
    c.addDependency("A5", "A6", DepType::fs, 0);
    EXPECT_EQ(c.status(), "A5 → A6 → A5 会形成循环依赖");
    EXPECT_TRUE(c.statusIsRefusal());
    EXPECT_EQ(c.project(), before);
    EXPECT_FALSE(c.canUndo());

    // A link that closes none is added; changing one already in a loop (read from a file) closes nothing new.
    c.loadProject(project({act("A5", 0, 10, {dep("A6", "A5")}), act("A6", 20, 10), act("A7", 0, 10)}));
    c.addDependency("A7", "A6", DepType::fs, 0);
    EXPECT_EQ(c.project().actions[1].deps, QList<Dependency>{dep("A7", "A6")});
    c.loadProject(project({act("A5", 0, 10, {dep("A6", "A5")}), act("A6", 20, 10, {dep("A5", "A6")})}));
    c.addDependency("A6", "A5", DepType::ss, 5);
    EXPECT_EQ(c.project().actions[0].deps, QList<Dependency>{dep("A6", "A5", DepType::ss, 5)});
}

// One schedule moves A2 to 70, then A3 to A2's new end at 130, and marks the project dirty. The
// whole move undoes as a single step back to the loaded project. A second schedule with nothing to
// move is reported as a refusal and changes nothing. With a loop, the first run moves A7 and
// reports the loop, and the next run reports only the loop.
TEST(ChecksInTheEditor, ScheduleIsOneStep) {
    Storage offline;
    AppController c(offline);
    const Project late =
        project({act("A1", 0, 70), act("A2", 10, 60, {dep("A1", "A2")}), act("A3", 0, 10, {dep("A2", "A3")})});
    c.loadProject(late);
    c.schedule();
    EXPECT_EQ(c.status(), "按依赖修正：移动 2 个动作");
    EXPECT_FALSE(c.statusIsRefusal());
    EXPECT_EQ(c.project().actions[1].startAngle, 70);
    EXPECT_EQ(c.project().actions[2].startAngle, 130);
    EXPECT_TRUE(c.dirty());

    const Project after = c.project();
    c.schedule();
    EXPECT_EQ(c.status(), "所有依赖均已满足");
    EXPECT_TRUE(c.statusIsRefusal());
    EXPECT_EQ(c.project(), after);
    c.undo();
    EXPECT_EQ(c.project(), late);
    // Loading a project leaves no undo history, so one undo empties it.
    EXPECT_FALSE(c.canUndo());

    // Loops are left as they are, and said.
    c.loadProject(project({act("A5", 0, 50, {dep("A6", "A5")}), act("A6", 0, 50, {dep("A5", "A6")}),
                           act("A7", 0, 10, {dep("A6", "A7")})}));
    c.schedule();
    EXPECT_EQ(c.status(), "按依赖修正：移动 1 个动作；循环依赖未处理：A5 → A6 → A5");
    c.schedule();
    EXPECT_EQ(c.status(), "循环依赖未处理：A5 → A6 → A5");
    EXPECT_TRUE(c.statusIsRefusal());
}
