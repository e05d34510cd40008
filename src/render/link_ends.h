#pragma once

#include "model/models.h"

#include <vector>

namespace tamsel {

// The actions each link joins, as places in the project's list. Finding them
// reads every id of the project, scattered in memory, so they are found once
// and kept while no id or link changes: while the user drags, every frame
// finds them kept. The canvas keeps one for each strip.
class LinkEnds {
public:
    // The first and the last action with an id; -1 when there is none.
    struct Ends {
        qsizetype first = -1, last = -1;
    };

    // Up to date for the actions: kept when their ids and links are the ones
    // the ends were found for.
    void update(const ActionList &actions);

    Ends of(qsizetype action) const { return _own[size_t(action)]; } // its own id's
    Ends from(qsizetype action, qsizetype link) const { return _from[_link(action, link)]; }
    Ends to(qsizetype action, qsizetype link) const { return _to[_link(action, link)]; }

private:
    size_t _link(qsizetype action, qsizetype link) const { return size_t(_firstLink[size_t(action)] + link); }

    // What the ends were found for: kept, so that an action found at the
    // same address is the same record.
    ActionList _actions;
    std::vector<Ends> _own;
    std::vector<qsizetype> _firstLink; // where each action's links begin in _from and _to
    std::vector<Ends> _from, _to;
};

} // namespace tamsel
