#pragma once

#include "model/models.h"

namespace tamsel {

// A generated project of `count` actions over 40 lanes, each linked to its
// `linksEach` predecessors (all four link types).
inline Project benchProject(int count, int linksEach = 2) {
    ActionList actions;
    actions.reserve(count);
    for (int i = 0; i < count; ++i) {
        Action a{.id = QStringLiteral("A%1").arg(i + 1),
                 .name = QStringLiteral("动作 %1").arg(i + 1),
                 .stationId = QStringLiteral("ST%1").arg(i % 2 + 1),
                 .driver = QStringLiteral("气缸 Y%1").arg(i),
                 .startAngle = (i * 7) % 300 + 0.5,
                 .durationAngle = 20.0 + i % 50,
                 .layer = i % 40,
                 .color = actionPalette[i % 8],
                 .row = i};
        for (int k = 1; k <= linksEach && i - k >= 0; ++k)
            a.deps.append({QStringLiteral("A%1").arg(i + 1 - k), a.id, DepType(k % 4), 1.25 * k});
        actions.append(a);
    }
    return Project::demo().copyWith({.actions = actions});
}

} // namespace tamsel
