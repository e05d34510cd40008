/*
 * Tests copying actions into a project, the clipboard round trip, and lane stepping. copiesFor
 * makes new actions with fresh ids, lanes, rows, links and stations. clipboardText and
 * actionsFromClipboard turn a selection into text and back. laneStepped and lanesBetween move
 * through the lanes in use. Specs give the id, start, duration and lane used to build actions and
 * demo-based projects.
 */
#include "state/group_edits.h"

#include <gtest/gtest.h>

using namespace tamsel;

namespace {

using Spec = std::tuple<const char *, double, double, int>; // id, start, duration, layer

QList<Action> actionsOf(std::initializer_list<Spec> specs) {
    QList<Action> out;
    for (auto [id, start, duration, layer] : specs)
        out.append(Action{.id = QString::fromUtf8(id), .startAngle = start, .durationAngle = duration, .layer = layer});
    return out;
}

Project projectOf(std::initializer_list<Spec> specs) {
    return Project::demo().copyWith({.actions = ActionList(actionsOf(specs))});
}

QList<int> layersOf(const QList<Action> &actions) {
    QList<int> out;
    for (const Action &a : actions) out << a.layer;
    return out;
}

} // namespace

// Copies take ids after the project's, skipping taken ones, and keep the order of
// their lanes above the outermost lane, or the nearest free lane near the limit.
TEST(Copies, IdsFollowTheProjectAndLanesAreFree) {
    // In gaps, source lanes 4, 6 and 4 shift down so the lowest lands just above the project's
    // lane 0, giving 1, 3 and 1. Copies that meet on lane 0 spread to lanes 1 and 2. With lanes 62
    // and 63 taken, X meets both and drops to the nearest free lane, 61, while Y, clear of them,
    // takes 63.
    const struct {
        const char *what;
        Project into;
        QList<Action> sources;
        QStringList ids;
        QList<int> layers;
    } cases[] = {
        {"one copy", projectOf({{"A1", 0, 30, 0}, {"A2", 40, 30, 2}}), actionsOf({{"A1", 0, 30, 0}}), {"A3"}, {3}},
        {"taken ids are skipped", projectOf({{"A3", 0, 30, 0}, {"A4", 40, 30, 1}}),
         actionsOf({{"A3", 0, 30, 0}, {"A4", 40, 30, 1}}), {"A5", "A6"}, {2, 3}},
        {"gaps between lanes stay", projectOf({{"A1", 0, 30, 0}}),
         actionsOf({{"X", 0, 30, 4}, {"Y", 0, 30, 6}, {"Z", 50, 30, 4}}), {"A2", "A3", "A4"}, {1, 3, 1}},
        {"copies that meet take the next lane", projectOf({{"A1", 0, 30, 0}}),
         actionsOf({{"X", 0, 30, 0}, {"Y", 10, 30, 0}}), {"A2", "A3"}, {1, 2}},
        {"at the last lane the nearest free one", projectOf({{"A1", 0, 30, 62}, {"A2", 0, 30, 63}}),
         actionsOf({{"X", 10, 30, 0}, {"Y", 100, 30, 0}}), {"A3", "A4"}, {61, 63}},
    };
    for (const auto &k : cases) {
        const QList<Action> copies = copiesFor(k.into, k.sources);
        QStringList ids;
        for (const Action &a : copies) ids << a.id;
        EXPECT_EQ(ids, k.ids) << k.what;
        EXPECT_EQ(layersOf(copies), k.layers) << k.what;
        // Copies are appended, so their rows continue from the project's action count.
        for (qsizetype i = 0; i < copies.size(); ++i) EXPECT_EQ(copies[i].row, k.into.actions.size() + i) << k.what;
    }
}

// Only links between two sources survive, renamed to the copies' ids, so P→Q becomes A2→A3 and
// keeps ss 5. The link from OUT, outside the sources, is dropped. A station the project lacks is
// replaced by the project's first station.
TEST(Copies, LinksAmongTheSourcesAreRenamedAndStationsMustExist) {
    const Project into = projectOf({{"A1", 0, 30, 0}});
    QList<Action> sources = actionsOf({{"P", 0, 30, 0}, {"Q", 40, 30, 1}});
    sources[1].deps = {{"P", "Q", DepType::ss, 5}, {"OUT", "Q", DepType::fs, 0}};
    sources[1].stationId = QStringLiteral("ST-elsewhere");
    const QList<Action> copies = copiesFor(into, sources);
    ASSERT_EQ(copies.size(), 2);
    ASSERT_EQ(copies[1].deps.size(), 1);
    EXPECT_EQ(copies[1].deps[0], (Dependency{"A2", "A3", DepType::ss, 5}));
    EXPECT_EQ(copies[0].stationId, sources[0].stationId);
    EXPECT_EQ(copies[1].stationId, into.stations.first().id);
}

// The clipboard text is a whole project file, which Project::decode reads back with the source's
// stations. Reading actions back keeps only links among the picked actions, so A1→A3 is gone.
// Empty text, non-JSON text, an object without actions, a bare array, an empty actions list and a
// non-list actions value all give nullopt.
TEST(Clipboard, HoldsAProjectOfTheActionsAndTheirOwnLinks) {
    Project p = projectOf({{"A1", 0, 30, 0}, {"A2", 40, 30, 1}, {"A3", 90, 30, 2}});
    QList<Action> picked = actionsOf({{"A2", 40, 30, 1}, {"A3", 90, 30, 2}});
    picked[1].deps = {{"A2", "A3", DepType::fs, 0}, {"A1", "A3", DepType::ff, 0}};
    const QByteArray text = clipboardText(p, picked);
    const Project read = Project::decode(QByteArrayView(text));
    EXPECT_EQ(read.stations, p.stations) << "a whole project file";
    const auto back = actionsFromClipboard(QString::fromUtf8(text));
    ASSERT_TRUE(back);
    ASSERT_EQ(back->size(), 2);
    EXPECT_EQ((*back)[1].deps, (QList<Dependency>{{"A2", "A3", DepType::fs, 0}}));

    for (const char *other : {"", "A1", "{}", "[1, 2]", "{\"actions\": []}", "{\"actions\": 3}"})
        EXPECT_EQ(actionsFromClipboard(QString::fromUtf8(other)), std::nullopt) << other;
}

// Stepping walks the lanes in use, 0, 2 and 7. Going past the last adds one new lane after it, 8,
// however many steps are taken. Going down stops at the first lane. At kMaxLayer no further lane
// is added. lanesBetween counts the used lanes crossed, negative going down, and the new lane
// after the last counts as one.
TEST(Lanes, ArrowsStepAsADragDropsPastTheLastAndNotBeforeTheFirst) {
    const QList<int> lanes{0, 2, 7};
    const struct {
        int layer, steps, want;
    } cases[] = {{0, 1, 2}, {2, 1, 7}, {7, 1, 8}, {2, 5, 8}, {2, -1, 0}, {0, -1, 0}, {7, -9, 0}, {2, 0, 2}};
    for (const auto &k : cases) EXPECT_EQ(laneStepped(lanes, k.layer, k.steps), k.want) << k.layer << ' ' << k.steps;
    EXPECT_EQ(laneStepped({0, kMaxLayer}, kMaxLayer, 1), kMaxLayer);
    EXPECT_EQ(lanesBetween(lanes, 2, 7), 1);
    EXPECT_EQ(lanesBetween(lanes, 7, 0), -2);
    EXPECT_EQ(lanesBetween(lanes, 7, 8), 1) << "a new lane after the last";
}
