/*
 * Checks how computeCriticalChain picks the chain of actions that finishes latest from ids,
 * durations and links alone, returned as a set of ids and a set of "from->to" edges. It also
 * checks how sameChainInputs tells whether a change to the action list could alter that result.
 * Starts are worked out in topological order, so list order does not decide the chain. Unknown
 * predecessors are ignored, and a loop ends the walk back without disturbing the rest of the
 * chain.
 */
#include "state/critical_chain.h"

#include <gtest/gtest.h>

#include <functional>

using namespace tamsel;

namespace {
// No start angle is set, because only durations and links feed the chain.
Action act(const char *id, double duration, QList<Dependency> deps = {}) {
    return Action{.id = QString::fromUtf8(id), .durationAngle = duration, .deps = deps};
}
Dependency link(const char *from, const char *to, DepType type, double offset = 0) {
    return {QString::fromUtf8(from), QString::fromUtf8(to), type, offset};
}
QSet<QString> set(std::initializer_list<const char *> items) {
    QSet<QString> s;
    for (const char *i : items) s.insert(QString::fromUtf8(i));
    return s;
}
} // namespace

// The chain ends at the action that finishes latest and walks back through the link that set its
// start. With ss +20, A2 runs 20–80, past A1's 70, so both are in. With ss 0, A2 ends at 60 and A1
// wins alone. With ff, A2 would start at 70 − 100 = −30, which is cut to 0, so the link does not
// bind and A2 stands alone. With sf 80, A2 ends at 80, its start set by A1. Ties go to the first
// listed action.
TEST(CriticalChain, LinkTypesPickTheChain) {
    struct Case {
        const char *name;
        ActionList actions;
        QSet<QString> ids, edges;
    };
    const Case cases[] = {
        {"demo fs", {act("A1", 70), act("A2", 60, {link("A1", "A2", DepType::fs)})}, set({"A1", "A2"}), set({"A1->A2"})},
        {"ss +20", {act("A1", 70), act("A2", 60, {link("A1", "A2", DepType::ss, 20)})}, set({"A1", "A2"}), set({"A1->A2"})},
        {"ss 0 never wins", {act("A1", 70), act("A2", 60, {link("A1", "A2", DepType::ss)})}, set({"A1"}), {}},
        {"ff below 0", {act("A1", 70), act("A2", 100, {link("A1", "A2", DepType::ff)})}, set({"A2"}), {}},
        {"sf", {act("A1", 70), act("A2", 10, {link("A1", "A2", DepType::sf, 80)})}, set({"A1", "A2"}), set({"A1->A2"})},
        {"no links, first of equals", {act("A1", 50), act("A2", 50)}, set({"A1"}), {}},
        {"one action", {act("A1", 5)}, set({"A1"}), {}},
        {"empty", {}, {}, {}},
        {"unknown predecessor ignored", {act("A1", 10, {link("ZZ", "A1", DepType::fs, 500)})}, set({"A1"}), {}},
        {"negative offset cut at 0", {act("A1", 10), act("A2", 30, {link("A1", "A2", DepType::fs, -50)})}, set({"A2"}), {}},
        // Successors are listed in reverse: the topological order, not the list order, decides.
        {"order", {act("C", 10, {link("B", "C", DepType::fs)}), act("B", 10, {link("A", "B", DepType::fs)}), act("A", 10)},
         set({"A", "B", "C"}), set({"A->B", "B->C"})},
    };
    for (const Case &c : cases) {
        const CriticalChain chain = computeCriticalChain(c.actions);
        EXPECT_EQ(chain.ids, c.ids) << c.name;
        EXPECT_EQ(chain.edges, c.edges) << c.name;
    }
}

// A two-action loop yields both ids. A self-link gives its action alone and no edge, so the walk
// stops instead of going round.
TEST(CriticalChain, LoopsEndTheWalk) {
    const ActionList loop = {act("A1", 30, {link("A2", "A1", DepType::fs)}), act("A2", 40, {link("A1", "A2", DepType::fs)})};
    const CriticalChain chain = computeCriticalChain(loop);
    EXPECT_EQ(chain.ids, set({"A1", "A2"}));
    const ActionList self = {act("A1", 30, {link("A1", "A1", DepType::fs)})};
    EXPECT_EQ(computeCriticalChain(self).ids, set({"A1"}));
    EXPECT_TRUE(computeCriticalChain(self).edges.isEmpty());
}

TEST(CriticalChain, ALoopElsewhereLeavesTheChainAlone) {
    // A→B→C (190°) listed backwards, so only the topological order finds it;
    // D (150°) would win if that order were lost.
    const ActionList chain = {act("C", 60, {link("B", "C", DepType::fs)}), act("B", 70, {link("A", "B", DepType::fs)}),
                              act("A", 60), act("D", 150)};
    // A two-action loop, and separately a self-link on A, are added beside the chain; neither may
    // disturb the ordering that finds A→B→C.
    ActionList twoLoop = chain;
    twoLoop.append(act("E", 30, {link("F", "E", DepType::fs)}));
    twoLoop.append(act("F", 30, {link("E", "F", DepType::fs)}));
    ActionList selfLink = chain;
    selfLink.replace(2, act("A", 60, {link("A", "A", DepType::fs)}));
    for (const ActionList &actions : {twoLoop, selfLink}) {
        const CriticalChain c = computeCriticalChain(actions);
        EXPECT_EQ(c.ids, set({"A", "B", "C"}));
        EXPECT_EQ(c.edges, set({"A->B", "B->C"}));
    }
}

// 20000 actions, each linked to the one before, must all be in the chain, with every link as an
// edge.
TEST(CriticalChain, LongChainsAreLinear) {
    ActionList actions;
    for (int i = 0; i < 20000; ++i) {
        QList<Dependency> deps;
        if (i > 0) deps.append({QStringLiteral("A%1").arg(i - 1), QStringLiteral("A%1").arg(i), DepType::fs, 0});
        actions.append(Action{.id = QStringLiteral("A%1").arg(i), .durationAngle = 1, .deps = deps});
    }
    const CriticalChain chain = computeCriticalChain(actions);
    EXPECT_EQ(chain.ids.size(), 20000);
    EXPECT_EQ(chain.edges.size(), 19999);
}

// Name, start and lane do not matter, and links are compared by value. A change to any duration,
// an id, a link's offset, type or source, an added link, a removed action or the list's order
// counts as a change.
TEST(CriticalChain, OnlyIdsDurationsAndLinksCanChangeIt) {
    const ActionList base = {act("A1", 70), act("A2", 60, {link("A1", "A2", DepType::fs, 5)})};
    // Builds a change that replaces action i with a copy whose given fields are altered.
    const auto edit = [](int i, ActionChanges c) {
        return [i, c](ActionList &l) { l.replace(i, l[i].copyWith(c)); };
    };
    const auto relink = [&](Dependency d) { return edit(1, {.deps = QList<Dependency>{d}}); };
    struct Case {
        const char *name;
        std::function<void(ActionList &)> change;
        bool same;
    };
    const Case cases[] = {
        {"moved, lane changed, renamed", edit(1, {.name = "x", .startAngle = 200, .layer = 3}), true},
        {"links equal but not shared", relink(link("A1", "A2", DepType::fs, 5)), true},
        {"duration", edit(0, {.durationAngle = 71}), false},
        {"id", edit(0, {.id = "A9"}), false},
        {"link offset", relink(link("A1", "A2", DepType::fs, 6)), false},
        {"link type", relink(link("A1", "A2", DepType::ss, 5)), false},
        {"link source", relink(link("A3", "A2", DepType::fs, 5)), false},
        {"link added", edit(0, {.deps = QList<Dependency>{link("A2", "A1", DepType::fs)}}), false},
        {"action removed", [](ActionList &l) { l.removeAt(1); }, false},
        {"order", [](ActionList &l) { l = {l[1], l[0]}; }, false},
    };
    for (const Case &c : cases) {
        ActionList changed = base;
        c.change(changed);
        EXPECT_EQ(sameChainInputs(base, changed), c.same) << c.name;
    }
}
