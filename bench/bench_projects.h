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

// The wheel notch of zoom step `step` (120 zooms in by 1.08, -120 out by
// 0.92), in and out by turns. A pair drifts by 0.9936, so every 25th step
// zooms in once more: the view stays within a few per cent of where it
// started however long a run is, and never comes back to exactly the same
// zoom, where what was painted before would be found kept.
inline int zoomNotch(int step) { return step % 25 == 24 || step % 2 == 0 ? 120 : -120; }

} // namespace tamsel
