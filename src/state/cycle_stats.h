#pragma once

#include "model/models.h"

#include <QStringList>

namespace tamsel {

// The seven figures of the cycle statistics, as the user reads them.
struct StatRow {
    QString label;
    QString value;
};

// criticalOrder: the critical chain from its first action to its last.
QList<StatRow> cycleStats(const Project &project, const QStringList &criticalOrder);

// The chain joined by " → " (read as "then"); "—" when there is none.
QString _criticalChain(const QStringList &criticalOrder);
// The most actions running at once anywhere on the circle, and where that
// count first begins. Each action is the half-open arc it covers in every
// cycle, so actions that only touch never run together.
QString _maxParallel(const Project &project);
// Share of the circle covered by at least one action, measured exactly.
QString _coverage(const Project &project);
// The station with the largest sum of durations.
QString _bottleneck(const Project &project);

} // namespace tamsel
