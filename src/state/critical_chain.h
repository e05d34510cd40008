#pragma once

#include "model/models.h"

#include <QSet>
#include <QStringList>

namespace tamsel {

// The longest cumulative chain of linked actions: the actions on it, first to
// last, and the links between consecutive members, each written "A1->A2".
struct CriticalChain {
    QSet<QString> ids;
    QSet<QString> edges;
    QStringList order;
};

// Works on durations and link offsets only, never on where actions are placed.
// Linear in actions plus links.
CriticalChain computeCriticalChain(const ActionList &actions);
// Whether two lists have the same chain for certain: the same ids, durations
// and links in the same order. An edit that only moves actions keeps it.
bool sameChainInputs(const ActionList &a, const ActionList &b);

} // namespace tamsel
