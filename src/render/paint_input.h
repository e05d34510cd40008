#pragma once

#include "model/models.h"
#include "model/units.h"
#include "theme/tokens.h"

#include <QSet>
#include <QVarLengthArray>

#include <optional>

namespace tamsel {

// What a view painter draws, besides the painter and the size it is given.
struct PaintInput {
    Project project;
    Tokens tokens = Tokens::light();
    QSet<QString> criticalIds;
    QSet<QString> criticalEdges; // "A1->A2", both ends in criticalIds
    QSet<QString> selectedIds;
    std::optional<double> guideAngle; // the snapped angle of the edge being dragged
    std::optional<int> dropLane;      // the lane a dragged action would move to
    bool dropAllowed = true;
    QString movingId;                 // the action whose body is being dragged, shown with its start
    QSet<QString> lateLinks;          // "A1->A2": links whose successor starts before they allow
    QSet<QString> conflictIds;        // actions of one driver, or interlocked, running at once

    // Whether the link from one action to another is on the critical chain.
    bool criticalEdge(const QString &fromId, const QString &toId) const {
        return criticalIds.contains(toId) && _holds(criticalEdges, fromId, toId);
    }
    // Whether the link's successor starts too early.
    bool lateLink(const QString &fromId, const QString &toId) const {
        return !lateLinks.isEmpty() && _holds(lateLinks, fromId, toId);
    }

private:
    // Asked for every link in every frame: the key is built on the stack and
    // looked up without a copy.
    static bool _holds(const QSet<QString> &links, const QString &fromId, const QString &toId) {
        QVarLengthArray<QChar, 64> key;
        key.append(fromId.constData(), fromId.size());
        key.append(u'-');
        key.append(u'>');
        key.append(toId.constData(), toId.size());
        return links.contains(QString::fromRawData(key.constData(), key.size()));
    }
};

class AppController;

// The chart the controller holds as the views and the documents draw it: its
// critical chain, its selection and its findings, in the given tokens.
PaintInput chartInput(const AppController &controller, const Tokens &tokens);

// What the readout of a moved action says: its start as a phase and as a time.
inline QString startReadout(const Project &project, double start) {
    return pfmt(project.units, start) + QStringLiteral(" · ")
        + tfmt(project.units, start / 360 * project.cycle.durationMs);
}

} // namespace tamsel
