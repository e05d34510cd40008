/*
 * Turns a project and its critical chain into the labelled rows of the cycle statistics.
 * _maxParallel and _coverage sweep the same sorted list from arcEvents. The first keeps the peak
 * of the running count of active arcs, and the second sums the stretches where that count is above
 * zero. _bottleneck totals durations per station, and the last row counts checkProject's findings.
 */
#include "state/cycle_stats.h"

#include "layout/layout.h"
#include "state/checks.h"
#include "model/numbers.h"
#include "model/units.h"

#include <QHash>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <vector>

namespace tamsel {

QString _criticalChain(const QStringList &criticalOrder) {
    return criticalOrder.isEmpty() ? QStringLiteral("—") : criticalOrder.join(QStringLiteral(" → "));
}

namespace {
// Every action's arcs as +1 where it begins and -1 where it ends; at the same
// angle ends come first, so arcs that only touch do not overlap.
std::vector<std::pair<double, int>> arcEvents(const Project &project) {
    std::vector<std::pair<double, int>> events;
    for (const Action &x : project.actions)
        for (const auto &[from, to] : coveredArcs(x.startAngle, x.durationAngle)) {
            events.emplace_back(from, +1);
            events.emplace_back(to, -1);
        }
    // Pairs sort by angle and then by step, so at one angle -1 comes before +1. Arcs 0°–90° and
    // 90°–180° bring the count back to 1 at 90°, never to 2.
    std::sort(events.begin(), events.end());
    return events;
}
} // namespace

QString _maxParallel(const Project &project) {
    int count = 0;
    int best = 0;
    double bestAngle = 0;
    for (const auto &[angle, step] : arcEvents(project)) {
        count += step;
        // Strict > keeps the first angle where the peak is reached, so a project with no actions
        // reports 0 at 0°.
        if (count > best) {
            best = count;
            bestAngle = angle;
        }
    }
    return QStringLiteral("%1 个动作同时执行（%2 附近）").arg(best).arg(shortDegrees(bestAngle));
}

QString _coverage(const Project &project) {
    int count = 0;
    double covered = 0;
    double since = 0;
    for (const auto &[angle, step] : arcEvents(project)) {
        // A covered stretch opens when the count leaves zero and closes when it falls back. Arcs
        // 0°–90° and 45°–120° give events at 0, 45, 90 and 120, which form one stretch of 120°, or
        // 33%.
        if (count == 0 && step > 0) since = angle;
        count += step;
        if (count == 0) covered += angle - since;
    }
    return fixed(covered / 360 * 100, 0) + QStringLiteral("%（0°–360°）");
}

QString _bottleneck(const Project &project) {
    QList<std::pair<QString, double>> loads; // in order of first appearance
    QHash<QString, qsizetype> indexOf;
    for (const Action &x : project.actions) {
        const auto it = indexOf.constFind(x.stationId);
        if (it == indexOf.cend()) {
            indexOf.insert(x.stationId, loads.size());
            loads.append({x.stationId, x.durationAngle});
        } else {
            loads[*it].second += x.durationAngle;
        }
    }
    if (loads.isEmpty()) return QStringLiteral("—");
    auto best = loads.cbegin();
    for (auto it = loads.cbegin(); it != loads.cend(); ++it)
        if (it->second > best->second) best = it;
    return best->first + u' ' + fixed(best->second, 0) + u'°';
}

QList<StatRow> cycleStats(const Project &project, const QStringList &criticalOrder) {
    return {
        {QStringLiteral("循环周期"), tfmt(project.units, project.cycle.durationMs) + QStringLiteral(" / 360° / 100%")},
        {QStringLiteral("动作数量"),
         QStringLiteral("%1（%2 工位）").arg(project.actions.size()).arg(project.stations.size())},
        {QStringLiteral("关键路径"), _criticalChain(criticalOrder)},
        {QStringLiteral("最大并行度"), _maxParallel(project)},
        {QStringLiteral("相位覆盖率"), _coverage(project)},
        {QStringLiteral("瓶颈工位"), _bottleneck(project)},
        {QStringLiteral("约束冲突"), QString::number(checkProject(project).count())},
    };
}

} // namespace tamsel
