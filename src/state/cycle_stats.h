#pragma once

#include "model/models.h"

#include <QSet>

namespace tamsel {

// The six figures of the cycle statistics, as the user reads them.
struct StatRow {
    QString label;
    QString value;
};

QList<StatRow> cycleStats(const Project &project, const QSet<QString> &criticalIds);

// Critical actions in project order, joined by " → "; "—" when there are none.
QString _criticalChain(const Project &project, const QSet<QString> &criticalIds);
// The most actions running at once, sampled every 5°.
QString _maxParallel(const Project &project);
// Share of the 360 one-degree cells touched by any action.
QString _coverage(const Project &project);
// The station with the largest sum of durations.
QString _bottleneck(const Project &project);

} // namespace tamsel
