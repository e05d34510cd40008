#include "state/critical_chain.h"
#include "state/cycle_stats.h"

#include <gtest/gtest.h>

#include <limits>
#include <tuple>

using namespace tamsel;

namespace {
Project withActions(ActionList actions) {
    Project p = Project::demo();
    return p.copyWith({.actions = actions});
}
Action act(const char *id, double start, double duration, const char *station = "ST1") {
    return Action{.id = QString::fromUtf8(id), .stationId = QString::fromUtf8(station), .startAngle = start,
                  .durationAngle = duration};
}
QStringList values(const Project &p) {
    QStringList v;
    for (const StatRow &r : cycleStats(p, computeCriticalChain(p.actions).order)) v.append(r.value);
    return v;
}
} // namespace

TEST(CycleStats, DemoProject) {
    const QList<StatRow> rows = cycleStats(Project::demo(), computeCriticalChain(Project::demo().actions).order);
    QStringList labels;
    for (const StatRow &r : rows) labels.append(r.label);
    EXPECT_EQ(labels,
              QStringList({"循环周期", "动作数量", "关键路径", "最大并行度", "相位覆盖率", "瓶颈工位", "约束冲突"}));
    EXPECT_EQ(values(Project::demo()),
              QStringList({"3.600 s / 360° / 100%", "2（2 工位）", "A1 → A2", "1 个动作同时执行（0° 附近）",
                           "36%（0°–360°）", "ST1 70°", "0"}));
    // A2 dragged over its FS predecessor, and sharing its driver: two findings.
    ActionList actions = Project::demo().actions;
    actions.replace(1, actions[1].copyWith({.driver = actions[0].driver, .startAngle = 30.0}));
    EXPECT_EQ(values(withActions(actions)).last(), "2");
}

TEST(CycleStats, EdgeCases) {
    EXPECT_EQ(values(withActions({})).mid(1),
              QStringList({"0（2 工位）", "—", "0 个动作同时执行（0° 附近）", "0%（0°–360°）", "—", "0"}));
    // Equal loads: the station whose first action comes first.
    EXPECT_EQ(_bottleneck(withActions({act("A", 0, 10, "S2"), act("B", 0, 30, "S1"), act("C", 0, 20, "S2")})),
              "S2 30°");
}

TEST(CycleStats, ParallelismAndCoverageAreExactOnTheCircle) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const std::tuple<ActionList, const char *, const char *> cases[] = {
        // Short actions between two 5° marks.
        {{act("A", 11, 3), act("B", 11, 3), act("C", 11, 3)}, "3 个动作同时执行（11° 附近）", "1%（0°–360°）"},
        // The part past 360° overlaps the next cycle's start.
        {{act("A", 300, 120), act("B", 0, 50)}, "2 个动作同时执行（0° 附近）", "33%（0°–360°）"},
        // Touching actions never run together.
        {{act("A", 0, 90), act("B", 90, 30)}, "1 个动作同时执行（0° 附近）", "33%（0°–360°）"},
        {{act("A", 0, 20), act("B", 10.5, 20)}, "2 个动作同时执行（10.5° 附近）", "8%（0°–360°）"},
        {{act("A", 0, 360)}, "1 个动作同时执行（0° 附近）", "100%（0°–360°）"},
        // Starts outside the circle are folded onto it; empty or unreadable actions count nothing.
        {{act("A", -50, 20), act("B", 500, 20), act("C", 40, 0), act("D", 40, -30), act("E", nan, 10)},
         "1 个动作同时执行（140° 附近）", "11%（0°–360°）"},
    };
    for (const auto &[actions, parallel, coverage] : cases) {
        const Project p = withActions(actions);
        EXPECT_EQ(_maxParallel(p), parallel) << actions.size() << " " << actions[0].startAngle;
        EXPECT_EQ(_coverage(p), coverage) << actions.size() << " " << actions[0].startAngle;
    }
}

TEST(CycleStats, CriticalChainReadsFirstToLast) {
    // B comes later in the list but starts the chain.
    Action a = act("A", 0, 10);
    a = a.copyWith({.deps = QList<Dependency>{{.fromId = "B", .toId = "A", .type = DepType::fs}}});
    const Project p = withActions({a, act("B", 0, 10), act("C", 0, 5)});
    EXPECT_EQ(values(p)[2], "B → A");
}
