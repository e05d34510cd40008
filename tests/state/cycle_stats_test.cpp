#include "state/critical_chain.h"
#include "state/cycle_stats.h"

#include <gtest/gtest.h>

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
    for (const StatRow &r : cycleStats(p, computeCriticalChain(p.actions).ids)) v.append(r.value);
    return v;
}
} // namespace

TEST(CycleStats, DemoProject) {
    const QList<StatRow> rows = cycleStats(Project::demo(), computeCriticalChain(Project::demo().actions).ids);
    QStringList labels;
    for (const StatRow &r : rows) labels.append(r.label);
    EXPECT_EQ(labels, QStringList({"循环周期", "动作数量", "关键路径", "最大并行度", "相位覆盖率", "瓶颈工位"}));
    EXPECT_EQ(values(Project::demo()),
              QStringList({"3.600 s / 360° / 100%", "2（2 工位）", "A1 → A2", "1 个动作同时执行（0° 附近）",
                           "36%（0°–360°）", "ST1 70°"}));
}

TEST(CycleStats, EdgeCases) {
    EXPECT_EQ(values(withActions({})).mid(1),
              QStringList({"0（2 工位）", "—", "0 个动作同时执行（0° 附近）", "0%（0°–360°）", "—"}));
    // Touching actions both run at 90°; the wrapping part counts only up to 360°.
    EXPECT_EQ(_maxParallel(withActions({act("A", 0, 90), act("B", 90, 30)})), "2 个动作同时执行（90° 附近）");
    EXPECT_EQ(_coverage(withActions({act("A", 300, 100)})), "17%（0°–360°）");
    EXPECT_EQ(_coverage(withActions({act("A", 0, 360)})), "100%（0°–360°）");
    EXPECT_EQ(_coverage(withActions({act("A", 10.5, 1)})), "1%（0°–360°）"); // two cells: 0.56 → 1
    EXPECT_EQ(_coverage(withActions({act("A", -50, 20), act("B", 500, 20)})), "0%（0°–360°）");
    // Equal loads: the station whose first action comes first.
    EXPECT_EQ(_bottleneck(withActions({act("A", 0, 10, "S2"), act("B", 0, 30, "S1"), act("C", 0, 20, "S2")})),
              "S2 30°");
    // Listed in project order, not chain order.
    Project p = withActions({act("B", 0, 10), act("A", 0, 10)});
    EXPECT_EQ(_criticalChain(p, {QStringLiteral("A"), QStringLiteral("B")}), "B → A");
}
