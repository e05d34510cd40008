/*
 * Works out edits of several actions at once as functions of the project: fresh ids and lanes for
 * copies, the clipboard text and its parsing, lane steps for drags and keys, and the arrow-key
 * step. copiesFor takes its ids from freeActionId. It places the copies one after another, so each
 * copy is checked against the copies placed before it. Nothing here changes the project; callers
 * apply the results.
 */
#include "state/group_edits.h"

#include "layout/layout.h"

#include <QHash>

#include <algorithm>
#include <cmath>

namespace tamsel {

QString freeActionId(const QSet<QString> &taken, int from) {
    int k = from;
    while (taken.contains(QStringLiteral("A%1").arg(k))) ++k;
    return QStringLiteral("A%1").arg(k);
}

QList<Action> copiesFor(const Project &project, const QList<Action> &sources) {
    if (sources.isEmpty()) return {};
    QSet<QString> taken;
    for (const Action &a : project.actions) taken.insert(a.id);
    // Numbering starts after the number of actions, not after the highest id, and freeActionId
    // skips ids already taken. With A1, A2 and A5 in the project, three copies become A4, A6 and
    // A7.
    const int first = int(project.actions.size()) + 1;
    QHash<QString, QString> renamed;
    QStringList ids;
    for (const Action &s : sources) {
        ids << freeActionId(taken, first);
        taken.insert(ids.last());
        // When a source id repeats, links from it go to its first copy.
        if (!renamed.contains(s.id)) renamed.insert(s.id, ids.last());
    }

    // A lane is clear when no existing action and no copy already placed overlaps this arc on it,
    // so copies never land on each other either.
    const auto clear = [&](const QList<Action> &placed, const Action &a, int lane) {
        const auto meets = [&](const Action &o) {
            return o.layer == lane && angleRangesOverlap(a.startAngle, a.startAngle + a.durationAngle, o.startAngle,
                                                         o.startAngle + o.durationAngle);
        };
        return std::none_of(project.actions.begin(), project.actions.end(), meets) &&
               std::none_of(placed.begin(), placed.end(), meets);
    };
    const auto lowest = std::min_element(sources.begin(), sources.end(),
                                         [](const Action &a, const Action &b) { return a.layer < b.layer; })->layer;
    // Copies start one past the outermost lane in use and keep their spacing. Sources on lanes 2
    // and 4 with maxLayer() 6 want lanes 7 and 9, each clamped to 0..kMaxLayer.
    const qint64 base = qint64(project.maxLayer()) + 1;
    const QString fallbackStation = project.stations.isEmpty() ? QString() : project.stations.first().id;

    QList<Action> copies;
    copies.reserve(sources.size());
    for (qsizetype i = 0; i < sources.size(); ++i) {
        const Action &s = sources[i];
        const int wanted = int(std::clamp<qint64>(base + s.layer - lowest, 0, kMaxLayer));
        int lane = wanted;
        // The search widens from the wanted lane, trying wanted+d before wanted-d at each
        // distance. If no lane in range is clear, lane keeps the wanted value even though it
        // overlaps.
        for (int d = 0; d <= kMaxLayer; ++d) {
            if (wanted + d <= kMaxLayer && clear(copies, s, wanted + d)) {
                lane = wanted + d;
                break;
            }
            if (d > 0 && wanted - d >= 0 && clear(copies, s, wanted - d)) {
                lane = wanted - d;
                break;
            }
        }
        QList<Dependency> deps;
        for (const Dependency &dep : s.deps)
            if (renamed.contains(dep.fromId)) deps.append({renamed[dep.fromId], ids[i], dep.type, dep.offsetAngle});
        // A station the project lacks becomes its first one. When there are no stations at all,
        // the source's station is kept.
        const bool known = project.stationById(s.stationId) || fallbackStation.isEmpty();
        copies.append(s.copyWith({.id = ids[i],
                                  .stationId = known ? s.stationId : fallbackStation,
                                  .layer = lane,
                                  .row = int(project.actions.size() + i),
                                  .deps = deps}));
    }
    return copies;
}

QList<Action> selectedActions(const Project &project) {
    QList<Action> out;
    for (const Action &a : project.actions)
        if (project.viewState.isSelected(a.id)) out.append(a);
    return out;
}

QByteArray clipboardText(const Project &project, const QList<Action> &actions) {
    QSet<QString> ids;
    // Links from actions outside the copied set are dropped, so the text never names an action it
    // does not hold.
    for (const Action &a : actions) ids.insert(a.id);
    ActionList kept;
    for (const Action &a : actions) {
        QList<Dependency> deps;
        for (const Dependency &d : a.deps)
            if (ids.contains(d.fromId)) deps.append(d);
        kept.append(a.copyWith({.deps = deps}));
    }
    // The view of the window copied from is no business of the clipboard.
    return project.copyWith({.actions = kept, .viewState = ViewState{.mode = project.viewState.mode}}).encode();
}

std::optional<QList<Action>> actionsFromClipboard(const QString &text) {
    Project p;
    try {
        p = Project::decode(text);
    } catch (const DecodeError &) {
        return std::nullopt;
    }
    if (p.actions.isEmpty()) return std::nullopt;
    return QList<Action>(p.actions.begin(), p.actions.end());
}

QList<int> lanesOf(const ActionList &actions) {
    QSet<int> layers;
    for (const Action &a : actions) layers.insert(a.layer);
    QList<int> lanes(layers.begin(), layers.end());
    std::sort(lanes.begin(), lanes.end());
    return lanes;
}

int laneStepped(const QList<int> &lanes, int layer, int steps) {
    // A layer that is not a lane comes back unchanged. With lanes {0,2,5}, starting from 2, +1
    // gives 5, +2 gives 6 (a new lane, capped at kMaxLayer) and -5 gives 0.
    const qsizetype i = lanes.indexOf(layer);
    if (i < 0) return layer;
    const qsizetype k = i + steps;
    if (k >= lanes.size()) return std::min(lanes.last() + 1, kMaxLayer);
    return lanes[std::max<qsizetype>(k, 0)];
}

int lanesBetween(const QList<int> &lanes, int from, int to) {
    // A layer that is not a lane counts as index lanes.size(), the new lane past the last. With
    // lanes {0,2,5}, from 2 to 6 gives 3 - 1 = 2.
    const auto index = [&](int layer) {
        const qsizetype i = lanes.indexOf(layer);
        return i < 0 ? lanes.size() : i;
    };
    return int(index(to) - index(from));
}

double keyStep(const UnitSettings &units) {
    return std::isfinite(units.snapAngle) && units.snapAngle > 0 ? units.snapAngle : 1;
}

std::array<LayerCommand, 2> layerCommands(ViewMode mode) {
    // Lane 0 is the top row of the bars but the innermost ring of the dial.
    if (mode == ViewMode::bar) return {{{QStringLiteral("上移一行"), -1}, {QStringLiteral("下移一行"), +1}}};
    return {{{QStringLiteral("外移一圈"), +1}, {QStringLiteral("内移一圈"), -1}}};
}

} // namespace tamsel
