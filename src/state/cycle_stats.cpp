#include "state/cycle_stats.h"

#include "model/numbers.h"
#include "model/units.h"

#include <QHash>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <vector>

namespace tamsel {

QString _criticalChain(const Project &project, const QSet<QString> &criticalIds) {
    QStringList ids;
    for (const Action &a : project.actions)
        if (criticalIds.contains(a.id)) ids.append(a.id);
    return ids.isEmpty() ? QStringLiteral("—") : ids.join(QStringLiteral(" → "));
}

QString _maxParallel(const Project &project) {
    int best = 0;
    int bestAngle = 0;
    for (int a = 0; a <= 360; a += 5) {
        int count = 0;
        for (const Action &x : project.actions)
            if (x.startAngle <= a && a <= std::min(x.startAngle + x.durationAngle, 360.0)) ++count;
        if (count > best) {
            best = count;
            bestAngle = a;
        }
    }
    return QStringLiteral("%1 个动作同时执行（%2° 附近）").arg(best).arg(bestAngle);
}

QString _coverage(const Project &project) {
    std::vector<bool> covered(360, false);
    for (const Action &x : project.actions) {
        // Clamp in double first: angles from a file are not range-checked.
        const double from = std::clamp(std::floor(x.startAngle), 0.0, 360.0);
        const double to = std::clamp(std::ceil(std::min(x.startAngle + x.durationAngle, 360.0)), 0.0, 360.0);
        for (int j = int(from); j < int(to); ++j) covered[size_t(j)] = true;
    }
    const auto marked = std::count(covered.begin(), covered.end(), true);
    return fixed(double(marked) / 360 * 100, 0) + QStringLiteral("%（0°–360°）");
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

QList<StatRow> cycleStats(const Project &project, const QSet<QString> &criticalIds) {
    return {
        {QStringLiteral("循环周期"), tfmt(project.units, project.cycle.durationMs) + QStringLiteral(" / 360° / 100%")},
        {QStringLiteral("动作数量"),
         QStringLiteral("%1（%2 工位）").arg(project.actions.size()).arg(project.stations.size())},
        {QStringLiteral("关键路径"), _criticalChain(project, criticalIds)},
        {QStringLiteral("最大并行度"), _maxParallel(project)},
        {QStringLiteral("相位覆盖率"), _coverage(project)},
        {QStringLiteral("瓶颈工位"), _bottleneck(project)},
    };
}

} // namespace tamsel
