#include "state/critical_chain.h"

#include <QHash>

#include <vector>

namespace tamsel {

CriticalChain computeCriticalChain(const ActionList &actions) {
    const int n = int(actions.size());
    // Every id gets one slot, the index of its last action: with duplicate ids
    // the later action stands for the id, and each duplicate still counts.
    QHash<QString, int> byId;
    byId.reserve(n);
    for (int i = 0; i < n; ++i) byId.insert(actions[i].id, i);
    std::vector<int> slotOf(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) slotOf[size_t(i)] = byId.value(actions[i].id);
    const auto slotOfId = [&](const QString &id) { return byId.value(id, -1); };

    std::vector<int> inDegree(size_t(n), 0);
    std::vector<std::vector<int>> successors(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        for (const Dependency &d : actions[i].deps) {
            const int from = slotOfId(d.fromId);
            if (from < 0) continue;
            ++inDegree[size_t(slotOf[size_t(i)])];
            successors[size_t(from)].push_back(slotOf[size_t(i)]);
        }
    }

    // Topological order, first in first out; with a cycle, document order.
    std::vector<int> order;
    order.reserve(size_t(n));
    for (int i = 0; i < n; ++i)
        if (inDegree[size_t(slotOf[size_t(i)])] == 0) order.push_back(slotOf[size_t(i)]);
    for (size_t head = 0; head < order.size(); ++head) {
        for (const int s : successors[size_t(order[head])])
            if (--inDegree[size_t(s)] == 0) order.push_back(s);
    }
    if (int(order.size()) != n) order = slotOf;

    std::vector<double> earliest(size_t(n), 0.0);
    std::vector<int> chainPred(size_t(n), -1);
    for (const int u : order) {
        const Action &x = actions[u];
        double best = 0;
        int bestPred = -1;
        for (const Dependency &d : x.deps) {
            const int from = slotOfId(d.fromId);
            if (from < 0) continue;
            const Action &p = actions[from];
            const double start = earliest[size_t(from)];
            double candidate = 0;
            switch (d.type) {
            case DepType::fs: candidate = start + p.durationAngle + d.offsetAngle; break;
            case DepType::ss: candidate = start + d.offsetAngle; break;
            case DepType::ff: candidate = start + p.durationAngle + d.offsetAngle - x.durationAngle; break;
            case DepType::sf: candidate = start + d.offsetAngle - x.durationAngle; break;
            }
            if (candidate > best) {
                best = candidate;
                bestPred = from;
            }
        }
        earliest[size_t(u)] = best;
        chainPred[size_t(u)] = bestPred;
    }

    int end = -1;
    double latest = -1;
    for (int i = 0; i < n; ++i) {
        const double finish = earliest[size_t(slotOf[size_t(i)])] + actions[i].durationAngle;
        if (finish > latest) {
            latest = finish;
            end = slotOf[size_t(i)];
        }
    }

    CriticalChain chain;
    // Chain predecessors can loop when the links do; stop at the first repeat.
    for (int current = end; current >= 0 && !chain.ids.contains(actions[current].id);) {
        chain.ids.insert(actions[current].id);
        const int pred = chainPred[size_t(current)];
        if (pred >= 0) chain.edges.insert(actions[pred].id + QStringLiteral("->") + actions[current].id);
        current = pred;
    }
    return chain;
}

} // namespace tamsel
