#pragma once

#include "model/models.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

namespace tamsel {

// What a chart can get wrong, as pure functions over a project. Ids name the
// first action of that id in list order. Links whose predecessor does not
// exist, and links of an action to itself, are not checked.

// A successor this close to its required start is on time.
constexpr double kLinkTolerance = 0.05;

// Where the link wants its successor to start; from 360° on, in the next cycle.
double requiredStart(const Action &pred, const Action &succ, const Dependency &link);
// The degrees by which the successor starts too early; 0 when the link holds.
double linkShortfall(const Action &pred, const Action &succ, const Dependency &link);
// The degrees of the circle both actions occupy in every cycle: half-open
// arcs, the part past 360° folded back to 0°, so arcs that touch share none.
double overlapDegrees(const Action &a, const Action &b);

struct LinkViolation {
    QString fromId;
    QString toId;
    double shortfall;
};

// Actions whose links lead round to where they started.
struct LinkLoop {
    QStringList ids;  // in document order
    QStringList path; // one way round, the first id again at the end
};

struct ActuatorClash {
    QString firstId; // in document order
    QString secondId;
    QString driver;
    double overlap;
};

struct InterlockConflict {
    QString firstId; // in document order
    QString secondId;
    double overlap;
};

// Violated links, successors in document order and their links in list order.
QList<LinkViolation> violatedLinks(const Project &p);
// Loops in the order of their first action; an action linked to itself is one.
QList<LinkLoop> linkLoops(const Project &p);
// Two actions of one non-empty driver that run at once: one cylinder cannot move twice.
QList<ActuatorClash> actuatorClashes(const Project &p);
// Interlocked pairs that run at once, each pair once, in the list's order.
QList<InterlockConflict> interlockConflicts(const Project &p);

struct Findings {
    QList<LinkViolation> links;
    QList<LinkLoop> loops;
    QList<ActuatorClash> actuators;
    QList<InterlockConflict> interlocks;

    qsizetype count() const { return links.size() + loops.size() + actuators.size() + interlocks.size(); }
    bool isEmpty() const { return count() == 0; }
};

// Every rule at once; linear in actions plus links (plus the clashes found).
Findings checkProject(const Project &p);
// What the views mark: each late link as "A1->A2", and the actions in an
// actuator or interlock clash.
QSet<QString> lateLinkKeys(const Findings &findings);
QSet<QString> conflictingIds(const Findings &findings);

// The loop a link from fromId to toId would close, as fromId, toId, …, fromId;
// empty when it closes none.
QStringList loopClosedBy(const Project &p, const QString &fromId, const QString &toId);

struct Move {
    QString id;
    double from;
    double to;
};

struct Schedule {
    Project project;
    QList<Move> moved;     // in document order
    QList<LinkLoop> loops; // left as they are
};

// Moves every action whose links are violated to the latest start its links
// require (modulo 360 when that lies in the next cycle), predecessors first,
// so a moved action's successors follow it. Actions that hold their links,
// and actions in a loop, stay where they are.
Schedule scheduled(const Project &p);

} // namespace tamsel
