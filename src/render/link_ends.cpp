#include "render/link_ends.h"

#include <QHash>

namespace tamsel {

namespace {

// The same ids and links, read without touching the ids' text where the
// records are shared, as all but the edited ones are after an edit.
bool sameLinks(const ActionList &a, const ActionList &b) {
    if (a.size() != b.size()) return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        const Action &x = a[i], &y = b[i];
        if (&x == &y) continue;
        if (x.id != y.id || x.deps.size() != y.deps.size()) return false;
        for (qsizetype k = 0; k < x.deps.size(); ++k)
            if (x.deps[k].fromId != y.deps[k].fromId || x.deps[k].toId != y.deps[k].toId) return false;
    }
    return true;
}

} // namespace

void LinkEnds::update(const ActionList &actions) {
    if (!_own.empty() && sameLinks(actions, _actions)) {
        _actions = actions;
        return;
    }
    _actions = actions;
    const qsizetype n = actions.size();
    QHash<QStringView, Ends> byId;
    byId.reserve(n);
    for (qsizetype i = 0; i < n; ++i) {
        Ends &e = byId[actions[i].id];
        if (e.first < 0) e.first = i;
        e.last = i;
    }
    _own.assign(size_t(n), {});
    _firstLink.assign(size_t(n) + 1, 0);
    _from.clear();
    _to.clear();
    for (qsizetype i = 0; i < n; ++i) {
        _own[size_t(i)] = byId.value(actions[i].id);
        for (const Dependency &d : actions[i].deps) {
            _from.push_back(byId.value(d.fromId));
            _to.push_back(byId.value(d.toId));
        }
        _firstLink[size_t(i) + 1] = qsizetype(_from.size());
    }
}

} // namespace tamsel
