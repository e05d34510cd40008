/*
 * Tests the helpers that turn a project into panel text: lane rows, property fields, station
 * loads, phase zones, dependency summaries and status-bar segments. No widgets are made; each test
 * builds a Project with act and project and compares strings and figures. act gives each action
 * station ST1, driver 气缸 and the name "N" + id, so titles read "NA1". project adds an idle second
 * station, the default phase zones and the given mode and selection.
 */
#include "ui/panels/panel_rows.h"

#include <gtest/gtest.h>

using namespace tamsel;

namespace {

Action act(const QString &id, double start, double duration, int layer = 0, QList<Dependency> deps = {}) {
    return Action{.id = id,
                  .name = QStringLiteral("N") + id,
                  .stationId = QStringLiteral("ST1"),
                  .driver = QStringLiteral("气缸"),
                  .startAngle = start,
                  .durationAngle = duration,
                  .layer = layer,
                  .deps = deps};
}

// ST2 holds no actions, which is why station loads list it at zero.
Project project(const QList<Action> &actions, ViewMode mode = ViewMode::bar, QStringList selected = {}) {
    Project p;
    p.stations = {Station{.id = QStringLiteral("ST1"), .name = QStringLiteral("上料")},
                  Station{.id = QStringLiteral("ST2"), .name = QStringLiteral("空闲")}};
    p.actions = ActionList(actions);
    p.phaseZones = defaultPhaseZones();
    p.viewState = p.viewState.copyWith({.mode = mode, .selectedIds = selected});
    return p;
}

// Brace order is predecessor, successor, type, offset in degrees.
Dependency dep(const QString &from, const QString &to, DepType type, double offset = 0) {
    return {from, to, type, offset};
}

} // namespace

// Layers 0, 2 and 5 must still number as lanes 0, 1 and 2. In the bar view figure1 is the angle
// span, while in the circular view it is the lane label by position.
TEST(LaneRows, LanesAreNumberedByPositionNotLayer) {
    // Layers 0, 2 and 5; the lane on layer 5 holds one action, then several.
    const QList<Action> single = {act("A1", 0, 10, 0), act("A2", 0, 10, 2), act("A3", 0, 10, 5)};
    const QList<Action> shared = {act("A1", 0, 10, 0), act("A2", 0, 10, 2), act("A3", 0, 10, 5), act("A4", 50, 10, 5)};
    struct Case {
        QList<Action> actions;
        ViewMode mode;
        QString lastFigure;
    };
    for (const auto &[actions, mode, lastFigure] :
         {Case{single, ViewMode::bar, "0° – 10°"}, Case{single, ViewMode::circular, "L3"},
          Case{shared, ViewMode::circular, "L3"}}) {
        // The second argument is true for the bar view.
        const auto rows = _laneRows(project(actions, mode), mode == ViewMode::bar);
        ASSERT_EQ(rows.size(), 3);
        for (int j = 0; j < 3; ++j) EXPECT_EQ(rows[j].lane, j);
        EXPECT_EQ(rows[2].figure1, lastFigure);
    }
}

// The selected action's lane reads as in the lane list and on the dial, by place
// among the lanes; layers 0 and 6 are lanes L1 and L2.
TEST(LaneRows, TheSelectedActionsLaneIsNumberedAsTheLaneList) {
    const Project p = project({act("A1", 0, 10, 0), act("A2", 50, 10, 6)}, ViewMode::circular);
    const Action &a = *p.actionById(QStringLiteral("A2"));
    EXPECT_EQ(_laneRows(p, false)[1].figure1, "L2");
    // Field 3 of the circular view is the lane field, numbered by position, so layer 6 reads L2.
    EXPECT_EQ(_propertyFields(p, a)[3], (PropertyField{"所在层", "L2", "层内序号 2"}));
    EXPECT_TRUE(_selectedSubtitle(p, a).endsWith(QStringLiteral(" · 层 L2")));
}

TEST(LaneRows, LaneRowShowsRepresentativeAndLaneFigures) {
    // Listed out of order; the lane runs from 300° to 420°, drawn as ending at 360°.
    const QList<Action> lane = {act("B", 300, 120, 1), act("A", 100, 20, 1), act("C", 100, 30, 1)};
    Project p = project(lane);
    // 3600 ms per cycle makes 1° = 10 ms.
    p.cycle.durationMs = 3600;

    auto rows = _laneRows(p, true);
    ASSERT_EQ(rows.size(), 1);
    // A and C both start at 100°, and A stays first because it is listed first.
    EXPECT_EQ(rows[0].ids, (QStringList{"A", "C", "B"})) << "by start, ties in list order";
    EXPECT_EQ(rows[0].rep, "A");
    EXPECT_FALSE(rows[0].selected);
    // The title joins each id and name with a full-width slash.
    EXPECT_EQ(rows[0].title, "A NA ／ C NC ／ B NB");
    EXPECT_EQ(rows[0].subtitle, "上料 · 气缸") << "the count is figure2's";
    EXPECT_EQ(rows[0].figure1, "100° – 360°");
    EXPECT_EQ(rows[0].figure2, "3 个动作");
    // This lane row offers no bin; nothing is selected here.
    EXPECT_FALSE(rows[0].deletable);

    // The first selected action of the lane represents it.
    p.viewState = p.viewState.copyWith({.selectedIds = QStringList{"X", "B", "C"}});
    rows = _laneRows(p, true);
    EXPECT_EQ(rows[0].rep, "C");
    EXPECT_TRUE(rows[0].selected);
}

// A field left empty drops out with its separator, in every line that joins them.
TEST(LaneRows, EmptyFieldsLeaveNoDanglingSeparator) {
    struct Case {
        QString station, driver;
        QString single, lane, selected;
    };
    // The single-action row starts with the id. The lane row drops the id. The selected subtitle
    // shows the station id rather than its name and ends with the lane.
    const Case cases[] = {
        {"ST1", "气缸", "A1 · 上料 · 气缸", "上料 · 气缸", "ST1 · 气缸 · 层 L1"},
        {"ST1", "", "A1 · 上料", "上料", "ST1 · 层 L1"},
        {"", "气缸", "A1 · 气缸", "气缸", "气缸 · 层 L1"},
        {"", "", "A1", "", "层 L1"},
    };
    for (const Case &c : cases) {
        const auto with = [&](const Action &a) { return a.copyWith({.stationId = c.station, .driver = c.driver}); };
        const Project one = project({with(act("A1", 0, 10))});
        const Project two = project({with(act("A1", 0, 10)), with(act("A2", 20, 10))});
        const std::string where = (c.station + u'|' + c.driver).toStdString();
        EXPECT_EQ(_laneRows(one, true)[0].subtitle, c.single) << where;
        EXPECT_EQ(_laneRows(two, true)[0].subtitle, c.lane) << where;
        EXPECT_EQ(_selectedSubtitle(one, one.actions[0]), c.selected) << where;
    }
}

TEST(LaneRows, ActionRowTextsAndDeleteRule) {
    Project p = project({act("A1", 30, 90, 0), act("A2", 0, 10, 1)}, ViewMode::bar, {"A1"});
    // A1's station id is swapped for one no station has.
    p.actions = ActionList(QList<Action>{p.actions[0].copyWith({.stationId = QStringLiteral("GONE")}), p.actions[1]});
    auto rows = _laneRows(p, true);
    EXPECT_EQ(rows[0].title, "NA1");
    EXPECT_EQ(rows[0].subtitle, "A1 · GONE · 气缸") << "an unknown station shows its id";
    EXPECT_EQ(rows[0].figure1, "30° – 120°");
    // 90° reading 0.600 s implies a cycle of 2.4 s in this project: 90/360 × 2.4.
    EXPECT_EQ(rows[0].figure2, "0.600 s");
    EXPECT_TRUE(rows[0].deletable);
    EXPECT_FALSE(rows[1].deletable) << "not selected";
    EXPECT_TRUE(_canDeleteSelected(p));

    // A project of one action never offers deletion, even when it is selected.
    const Project lone = project({act("A1", 30, 90)}, ViewMode::bar, {"A1"});
    EXPECT_FALSE(_laneRows(lone, true)[0].deletable);
    EXPECT_FALSE(_canDeleteSelected(lone));
    // Two actions with nothing selected, or with a selected id that matches none, also refuse
    // deletion.
    EXPECT_FALSE(_canDeleteSelected(project({act("A1", 0, 9), act("A2", 0, 9, 1)})));
    EXPECT_FALSE(_canDeleteSelected(project({act("A1", 0, 9), act("A2", 0, 9, 1)}, ViewMode::bar, {"GONE"})));
}

TEST(StationLoads, AddsFullDurationsPerStationInStationOrder) {
    const Project p = project(
        {act("A1", 0, 200), act("A2", 0, 200, 1), act("A3", 0, 50, 2).copyWith({.stationId = QStringLiteral("NONE")})});
    // A1 and A2 give 200° each at ST1. A3 names no known station and counts nowhere.
    const auto loads = _stationLoads(p);
    ASSERT_EQ(loads.size(), 2);
    EXPECT_EQ(loads[0].label, "ST1  上料");
    // 400/360 = 111.1%, while the bar fill is capped at 1.0.
    EXPECT_EQ(loads[0].figure(), "400° · 111.1%");
    EXPECT_EQ(loads[0].fill(), 1.0);
    EXPECT_EQ(loads[1].figure(), "0° · 0.0%");
    EXPECT_EQ(loads[1].fill(), 0.0);
    // 105/360 = 29.17%, shown with one decimal as 29.2%.
    EXPECT_EQ(StationLoad({{}, 105}).figure(), "105° · 29.2%");
}

TEST(PropertyFields, WrappingActionInBothViews) {
    // At 2400 ms per cycle, 300° → 2.000 s, 420° → 2.800 s (60° into the next lap) and 120° →
    // 0.800 s.
    Project p = project({act("A1", 300, 120)});
    p.cycle.durationMs = 2400;
    const Action &a = p.actions[0];
    const QList<PropertyField> bar = {
        {"开始时刻", "2.000 s", "300.0°"},
        {"结束时刻", "2.800 s", "420.0° → 60.0°"},
        {"持续时间", "0.800 s", "120.0°"},
        {"循环归属", "当前圈 + 下一圈", "跨圈片段"},
        {"顺序约束", "无输入", "前序动作关系"},
        {"相位归属", "分区 1", "300°–360°"},
    };
    EXPECT_EQ(_propertyFields(p, a), bar);

    p.viewState = p.viewState.copyWith({.mode = ViewMode::circular});
    // In the circular view angles lead and times follow; 120/360 of the cycle is 33.33%.
    const QList<PropertyField> circular = {
        {"起始相位", "300.0°", "2.000 s · 12 点钟起顺时针"},
        {"结束相位", "420.0°", "2.800 s"},
        {"持续相位", "120.0°", "0.800 s · 占循环 33.33%"},
        {"所在层", "L1", "层内序号 1"},
        {"顺序约束", "无输入", "前序动作关系"},
        {"相位归属", "分区 1", "300°–360°"},
    };
    EXPECT_EQ(_propertyFields(p, a), circular);
}

TEST(PropertyFields, WrapStartsJustAbove360) {
    // An end of 360.0001° still counts as this lap only, while 360.001° wraps into the next.
    Project p = project({act("A1", 0, 360.0001), act("A2", 0, 360.001)});
    EXPECT_EQ(_propertyFields(p, p.actions[0])[3].value, "当前圈");
    EXPECT_EQ(_propertyFields(p, p.actions[1])[3].value, "当前圈 + 下一圈");
}

TEST(PhaseZone, MidpointAgainstZonesInOrder) {
    const QList<PhaseZone> quarters = {{"Z1", 0, 90}, {"Z2", 90, 180}, {"Z3", 180, 270}, {"Z4", 270, 360}};
    const QList<PhaseZone> wrapping = {{"W", 300, 420}};
    struct Case {
        QList<PhaseZone> zones;
        double start, duration;
        QString want;
    };
    // The midpoint is start + duration/2. A zone reaching past 360 also catches small midpoints,
    // as 30 does within 300–420, and no match gives "—".
    for (const auto &[zones, start, duration, want] : {
             Case{quarters, 80, 20, "Z1"},    // midpoint on a shared edge: the first zone wins
             Case{quarters, 100, 20, "Z2"},
             Case{quarters, 300, 120, "Z1"},  // midpoint 360 reduces to 0
             Case{wrapping, 20, 20, "W"},     // midpoint 30 inside 300–420
             Case{wrapping, 100, 20, "—"},
             Case{{}, 0, 10, "—"},
         })
        EXPECT_EQ(_phaseZone(zones, act("A", start, duration)), want) << start << "+" << duration;
}

// The summary counts FS links apart and groups every other type as 其它.
TEST(Dependencies, SummaryRowTextsAndOutgoing) {
    const struct {
        QList<DepType> types;
        QString want;
    } summaries[] = {
        {{}, "无输入"},
        {{DepType::fs, DepType::fs, DepType::ff}, "3 条（FS ×2 · 其它 ×1）"},
        {{DepType::ss, DepType::sf}, "2 条（SS ×1 · 其它 ×1）"},
    };
    for (const auto &[types, want] : summaries) {
        QList<Dependency> deps;
        for (DepType t : types) deps.append(dep("P", "A", t));
        EXPECT_EQ(_depSummary(act("A", 0, 10, 0, deps)), want);
    }

    const struct {
        DepType type;
        double offset;
        QString want;
    } rows[] = {
        {DepType::ss, 12.6, "A1 → A2  SS +13°"},
        {DepType::ss, -5, "A1 → A2  SS -5°"},
        {DepType::ss, -0.4, "A1 → A2  SS +0°"},
        {DepType::fs, 12.6, "A1 → A2  FS"},
        {DepType::sf, 5, "A1 → A2  SF"},
    };
    // Only SS shows its offset, rounded and signed, so −0.4 becomes +0. FS and SF show none.
    for (const auto &[type, offset, want] : rows) EXPECT_EQ(_depRowText(dep("A1", "A2", type, offset), "A2"), want);

    // Two links of one successor on A give two rows, in project then link order.
    const Project p =
        project({act("A", 0, 10), act("B", 20, 10, 1, {dep("A", "B", DepType::fs), dep("A", "B", DepType::ss)}),
                 act("C", 40, 10, 2, {dep("X", "C", DepType::fs), dep("A", "C", DepType::ff)})});
    // A feeds B twice and C once, giving three rows. The X→C link is not A's and is left out.
    const auto out = _outgoingDeps(p, "A");
    ASSERT_EQ(out.size(), 3);
    EXPECT_EQ(out[0].second, "B");
    EXPECT_EQ(out[1].first.type, DepType::ss);
    EXPECT_EQ(out[2].second, "C");
}

TEST(StatusSegments, BothViews) {
    // Layers 0, 1 and 4; one link names a predecessor that does not exist and still counts.
    Project p = project({act("A1", 0, 10, 0), act("A2", 0, 10, 1, {dep("A1", "A2", DepType::fs)}),
                         act("A3", 0, 10, 4, {dep("GONE", "A3", DepType::ss), dep("A2", "A3", DepType::fs)})});
    // 2400 ms over 360° gives 1° = 6.7 ms. The link from GONE is still counted among the 3.
    p.cycle.durationMs = 2400;
    const QStringList bar = {"循环周期 2.400 s", "相位 360° = 100%", "动作 3", "依赖 3", "工位 2",
                             "时间轴 0–2.400 s", "单位 s / °", "1° = 6.7 ms", "就绪"};
    EXPECT_EQ(_statusSegments(p, "就绪"), bar);

    p.viewState = p.viewState.copyWith({.mode = ViewMode::circular});
    p.units = p.units.copyWith({.timeUnit = TimeUnit::ms, .phaseUnit = PhaseUnit::percent});
    // Layers 0, 1 and 4 become lanes L1–L3 on 3 rings, and times switch to ms.
    const QStringList circular = {"循环周期 2400 ms", "相位 360° = 100%", "动作 3", "依赖 3", "轨道 L1–L3",
                                  "同心圆 3", "单位 ms / %", "1° = 6.7 ms", "圆周节拍视图"};
    EXPECT_EQ(_statusSegments(p, "圆周节拍视图"), circular);

    // Without actions there are no lanes to number.
    p.actions = ActionList();
    // Segments 4 and 5 are the lane range and ring count of the circular view.
    EXPECT_EQ(_statusSegments(p, "").mid(4, 2), (QStringList{"轨道 —", "同心圆 0"}));
}
