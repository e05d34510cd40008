/*
 * Checks a project's actions against their links, interlocks and shared drivers, and can
 * reschedule actions whose links are violated. A LinkGraph is built once per call from the action
 * list: ids resolve to the first action carrying them, and each link becomes a predecessor index
 * plus an entry in a flat successor array. Components runs Tarjan's algorithm over that graph, and
 * the loop finder and scheduler read its numbering. checkProject and scheduled share one graph
 * across their passes. The other public entry points each build their own, and nothing is kept
 * between calls.
 */
#include "state/checks.h"

#include "layout/layout.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <vector>

namespace tamsel {

namespace {

// Less than this is rounding of start + duration, not an overlap.
constexpr double kOverlapEpsilon = 1e-9;

// On time within the tolerance. For example, required 370 with start 5 falls short by 370 - 360 -
// 5 = 5, while start 20 passes because 20 + 360 reaches 369.95.
double shortfallAt(double required, double start) {
    if (start >= required - kLinkTolerance) return 0;
    // From 360° on the successor may wait for the next cycle.
    if (required >= 360) return start + 360 >= required - kLinkTolerance ? 0 : required - 360 - start;
    return required - start;
}

// The actions by index with every link resolved to its predecessor's index,
// and each action's successors.
struct LinkGraph {
    // Builds the graph in three passes: ids to indices, links to predecessor indices, then
    // successors grouped by predecessor in the flat successors array.
    explicit LinkGraph(const ActionList &actions) : n(int(actions.size())) {
        index.reserve(n);
        std::vector<int> own(static_cast<size_t>(n)); // the first action of each action's id
        for (int i = 0; i < n; ++i) {
            // A zero from the hash means the id is new, so the action stores its own index plus
            // one. A duplicate id keeps the earlier action's entry.
            int &first = index[actions[i].id];
            if (first == 0) first = i + 1;
            own[size_t(i)] = first - 1;
        }
        firstLink.assign(size_t(n) + 1, 0);
        selfLinked.assign(size_t(n), 0);
        for (int i = 0; i < n; ++i) {
            for (const Dependency &d : actions[i].deps) {
                const int from = indexOf(d.fromId);
                // A link to the action's own id, including a duplicate's link to the first action
                // of its id, is marked as a self link and left out of the successors.
                const bool self = from == own[size_t(i)];
                selfLinked[size_t(i)] |= char(self);
                linkFrom.push_back(self ? -1 : from);
            }
            firstLink[size_t(i) + 1] = int(linkFrom.size());
        }
        succStart.assign(size_t(n) + 1, 0);
        // A counting sort: the counts shifted by one become prefix sums, and fill hands out each
        // predecessor's next free slot. Successors therefore stay in action order.
        for (const int from : linkFrom)
            if (from >= 0) ++succStart[size_t(from) + 1];
        for (int i = 0; i < n; ++i) succStart[size_t(i) + 1] += succStart[size_t(i)];
        successors.resize(size_t(succStart[size_t(n)]));
        std::vector<int> fill(succStart.begin(), succStart.end() - 1);
        for (int i = 0; i < n; ++i)
            for (int k = firstLink[size_t(i)]; k < firstLink[size_t(i) + 1]; ++k)
                if (const int from = linkFrom[size_t(k)]; from >= 0) successors[size_t(fill[size_t(from)]++)] = i;
    }

    int indexOf(const QString &id) const { return index.value(id) - 1; }

    // The shortest way from `from` to `to` along the links, both ends
    // included; empty when there is none. With `component`, only through
    // actions of the same component as `from`.
    std::vector<int> path(int from, int to, const std::vector<int> *component = nullptr) const {
        // resize only grows the vector, so every entry is kUnseen when a search starts because the
        // previous search restored the ones it touched.
        came.resize(size_t(n), kUnseen);
        std::vector<int> queue{from}, way;
        came[size_t(from)] = -1;
        for (size_t head = 0; head < queue.size() && way.empty(); ++head) {
            const int u = queue[head];
            for (int k = succStart[size_t(u)]; k < succStart[size_t(u) + 1] && way.empty(); ++k) {
                const int s = successors[size_t(k)];
                if (component && (*component)[size_t(s)] != (*component)[size_t(from)]) continue;
                if (s == to) {
                    way.push_back(to);
                    // The walk back stops at from, whose way back is -1. When from equals to, the
                    // result starts and ends with from, which is how loops are read.
                    for (int v = u; v >= 0; v = came[size_t(v)]) way.push_back(v);
                    std::reverse(way.begin(), way.end());
                } else if (came[size_t(s)] == kUnseen) {
                    came[size_t(s)] = u;
                    queue.push_back(s);
                }
            }
        }
        // Only what this search saw is reset, so many loops cost what their actions do.
        for (const int v : queue) came[size_t(v)] = kUnseen;
        return way;
    }

    int n;
    QHash<QString, int> index; // the first action of each id, plus one: 0 is none
    std::vector<int> firstLink; // action i's links are [firstLink[i], firstLink[i + 1])
    std::vector<int> linkFrom;  // -1: not checked
    std::vector<char> selfLinked;
    std::vector<int> succStart; // action i's successors are successors[succStart[i] … succStart[i + 1])
    std::vector<int> successors;

private:
    static constexpr int kUnseen = -2;
    mutable std::vector<int> came; // the search's way back, kUnseen where it has not been
};

// Strongly connected components (Tarjan's, without recursion: a chain of
// links can be thousands long), numbered in reverse topological order.
struct Components {
    // The calls stack stands in for recursion. Each entry records where that action's remaining
    // successors begin, so a visit resumes after a child returns.
    explicit Components(const LinkGraph &g) : of(size_t(g.n), -1) {
        std::vector<int> order(size_t(g.n), -1), low(size_t(g.n), 0), stack;
        std::vector<char> onStack(size_t(g.n), 0);
        std::vector<std::pair<int, int>> calls; // action, its next successor to visit
        int counter = 0;
        const auto enter = [&](int v) {
            order[size_t(v)] = low[size_t(v)] = counter++;
            stack.push_back(v);
            onStack[size_t(v)] = 1;
            calls.emplace_back(v, g.succStart[size_t(v)]);
        };
        for (int root = 0; root < g.n; ++root) {
            if (order[size_t(root)] >= 0) continue;
            enter(root);
            while (!calls.empty()) {
                const int v = calls.back().first;
                if (const int k = calls.back().second; k < g.succStart[size_t(v) + 1]) {
                    ++calls.back().second;
                    const int w = g.successors[size_t(k)];
                    if (order[size_t(w)] < 0) enter(w);
                    else if (onStack[size_t(w)]) low[size_t(v)] = std::min(low[size_t(v)], order[size_t(w)]);
                    continue;
                }
                // With all successors done, the action's low passes to its caller, as a recursive
                // return would. An action whose low still equals its own order roots a component,
                // and the stack is popped down to it.
                calls.pop_back();
                if (!calls.empty()) {
                    int &callerLow = low[size_t(calls.back().first)];
                    callerLow = std::min(callerLow, low[size_t(v)]);
                }
                if (low[size_t(v)] != order[size_t(v)]) continue;
                int size = 0;
                // The first component completed has no links leaving it, so higher numbers come
                // earlier along the links.
                for (int w = -1; w != v; ++size) {
                    w = stack.back();
                    stack.pop_back();
                    onStack[size_t(w)] = 0;
                    of[size_t(w)] = count;
                }
                sizes.push_back(size);
                ++count;
            }
        }
    }

    bool inLoop(const LinkGraph &g, int action) const {
        // A single action counts as a loop only when it links to its own id.
        return sizes[size_t(of[size_t(action)])] > 1 || g.selfLinked[size_t(action)];
    }

    std::vector<int> of;
    std::vector<int> sizes;
    int count = 0;
};

QList<LinkLoop> loopsOf(const ActionList &actions, const LinkGraph &g, const Components &c) {
    QList<LinkLoop> loops;
    std::vector<int> loopOf(size_t(c.count), -1);
    for (int i = 0; i < g.n; ++i) {
        if (!c.inLoop(g, i)) continue;
        int &at = loopOf[size_t(c.of[size_t(i)])];
        if (at < 0) {
            at = int(loops.size());
            LinkLoop loop;
            // The shortest way round from its first action.
            const std::vector<int> way = c.sizes[size_t(c.of[size_t(i)])] > 1 ? g.path(i, i, &c.of) : std::vector{i, i};
            for (const int v : way) loop.path.append(actions[v].id);
            loops.append(loop);
        }
        loops[at].ids.append(actions[i].id);
    }
    return loops;
}

QList<LinkViolation> violationsOf(const ActionList &actions, const LinkGraph &g) {
    QList<LinkViolation> out;
    for (int i = 0; i < g.n; ++i) {
        const Action &s = actions[i];
        for (int k = g.firstLink[size_t(i)]; k < g.firstLink[size_t(i) + 1]; ++k) {
            const int from = g.linkFrom[size_t(k)];
            if (from < 0) continue;
            // The link's position within action i's run in the flat array is also its index in
            // that action's deps list.
            const Dependency &d = s.deps[k - g.firstLink[size_t(i)]];
            if (const double late = linkShortfall(actions[from], s, d); late > 0) out.append({d.fromId, s.id, late});
        }
    }
    return out;
}

QList<InterlockConflict> conflictsOf(const Project &p, const LinkGraph &g) {
    QList<InterlockConflict> out;
    QSet<std::pair<int, int>> seen;
    for (const Interlock &lock : p.interlocks) {
        int a = g.indexOf(lock.firstId), b = g.indexOf(lock.secondId);
        // Ids that are missing, or that resolve to the same action, are skipped. Ordering the pair
        // by index keeps document order and lets a lock listed twice, in either direction, be
        // reported once.
        if (a < 0 || b < 0 || a == b) continue;
        if (a > b) std::swap(a, b);
        if (seen.contains({a, b})) continue;
        seen.insert({a, b});
        if (const double o = overlapDegrees(p.actions[a], p.actions[b]); o > kOverlapEpsilon)
            out.append({p.actions[a].id, p.actions[b].id, o});
    }
    return out;
}

} // namespace

double requiredStart(const Action &pred, const Action &succ, const Dependency &link) {
    switch (link.type) {
    // For example, a predecessor at 10° lasting 30° with a 5° offset requires 45° for fs, and 25°
    // for ff when the successor lasts 20°.
    case DepType::fs: return pred.startAngle + pred.durationAngle + link.offsetAngle;
    case DepType::ss: return pred.startAngle + link.offsetAngle;
    case DepType::ff: return pred.startAngle + pred.durationAngle + link.offsetAngle - succ.durationAngle;
    case DepType::sf: return pred.startAngle + link.offsetAngle - succ.durationAngle;
    }
    return pred.startAngle;
}

double linkShortfall(const Action &pred, const Action &succ, const Dependency &link) {
    return shortfallAt(requiredStart(pred, succ, link), succ.startAngle);
}

double overlapDegrees(const Action &a, const Action &b) {
    double shared = 0;
    // Sums the intersections of every pair of arcs that coveredArcs returns for the two actions,
    // so overlaps in several pieces add up.
    for (const auto &[a0, a1] : coveredArcs(a.startAngle, a.durationAngle))
        for (const auto &[b0, b1] : coveredArcs(b.startAngle, b.durationAngle))
            shared += std::max(0.0, std::min(a1, b1) - std::max(a0, b0));
    return shared;
}

QList<LinkViolation> violatedLinks(const Project &p) { return violationsOf(p.actions, LinkGraph(p.actions)); }

QList<LinkLoop> linkLoops(const Project &p) {
    const LinkGraph g(p.actions);
    return loopsOf(p.actions, g, Components(g));
}

QList<ActuatorClash> actuatorClashes(const Project &p) {
    // Every arc of an action with a driver, by driver and then by where it begins.
    struct Arc {
        int driver;
        double from, to;
        int action;
    };
    QHash<QString, int> drivers;
    drivers.reserve(p.actions.size());
    std::vector<Arc> arcs;
    for (int i = 0; i < int(p.actions.size()); ++i) {
        const Action &a = p.actions[i];
        if (a.driver.isEmpty()) continue;
        // The driver's number is its rank of first appearance, taken from the hash size once the
        // new key is in. The numbers only group arcs by driver in the sort.
        int &driver = drivers[a.driver]; // numbered from 1 as they first appear
        if (driver == 0) driver = int(drivers.size());
        for (const auto &[from, to] : coveredArcs(a.startAngle, a.durationAngle)) arcs.push_back({driver, from, to, i});
    }
    std::sort(arcs.begin(), arcs.end(), [](const Arc &x, const Arc &y) {
        return x.driver != y.driver ? x.driver < y.driver : x.from < y.from;
    });
    // Sweep each driver's arcs: the ones still running where an arc begins overlap it.
    std::vector<std::pair<int, int>> pairs;
    std::vector<const Arc *> running;
    for (size_t i = 0; i < arcs.size(); ++i) {
        const Arc &arc = arcs[i];
        // Arcs of another driver never clash, so the running set starts empty for each driver.
        // Arcs that ended at or before this one begins only touch it and are dropped.
        if (i > 0 && arcs[i - 1].driver != arc.driver) running.clear();
        std::erase_if(running, [&](const Arc *r) { return r->to <= arc.from + kOverlapEpsilon; });
        for (const Arc *r : running)
            if (r->action != arc.action)
                pairs.emplace_back(std::min(r->action, arc.action), std::max(r->action, arc.action));
        running.push_back(&arc);
    }
    std::sort(pairs.begin(), pairs.end());
    // One pair can meet through several arc pairs. Sorting also gives the output its document
    // order, by first action and then by second.
    pairs.erase(std::unique(pairs.begin(), pairs.end()), pairs.end());
    QList<ActuatorClash> out;
    for (const auto &[a, b] : pairs)
        if (const double o = overlapDegrees(p.actions[a], p.actions[b]); o > kOverlapEpsilon)
            out.append({p.actions[a].id, p.actions[b].id, p.actions[a].driver, o});
    return out;
}

QList<InterlockConflict> interlockConflicts(const Project &p) { return conflictsOf(p, LinkGraph(p.actions)); }

Findings checkProject(const Project &p) {
    const LinkGraph g(p.actions);
    return {violationsOf(p.actions, g), loopsOf(p.actions, g, Components(g)), actuatorClashes(p), conflictsOf(p, g)};
}

QSet<QString> lateLinkKeys(const Findings &findings) {
    QSet<QString> keys;
    // The same key format as the critical chain's edges.
    for (const LinkViolation &v : findings.links) keys.insert(v.fromId + QStringLiteral("->") + v.toId);
    return keys;
}

QSet<QString> conflictingIds(const Findings &findings) {
    QSet<QString> ids;
    for (const ActuatorClash &c : findings.actuators) ids << c.firstId << c.secondId;
    for (const InterlockConflict &c : findings.interlocks) ids << c.firstId << c.secondId;
    return ids;
}

QStringList loopClosedBy(const Project &p, const QString &fromId, const QString &toId) {
    const LinkGraph g(p.actions);
    const int from = g.indexOf(fromId), to = g.indexOf(toId);
    if (from < 0 || to < 0) return {};
    // A link from an action to itself closes a loop at once.
    if (from == to) return {fromId, fromId};
    QStringList loop;
    // The new link would close a loop only if the links already lead from toId back to fromId. For
    // example, existing B->C->A turns A->B into A, B, C, A.
    const std::vector<int> back = g.path(to, from);
    if (back.empty()) return loop;
    loop.append(fromId);
    for (const int v : back) loop.append(p.actions[v].id);
    return loop;
}

Schedule scheduled(const Project &p) {
    const LinkGraph g(p.actions);
    const Components c(g);
    ActionList actions = p.actions;
    // Components come sink first, so the last one is resolved first.
    std::vector<int> byComponent(size_t(g.n));
    for (int i = 0; i < g.n; ++i) byComponent[size_t(i)] = i;
    // Higher component numbers come first, so a predecessor has already moved before its
    // successors read it. Within a component, document order holds.
    std::stable_sort(byComponent.begin(), byComponent.end(),
                     [&](int x, int y) { return c.of[size_t(x)] > c.of[size_t(y)]; });
    std::vector<char> moved(size_t(g.n), 0);
    for (const int i : byComponent) {
        if (c.inLoop(g, i)) continue;
        const Action &s = actions[i];
        bool late = false;
        double target = s.startAngle;
        for (int k = g.firstLink[size_t(i)]; k < g.firstLink[size_t(i) + 1]; ++k) {
            const int from = g.linkFrom[size_t(k)];
            if (from < 0) continue;
            // actions holds the predecessor's new start if it was moved, so a successor follows a
            // move made earlier in this loop.
            const double r = requiredStart(actions[from], s, s.deps[k - g.firstLink[size_t(i)]]);
            late |= shortfallAt(r, s.startAngle) > 0;
            // The target is the latest start any link requires, not only the late ones. A
            // requirement in the next cycle counts by its angle within it: 370 becomes 10.
            target = std::max(target, r >= 360 ? std::fmod(r, 360) : r);
        }
        // An action is moved only when some link is late and the target differs from its start.
        // The moved flags then list the moves in document order.
        if (!late || target == s.startAngle) continue;
        actions.replace(i, s.copyWith({.startAngle = target}));
        moved[size_t(i)] = 1;
    }
    // Loops are taken from the original actions. Moving actions changes no ids or links, so the
    // graph and its components still describe them.
    Schedule out{p.copyWith({.actions = actions}), {}, loopsOf(p.actions, g, c)};
    for (int i = 0; i < g.n; ++i)
        if (moved[size_t(i)]) out.moved.append({actions[i].id, p.actions[i].startAngle, actions[i].startAngle});
    return out;
}

} // namespace tamsel
