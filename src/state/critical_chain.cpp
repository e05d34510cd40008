#include "state/critical_chain.h"

#include <QHash>

#include <algorithm>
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
    // The predecessor slot of every link, flat in document order (-1: no such
    // action, or the action itself, which cannot wait for itself);
    // firstLink[i] is where action i's links begin.
    std::vector<int> firstLink(static_cast<size_t>(n) + 1, 0);
    std::vector<int> linkFrom;
    for (int i = 0; i < n; ++i) {
        const int slot = byId.value(actions[i].id);
        slotOf[size_t(i)] = slot;
        for (const Dependency &d : actions[i].deps) {
            const int from = byId.value(d.fromId, -1);
            linkFrom.push_back(from == slot ? -1 : from);
        }
        firstLink[size_t(i) + 1] = int(linkFrom.size());
    }

    // Successor lists in one array: slot s's successors are
    // successors[succStart[s] .. succStart[s + 1]), in the order the links were found.
    std::vector<int> inDegree(static_cast<size_t>(n), 0);
    std::vector<int> succStart(static_cast<size_t>(n) + 1, 0);
    for (const int from : linkFrom)
        if (from >= 0) ++succStart[size_t(from) + 1];
    for (int s = 0; s < n; ++s) succStart[size_t(s) + 1] += succStart[size_t(s)];
    std::vector<int> successors(static_cast<size_t>(succStart[size_t(n)]));
    std::vector<int> fill(succStart.begin(), succStart.end() - 1);
    for (int i = 0; i < n; ++i) {
        for (int k = firstLink[size_t(i)]; k < firstLink[size_t(i) + 1]; ++k) {
            const int from = linkFrom[size_t(k)];
            if (from < 0) continue;
            ++inDegree[size_t(slotOf[size_t(i)])];
            successors[size_t(fill[size_t(from)]++)] = slotOf[size_t(i)];
        }
    }

    // Topological order, first in first out. Slots in a loop, or behind one,
    // are never reached; they follow in document order, so a loop elsewhere
    // leaves the order of everything else as it is.
    std::vector<int> order;
    order.reserve(size_t(n));
    std::vector<char> placed(static_cast<size_t>(n), 0);
    const auto place = [&](int slot) {
        placed[size_t(slot)] = 1;
        order.push_back(slot);
    };
    for (int i = 0; i < n; ++i)
        if (const int s = slotOf[size_t(i)]; inDegree[size_t(s)] == 0 && !placed[size_t(s)]) place(s);
    for (size_t head = 0; head < order.size(); ++head) {
        const int u = order[head];
        for (int k = succStart[size_t(u)]; k < succStart[size_t(u) + 1]; ++k)
            if (--inDegree[size_t(successors[size_t(k)])] == 0) place(successors[size_t(k)]);
    }
    for (int i = 0; i < n; ++i)
        if (const int s = slotOf[size_t(i)]; !placed[size_t(s)]) place(s);

    std::vector<double> earliest(size_t(n), 0.0);
    std::vector<int> chainPred(size_t(n), -1);
    for (const int u : order) {
        const Action &x = actions[u];
        double best = 0;
        int bestPred = -1;
        for (int k = firstLink[size_t(u)]; k < firstLink[size_t(u) + 1]; ++k) {
            const int from = linkFrom[size_t(k)];
            if (from < 0) continue;
            const Dependency &d = x.deps[k - firstLink[size_t(u)]];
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

    // Walk back from the end; chain predecessors can loop when the links do,
    // so stop at the first slot seen twice.
    std::vector<int> walk;
    std::vector<char> seen(static_cast<size_t>(n), 0);
    for (int current = end; current >= 0 && !seen[size_t(current)]; current = chainPred[size_t(current)]) {
        seen[size_t(current)] = 1;
        walk.push_back(current);
    }
    CriticalChain chain;
    chain.ids.reserve(qsizetype(walk.size()));
    chain.edges.reserve(qsizetype(walk.size()));
    chain.order.reserve(qsizetype(walk.size()));
    for (auto it = walk.crbegin(); it != walk.crend(); ++it) chain.order.append(actions[*it].id);
    for (const int current : walk) {
        chain.ids.insert(actions[current].id);
        const int pred = chainPred[size_t(current)];
        if (pred >= 0) chain.edges.insert(actions[pred].id + QStringLiteral("->") + actions[current].id);
    }
    return chain;
}

bool sameChainInputs(const ActionList &a, const ActionList &b) {
    if (a.size() != b.size()) return false;
    const auto sameLinks = [](const QList<Dependency> &x, const QList<Dependency> &y) {
        if (x.size() != y.size()) return false;
        if (x.constData() == y.constData()) return true; // shared, as in a copy of the action
        return std::equal(x.cbegin(), x.cend(), y.cbegin(), [](const Dependency &d, const Dependency &e) {
            return d.fromId == e.fromId && d.toId == e.toId && d.type == e.type && d.offsetAngle == e.offsetAngle;
        });
    };
    for (qsizetype i = 0; i < a.size(); ++i)
        if (a[i].id != b[i].id || a[i].durationAngle != b[i].durationAngle || !sameLinks(a[i].deps, b[i].deps))
            return false;
    return true;
}

} // namespace tamsel
