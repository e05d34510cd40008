/*
 * Tests the plain value types of models.h: layer and lane counts over a project's actions, whether
 * an action wraps past the cycle end, lookup by id, and the copyWith methods. copyWith rebuilds a
 * value with only the named members replaced. Every value is built with designated initialisers,
 * so any member left unnamed keeps its default.
 */
#include "model/models.h"

#include <gtest/gtest.h>

using namespace tamsel;

namespace {
// Every action shares the id "A" and differs only in layer, which is harmless because only
// layer-derived counts are read.
Project withLayers(std::initializer_list<int> layers) {
    Project p;
    for (int l : layers) p.actions.append(Action{.id = QStringLiteral("A"), .layer = l});
    return p;
}
} // namespace

TEST(Models, LanesAndMaxLayer) {
    // maxLayer never goes below 0: two actions on layer -2 still give 0, and so does an empty
    // project.
    EXPECT_EQ(withLayers({-2, -2}).maxLayer(), 0);
    EXPECT_EQ(withLayers({0, 3, 3}).maxLayer(), 3);
    // The lane count follows the layers present rather than the highest layer: {0, 5, 5} gives 2,
    // where maxLayer + 1 would give 6.
    EXPECT_EQ(withLayers({0, 5, 5}).laneCount(), 2);
    EXPECT_EQ(withLayers({}).laneCount(), 0);
    EXPECT_EQ(withLayers({}).maxLayer(), 0);
}

TEST(Models, WrapIsStrictlyBeyondTheCycleEnd) {
    // 300 + 60 ends exactly at 360 and does not count as wrapping, but 60.001 carries the end past
    // it and does.
    EXPECT_FALSE((Action{.startAngle = 300, .durationAngle = 60}).wrap());
    EXPECT_TRUE((Action{.startAngle = 300, .durationAngle = 60.001}).wrap());
}

TEST(Models, LookupsTakeTheFirstMatch) {
    Project p;
    // Each list holds two records with the same id, so the result shows which of the two the
    // lookup returns.
    p.actions = {Action{.id = QStringLiteral("X"), .name = QStringLiteral("first")},
                 Action{.id = QStringLiteral("X"), .name = QStringLiteral("second")}};
    p.stations = {Station{.id = QStringLiteral("S"), .name = QStringLiteral("one")},
                  Station{.id = QStringLiteral("S"), .name = QStringLiteral("two")}};
    EXPECT_EQ(p.actionById(QStringLiteral("X"))->name, QStringLiteral("first"));
    EXPECT_EQ(p.stationById(QStringLiteral("S"))->name, QStringLiteral("one"));
    // Both an empty optional and an unknown id give nullptr.
    EXPECT_EQ(p.actionById(std::optional<QString>()), nullptr);
    EXPECT_EQ(p.actionById(QStringLiteral("Y")), nullptr);
    EXPECT_EQ(ViewState{}.selectedId(), std::nullopt);
}

TEST(Models, CopyWithKeepsTheFieldsItCannotChange) {
    Project p = Project::demo();
    // A non-default schema shows whether copyWith carries the old value over or resets it to the
    // default.
    p.schema = QStringLiteral("tamsel/0.9");
    EXPECT_EQ(p.copyWith({.name = QStringLiteral("B")}).schema, QStringLiteral("tamsel/0.9"));

    UnitSettings u;
    u.cycleInputPolicy = CycleInputPolicy::keepTime;
    u.preset = QStringLiteral("custom");
    const UnitSettings v = u.copyWith({.timeUnit = TimeUnit::ms, .precision = 2, .autoSplitWrap = false});
    EXPECT_EQ(v.cycleInputPolicy, CycleInputPolicy::keepTime);
    EXPECT_EQ(v.preset, QStringLiteral("custom"));
    EXPECT_EQ(v.timeUnit, TimeUnit::ms);
    EXPECT_EQ(v.precision, 2);
    EXPECT_FALSE(v.autoSplitWrap);

    const Station s = Station{.id = QStringLiteral("ST7")}.copyWith({.name = QStringLiteral("n"), .order = 3});
    EXPECT_EQ(s.id, QStringLiteral("ST7"));
    EXPECT_EQ(s.order, 3);

    // The members set before the copy must survive one that replaces only durationMs.
    Cycle c{.startAngle = 15, .direction = CycleDirection::ccw, .snapDeg = 5};
    c = c.copyWith({.durationMs = 1000});
    EXPECT_EQ(c.durationMs, 1000);
    EXPECT_EQ(c.startAngle, 15);
    EXPECT_EQ(c.direction, CycleDirection::ccw);
    EXPECT_EQ(c.snapDeg, 5);
}

TEST(Models, CopiesShareUntouchedActions) {
    const Project p = Project::demo();
    ActionList actions = p.actions;
    // replace detaches the local list from p, which is why p's action 1 still reads 80 afterwards.
    actions.replace(1, actions[1].copyWith({.startAngle = 90}));
    const Project q = p.copyWith({.actions = actions});
    // Equal element addresses show that q shares p's list storage for the untouched action rather
    // than holding a deep copy.
    EXPECT_EQ(&q.actions[0], &p.actions[0]);
    EXPECT_EQ(p.actions[1].startAngle, 80);
    EXPECT_EQ(q.actions[1].startAngle, 90);
}
