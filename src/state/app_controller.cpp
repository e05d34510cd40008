/*
 * AppController owns the open Project and routes every edit, selection, view change and document
 * load through one place, emitting changed() after each. Edits go through _mutate, which stores
 * the prior project in a bounded undo deque and clears redo, marks the document dirty, sets the
 * status and refreshes the critical chain. beginGesture, endGesture and cancelGesture bracket a
 * drag so its many small edits become one undo step, or are reverted together. Refusals only set a
 * message and never change the project. Selection and view changes rewrite viewState directly, so
 * they add no history and leave the dirty flag alone; start() adds a periodic autosave through
 * Storage.
 */
#include "state/app_controller.h"

#include "layout/layout.h"
#include "model/numbers.h"
#include "persistence/storage.h"
#include "state/checks.h"
#include "state/group_edits.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <utility>

namespace tamsel {

namespace {
// Zoom bounds for every view operation; fitView in the bar view stops at kMaxFitBarZoom, and
// kMinDuration is the shortest duration in degrees an edit may set.
constexpr double kMinZoom = 0.25;
constexpr double kMaxZoom = 4.0;
constexpr double kMaxFitBarZoom = 1.0;
constexpr double kMinDuration = 5;

// Limits v to lo…hi; when a range is empty (an action longer than the cycle,
// read from a file) the lower bound wins instead of failing.
double limit(double v, double lo, double hi) { return std::max(lo, std::min(v, hi)); }

// Rounds to the nearest multiple of step, e.g. 37° with a 5° step gives round(7.4)·5 = 35°; a step
// of zero or less turns snapping off.
double snapped(double angle, double step) { return step > 0 ? std::round(angle / step) * step : angle; }

// The lane after the outermost one, kept to the lanes the editor uses; a file
// may hold a layer near the integer limit.
int laneAfter(int maxLayer) { return int(std::clamp<qint64>(qint64(maxLayer) + 1, 0, kMaxLayer)); }

// A zoom read from a file may be anything; the view operations start from 1 then.
double usableZoom(double zoom) { return std::isfinite(zoom) && zoom > 0 ? zoom : 1.0; }
} // namespace

AppController::AppController(Storage &storage, QObject *parent) : QObject(parent), _storage(storage) {}

// ---- lifecycle -----------------------------------------------------------------

void AppController::start() {
    // The chain is computed before the timer exists, so the first frame already has it; the early
    // return below keeps repeated start() calls to a single timer, which is parented to the
    // controller and dies with it.
    _recomputeCritical();
    if (_autosaveTimer) return;
    _autosaveTimer = new QTimer(this);
    _autosaveTimer->setInterval(kAutosaveIntervalMs);
    connect(_autosaveTimer, &QTimer::timeout, this, &AppController::_autosave);
    _autosaveTimer->start();
}

void AppController::_autosave() {
    if (_autosavePaused) return;
    try {
        // The autosave is written as clean exactly when nothing is unsaved, together with the
        // current path (which may be empty).
        _storage.writeAutosave(_project, !_dirty, _path);
    } catch (...) {
        // A failing disk must never disturb editing.
    }
}

// Writes the autosave marked clean whatever the dirty flag says; errors are swallowed here as
// well.
void AppController::markCleanOnExit() {
    try {
        _storage.writeAutosave(_project, true, _path);
    } catch (...) {
    }
}

void AppController::setStatus(const QString &text) {
    _status = text;
    emit changed();
}

void AppController::refuse(const QString &text) {
    // The refusal text is kept apart from the status; the project, the history and the dirty flag
    // stay as they were.
    _refusal = text;
    setStatus(text);
}

// ---- selection -----------------------------------------------------------------

void AppController::select(const std::optional<QString> &id, bool toggle) {
    // No id clears the selection; with toggle the id is removed if present and appended otherwise;
    // without toggle it becomes the only selected id. The change skips _mutate, so it is neither
    // an undo step nor unsaved work.
    QStringList ids = _project.viewState.selectedIds;
    if (!id) ids.clear();
    else if (toggle && ids.contains(*id)) ids.removeAll(*id);
    else if (toggle) ids.append(*id);
    else ids = {*id};
    _project = _project.copyWith({.viewState = _project.viewState.copyWith({.selectedIds = ids})});
    emit changed();
}

void AppController::selectAll() {
    QStringList ids;
    ids.reserve(_project.actions.size());
    // Selects every action in list order.
    for (const Action &a : _project.actions) ids << a.id;
    _project = _project.copyWith({.viewState = _project.viewState.copyWith({.selectedIds = ids})});
    emit changed();
}

const Findings &AppController::findings() const {
    // Records compare by sharing first, so a frame of an unchanged chart costs a pass over pointers.
    if (!_findings || !(_findingsOf.actions == _project.actions) || _findingsOf.interlocks != _project.interlocks) {
        _findings = checkProject(_project);
        // The whole project is kept as the reference for the next comparison.
        _findingsOf = _project;
    }
    return *_findings;
}

void AppController::selectOnly(const QStringList &ids) {
    // The ids are taken as given; none is checked against the actions.
    _project = _project.copyWith({.viewState = _project.viewState.copyWith({.selectedIds = ids})});
    emit changed();
}

// ---- edits -------------------------------------------------------------------------

void AppController::_mutate(const Project &next, const std::optional<QString> &status) {
    // Inside a gesture the project from its start is already kept, so only the fact of an edit is
    // noted and each drag step adds no history.
    if (_gesture) _gesture->edited = true;
    else _record(_project);
    _project = next;
    _dirty = true;
    if (status) _status = *status;
    _recomputeCritical();
    emit changed();
}

void AppController::_record(const Project &earlier) {
    _undo.push_back(earlier);
    // The oldest step is dropped once the limit is passed; any new edit makes the redo steps
    // unreachable.
    if (_undo.size() > size_t(kUndoLimit)) _undo.pop_front();
    _redo.clear();
}

// Snapshots project, dirty flag and status; a second call while a gesture is open overwrites the
// first snapshot.
void AppController::beginGesture() { _gesture = Gesture{_project, _dirty, _status}; }

void AppController::endGesture() {
    if (!_gesture) return;
    const Gesture g = *std::exchange(_gesture, std::nullopt);
    // A drag that ended where it began leaves no undo step, and the dirty flag returns to its
    // value from before the drag.
    if (_project == g.project) {
        if (_dirty == g.dirty) return;
        _dirty = g.dirty;
    } else if (g.edited) {
        _record(g.project);
    } else {
        // Changed without an edit means only selection or view moved during the gesture, which
        // never takes a history step.
        return;
    }
    emit changed();
}

void AppController::cancelGesture() {
    if (!_gesture) return;
    const Gesture g = *std::exchange(_gesture, std::nullopt);
    // Restores the whole project, so selection and view changes made during the gesture are
    // reverted too.
    _project = g.project;
    _dirty = g.dirty;
    _status = g.status;
    _recomputeCritical();
    emit changed();
}

void AppController::_recomputeCritical() {
    // Dragging an action along or across lanes leaves the chain as it was.
    if (sameChainInputs(_chainOf, _project.actions)) return;
    _critical = computeCriticalChain(_project.actions);
    _chainOf = _project.actions;
}

std::optional<qsizetype> AppController::_indexOf(const QString &id) const {
    // Linear search; the first action with the id wins.
    for (qsizetype i = 0; i < _project.actions.size(); ++i)
        if (_project.actions[i].id == id) return i;
    return std::nullopt;
}

QString AppController::_newActionId(int &n) const {
    // n receives count + 1 for the caller's default name; the id itself comes from freeActionId
    // over all ids in use.
    n = int(_project.actions.size()) + 1;
    QSet<QString> taken;
    for (const Action &a : _project.actions) taken.insert(a.id);
    return freeActionId(taken, n);
}

void AppController::addAction(double angle) {
    int n0 = 0;
    const QString id = _newActionId(n0);
    const auto count = _project.actions.size();
    // The new action goes into the lane after the outermost one: with layers up to 2 it lands on
    // layer 3, shown to the user as L4.
    const int layer = laneAfter(_project.maxLayer());
    ActionList actions = _project.actions;
    actions.append(Action{.id = id,
                          .name = QStringLiteral("动作 %1").arg(n0),
                          .stationId = _project.stations.isEmpty() ? QStringLiteral("ST1") : _project.stations[0].id,
                          .driver = QString(),
                          .startAngle = limit(angle, 0, 359),
                          .durationAngle = 45,
                          .layer = layer,
                          .color = actionPalette[count % actionPalette.size()],
                          .row = int(count)});
    // The new action becomes the only selection as part of the same undo step.
    _mutate(_project.copyWith({.actions = actions,
                               .viewState = _project.viewState.copyWith({.selectedIds = QStringList{id}})}),
            QStringLiteral("新增 %1（最外层 L%2）").arg(id).arg(layer + 1));
}

void AppController::deleteAction(const QString &id) {
    // The last remaining action cannot be deleted; removeActions would refuse too, but this keeps
    // the refusal before any work.
    if (_project.actions.size() <= 1) {
        refuse(QStringLiteral("至少保留一个动作 / 泳道，无法删除"));
        return;
    }
    removeActions({id}, QStringLiteral("删除 ") + id);
}

// Drops every action whose id is listed and removes from each survivor every dependency that names
// a dropped action at either end; survivors without such links are kept as they are.
bool AppController::removeActions(const QStringList &ids, const QString &status) {
    const QSet<QString> gone(ids.begin(), ids.end());
    ActionList actions;
    actions.reserve(_project.actions.size());
    for (const Action &a : _project.actions) {
        if (gone.contains(a.id)) continue;
        const bool linked = std::any_of(a.deps.begin(), a.deps.end(), [&](const Dependency &d) {
            return gone.contains(d.fromId) || gone.contains(d.toId);
        });
        if (!linked) {
            actions.append(a);
            continue;
        }
        QList<Dependency> deps;
        for (const Dependency &d : a.deps)
            if (!gone.contains(d.fromId) && !gone.contains(d.toId)) deps.append(d);
        actions.append(a.copyWith({.deps = deps}));
    }
    // None of the ids matched, so nothing changes and no status is set.
    if (actions.size() == _project.actions.size()) return false;
    if (actions.isEmpty()) {
        refuse(QStringLiteral("至少保留一个动作 / 泳道，无法删除"));
        return false;
    }
    QStringList selection = _project.viewState.selectedIds;
    // Removed ids leave the selection; the rest of it is kept in order.
    selection.removeIf([&](const QString &id) { return gone.contains(id); });
    _mutate(_project.copyWith({.actions = actions,
                               .viewState = _project.viewState.copyWith({.selectedIds = selection})}),
            status);
    return true;
}

void AppController::duplicateSelected() {
    QList<Action> sources = selectedActions(_project);
    if (sources.isEmpty()) return;
    for (Action &s : sources)
        s = s.copyWith({.name = s.name + QStringLiteral(" 副本"), .startAngle = limit(s.startAngle + 10, 0, 359)});
    const QList<Action> copies = copiesFor(_project, sources);
    _addCopies(copies, copies.size() == 1 ? QStringLiteral("复制 ") + copies[0].id
                                          : QStringLiteral("已创建 %1 个副本").arg(copies.size()));
}

void AppController::pasteActions(const QList<Action> &actions) {
    const QList<Action> copies = copiesFor(_project, actions);
    // Pasting an empty clipboard changes nothing and adds no history.
    if (copies.isEmpty()) return;
    _addCopies(copies, QStringLiteral("已粘贴 %1 个动作").arg(copies.size()));
}

void AppController::_addCopies(const QList<Action> &copies, const QString &status) {
    ActionList actions = _project.actions;
    QStringList ids;
    for (const Action &a : copies) {
        actions.append(a);
        ids << a.id;
    }
    // All copies are appended at the end and become the selection in one undo step.
    _mutate(_project.copyWith({.actions = actions,
                               .viewState = _project.viewState.copyWith({.selectedIds = ids})}),
            status);
}

void AppController::alignPhase() {
    const QStringList &ids = _project.viewState.selectedIds;
    // The reference start comes from selectedId(); every selected action then takes that start,
    // limited so it still ends by 360°. A start of 300° puts an action of 90° at 270°.
    const Action *first = _project.actionById(selectedId());
    if (!first) return;
    const double start = first->startAngle;
    ActionList actions = _project.actions;
    for (qsizetype i = 0; i < actions.size(); ++i) {
        const Action &a = actions[i];
        if (ids.contains(a.id))
            actions.replace(i, a.copyWith({.startAngle = limit(start, 0, 360 - a.durationAngle)}));
    }
    // The count in the status is that of the selected ids.
    _mutate(_project.copyWith({.actions = actions}), QStringLiteral("对齐相位（%1 个动作）").arg(ids.size()));
}

void AppController::changeLayer(const QString &id, int delta) {
    const Action *a = _project.actionById(id);
    if (!a) return;
    // The sum is done in 64 bits so a huge delta cannot overflow before clamping to 0…kMaxLayer;
    // here, unlike moveActionLane, the row is left as is and no overlap is checked.
    const int layer = int(std::clamp<qint64>(qint64(a->layer) + delta, 0, kMaxLayer));
    if (layer == a->layer) return;
    updateAction(id, [&](const Action &x) { return x.copyWith({.layer = layer}); },
                 QStringLiteral("层 L%1").arg(layer + 1));
}

void AppController::updateAction(const QString &id, const std::function<Action(const Action &)> &change,
                                 const std::optional<QString> &status) {
    ActionList actions = _project.actions;
    // The change runs on each action whose id matches; the list is copied first so the old project
    // stays intact for the history.
    for (qsizetype i = 0; i < actions.size(); ++i)
        if (actions[i].id == id) actions.replace(i, change(actions[i]));
    _mutate(_project.copyWith({.actions = actions}), status);
}

QString AppController::_movedStatus(const QString &id, double start) {
    return QStringLiteral("移动 %1 → %2").arg(id, shortDegrees(start));
}

QString AppController::_stretchedStatus(const QString &id, double duration) {
    return QStringLiteral("时长 %1 → %2").arg(id, shortDegrees(duration));
}

void AppController::setActionStart(const QString &id, double angle) {
    const Action *a = _project.actionById(id);
    if (!a) return;
    // Snapping may carry the start past the limit (a 37.5° action at the end), so limit again.
    const double room = 360 - a->durationAngle;
    // For the 37.5° action the room is 322.5°; a request of 322.5° with a 5° snap rounds 64.5 up
    // to 65 → 325°, which the outer limit pulls back to 322.5°.
    const double s = limit(snapped(limit(angle, 0, room), _project.cycle.snapDeg), 0, room);
    updateAction(id, [&](const Action &x) { return x.copyWith({.startAngle = s}); },
                 _movedStatus(id, s));
}

void AppController::setActionDuration(const QString &id, double angle) {
    const Action *a = _project.actionById(id);
    if (!a) return;
    // A coarse snap step may round to 0, so limit again after snapping.
    double d = limit(snapped(limit(angle, kMinDuration, 360), _project.cycle.snapDeg), kMinDuration, 360);
    // Ends at the cycle end; a start at or past 360° (only from a file) keeps its duration.
    if (a->startAngle < 360 && a->startAngle + d > 360) d = 360 - a->startAngle;
    updateAction(id, [&](const Action &x) { return x.copyWith({.durationAngle = d}); },
                 _stretchedStatus(id, d));
}

// Unknown ids give false; an action never blocks itself, and only actions already in the target
// lane are compared.
bool AppController::canPlaceInLane(const QString &id, int lane) const {
    const Action *a = _project.actionById(id);
    if (!a) return false;
    for (const Action &o : _project.actions) {
        if (o.id == id || o.layer != lane) continue;
        if (angleRangesOverlap(a->startAngle, a->startAngle + a->durationAngle, o.startAngle,
                               o.startAngle + o.durationAngle))
            return false;
    }
    return true;
}

void AppController::moveActionLane(const QString &id, int lane) {
    const Action *a = _project.actionById(id);
    if (!a) return;
    // The lane is clamped first so the message and the check both use the lane that will be
    // applied.
    lane = std::clamp(lane, 0, kMaxLayer);
    if (lane == a->layer) return;
    if (!canPlaceInLane(id, lane)) {
        refuse(QStringLiteral("轨道 L%1 在该时间段已有动作，无法放入").arg(lane + 1));
        return;
    }
    // Row follows the lane so the bar view lists the action in its new lane.
    updateAction(id, [&](const Action &x) { return x.copyWith({.layer = lane, .row = lane}); },
                 QStringLiteral("移至轨道 L%1").arg(lane + 1));
}

void AppController::moveSelected(double delta) {
    const QList<Action> group = selectedActions(_project);
    if (group.isEmpty() || !std::isfinite(delta)) return;
    // lo is the largest backward shift every member allows and hi the largest forward one. Starts
    // 10° and 100° with durations 20° and 200° give lo = −10 and hi = min(330, 60) = 60, so a
    // delta of 80 moves by 60.
    double lo = -group[0].startAngle, hi = 360 - group[0].durationAngle - group[0].startAngle;
    for (const Action &a : group) {
        lo = std::max(lo, -a.startAngle);
        hi = std::min(hi, 360 - a.durationAngle - a.startAngle);
    }
    // A group already past an end (from a file) may still move back.
    const double d = std::clamp(delta, std::min(lo, 0.0), std::max(hi, 0.0));
    if (d == 0) return;
    ActionList actions = _project.actions;
    for (qsizetype i = 0; i < actions.size(); ++i)
        if (isSelected(actions[i].id)) actions.replace(i, actions[i].copyWith({.startAngle = actions[i].startAngle + d}));
    const QString status =
        group.size() == 1
            ? _movedStatus(group[0].id, group[0].startAngle + d)
            : QStringLiteral("移动 %1 个动作 ").arg(group.size()) + (d > 0 ? QStringLiteral("+") : QString()) + shortDegrees(d);
    _mutate(_project.copyWith({.actions = actions}), status);
}

void AppController::moveSelectedLanes(int steps) {
    // Lane steps follow the lanes in use, as lanesOf and laneStepped give them, and each selected
    // action steps on its own.
    const QList<int> lanes = lanesOf(_project.actions);
    ActionList actions = _project.actions;
    QHash<qsizetype, int> movedFrom; // index → the lane it left
    for (qsizetype i = 0; i < actions.size(); ++i) {
        const Action &a = actions[i];
        if (!isSelected(a.id)) continue;
        const int lane = laneStepped(lanes, a.layer, steps);
        if (lane == a.layer) continue;
        movedFrom.insert(i, a.layer);
        actions.replace(i, a.copyWith({.layer = lane, .row = lane}));
    }
    // Nothing changed lane, so no history is taken.
    if (movedFrom.isEmpty()) return;
    // Every moved action is checked against all others now in its lane before anything is applied;
    // one overlap refuses the whole move.
    for (auto it = movedFrom.cbegin(); it != movedFrom.cend(); ++it) {
        const Action &m = actions[it.key()];
        for (qsizetype j = 0; j < actions.size(); ++j) {
            const Action &o = actions[j];
            // Actions that shared a lane before move on together.
            if (j == it.key() || o.layer != m.layer || movedFrom.value(j, o.layer) == it.value()) continue;
            if (angleRangesOverlap(m.startAngle, m.startAngle + m.durationAngle, o.startAngle,
                                   o.startAngle + o.durationAngle))
                return refuse(QStringLiteral("轨道 L%1 在该时间段已有动作，无法放入").arg(m.layer + 1));
        }
    }
    const QString status = movedFrom.size() == 1
                               ? QStringLiteral("移至轨道 L%1").arg(actions[movedFrom.cbegin().key()].layer + 1)
                               : QStringLiteral("%1 个动作移至相邻轨道").arg(movedFrom.size());
    _mutate(_project.copyWith({.actions = actions}), status);
}

namespace {
// Drops every dependency from fromId, whatever its type or offset.
QList<Dependency> withoutLinksFrom(const QList<Dependency> &deps, const QString &fromId) {
    QList<Dependency> kept;
    for (const Dependency &d : deps)
        if (d.fromId != fromId) kept.append(d);
    return kept;
}
} // namespace

void AppController::addDependency(const QString &fromId, const QString &toId, DepType type, double offset) {
    const Action *to = _project.actionById(toId);
    // A link from an action to itself, or to an id that is not there, is ignored silently.
    if (fromId == toId || !to) return;
    if (!acceptsOffset(offset)) return refuse(offsetRangeText());
    // A new type or offset for an existing link closes no loop that was not there already.
    const bool isNew =
        std::none_of(to->deps.cbegin(), to->deps.cend(), [&](const Dependency &d) { return d.fromId == fromId; });
    // The loop check runs only for a link not yet present; the cycle found is shown as its chain
    // of ids.
    if (const QStringList loop = isNew ? loopClosedBy(_project, fromId, toId) : QStringList(); !loop.isEmpty())
        return refuse(loop.join(QStringLiteral(" → ")) + QStringLiteral(" 会形成循环依赖"));
    updateAction(
        toId,
        [&](const Action &x) {
            // Any earlier link from fromId is replaced, so the target holds at most one link from
            // that action after this call; links live on the target action.
            QList<Dependency> deps = withoutLinksFrom(x.deps, fromId);
            deps.append({fromId, toId, type, offset});
            return x.copyWith({.deps = deps});
        },
        QStringLiteral("添加依赖 %1→%2").arg(fromId, toId));
}

void AppController::removeDependency(const QString &fromId, const QString &toId) {
    updateAction(toId, [&](const Action &x) { return x.copyWith({.deps = withoutLinksFrom(x.deps, fromId)}); },
                 QStringLiteral("删除依赖 %1→%2").arg(fromId, toId));
}

void AppController::schedule() {
    // Loops the scheduler could not resolve are joined into one message per loop.
    const Schedule s = scheduled(_project);
    QStringList loops;
    for (const LinkLoop &loop : s.loops) loops.append(loop.path.join(QStringLiteral(" → ")));
    const QString left = loops.isEmpty() ? QString() : QStringLiteral("循环依赖未处理：") + loops.join(u'；');
    // Nothing moved: the message says either that all dependencies hold or which loops remain, and
    // the project is left untouched.
    if (s.moved.isEmpty()) return refuse(left.isEmpty() ? QStringLiteral("所有依赖均已满足") : left);
    QString status = QStringLiteral("按依赖修正：移动 %1 个动作").arg(s.moved.size());
    if (!left.isEmpty()) status += u'；' + left;
    // All moves of the pass are one undo step; unresolved loops are appended to the status.
    _mutate(s.project, status);
}

void AppController::setStations(const QList<Station> &stations, const QString &status) {
    if (stations.isEmpty()) {
        refuse(QStringLiteral("至少保留一个工位，无法删除"));
        return;
    }
    // Actions whose station is no longer listed move to the first station in the new list.
    QSet<QString> ids;
    for (const Station &s : stations) ids.insert(s.id);
    ActionList actions = _project.actions;
    for (qsizetype i = 0; i < actions.size(); ++i)
        if (!ids.contains(actions[i].stationId))
            actions.replace(i, actions[i].copyWith({.stationId = stations[0].id}));
    _mutate(_project.copyWith({.stations = stations, .actions = actions}), status);
}

void AppController::setPhaseZones(const QList<PhaseZone> &zones, const QString &status) {
    // A file reads an empty list as the default zones: keeping none would not survive a save.
    if (zones.isEmpty()) {
        return refuse(QStringLiteral("至少保留一个分区；不需要时可在「显示选项」中关闭「相位分区标注」"));
    }
    _mutate(_project.copyWith({.phaseZones = zones}), status);
}

void AppController::setInterlocks(const QList<Interlock> &interlocks) {
    _mutate(_project.copyWith({.interlocks = interlocks}), QStringLiteral("互锁已更新（%1 对）").arg(interlocks.size()));
}

void AppController::setUnits(const UnitSettings &units, const std::optional<QString> &status) {
    _mutate(_project.copyWith({.units = units}), status.value_or(QStringLiteral("单位设置已更新")));
}

void AppController::setProjectName(const QString &name) {
    _mutate(_project.copyWith({.name = name}), QStringLiteral("项目名称已更新"));
}

void AppController::setCycleDuration(double ms) {
    // A cycle duration that acceptsCycle rejects is ignored without a message.
    if (!acceptsCycle(ms)) return;
    _mutate(_project.copyWith({.cycle = _project.cycle.copyWith({.durationMs = ms})}),
            QStringLiteral("循环时长 ") + fixed(ms, 0) + QStringLiteral(" ms"));
}

// ---- whole documents ---------------------------------------------------------

void AppController::newProject() {
    // A new document takes name, stations and actions from the demo, keeps the current units and
    // view mode, selects A1 and gets the default phase zones; every other field keeps its Project
    // default.
    const Project demo = Project::demo();
    Project p;
    p.name = demo.name;
    p.stations = demo.stations;
    p.actions = demo.actions;
    p.units = _project.units;
    p.viewState = ViewState{.mode = _project.viewState.mode, .selectedIds = {QStringLiteral("A1")}};
    p.phaseZones = defaultPhaseZones();
    // History and path go with the old document; marking it dirty means the new one counts as
    // unsaved work.
    _gesture.reset(); // a drag under way cannot carry into another document
    _undo.clear();
    _redo.clear();
    _project = p;
    _path.reset();
    _dirty = true;
    _status = QStringLiteral("新建项目");
    _recomputeCritical();
    emit changed();
}

void AppController::loadProject(const Project &project, bool dirty, const std::optional<QString> &path) {
    _gesture.reset();
    _undo.clear();
    _redo.clear();
    _project = project;
    _path = path;
    _dirty = dirty;
    // The dirty flag comes from the caller; the status names the file when a path is given.
    _status = path ? QStringLiteral("已打开 ") + _baseName(*path) : QStringLiteral("已载入");
    _recomputeCritical();
    emit changed();
}

bool AppController::saveAs(const QString &path) {
    // If saveProject throws, the lines below are skipped and path, dirty flag and status stay as
    // they were; the undo history survives a save.
    const bool backedUp = _storage.saveProject(path, _project);
    _path = path;
    _dirty = false;
    _status = QStringLiteral("已保存 ") + _baseName(path);
    emit changed();
    return backedUp;
}

bool AppController::save() {
    // Without a path nothing is written and false tells the caller to choose one via saveAs; the
    // backup result of saveAs is dropped here.
    if (!_path) return false;
    saveAs(*_path);
    return true;
}

void AppController::undo() { _travel(_undo, _redo, QStringLiteral("撤销")); }

// Redo hands the project back to the undo history without its limit.
void AppController::redo() { _travel(_redo, _undo, QStringLiteral("重做")); }

void AppController::_travel(std::deque<Project> &from, std::deque<Project> &to, const QString &status) {
    // Mid-drag the history waits for the drag's own step.
    if (from.empty() || _gesture) return;
    // The current project goes onto the opposite history so the step can be travelled back.
    to.push_back(_project);
    // Every document change is a step; how the user looks at it is not, so
    // only the selection comes back with the document.
    const Project &earlier = from.back();
    _project = earlier.copyWith(
        {.viewState = _project.viewState.copyWith({.selectedIds = earlier.viewState.selectedIds})});
    from.pop_back();
    // Travel always marks the document dirty, even when it reaches the saved state.
    _dirty = true;
    _status = status;
    _recomputeCritical();
    emit changed();
}

QString AppController::_baseName(const QString &path) {
    static const QRegularExpression separator(QStringLiteral("[\\\\/]"));
    // Keeps the text after the last slash or backslash; a path with neither comes back whole.
    return path.section(separator, -1);
}

// ---- view --------------------------------------------------------------------------

void AppController::_installView(const ViewState &view) {
    // View changes replace viewState only: no history step and no dirty flag.
    _project = _project.copyWith({.viewState = view});
    emit changed();
}

void AppController::setViewFlag(const ViewFlags &f) {
    _installView(_project.viewState.copyWith({.showDeps = f.showDeps,
                                              .showRuler = f.showRuler,
                                              .showPhaseBands = f.showPhaseBands,
                                              .showRingBg = f.showRingBg,
                                              .showLayerLabels = f.showLayerLabels}));
}

void AppController::setViewMode(ViewMode mode) {
    // The status is set before _installView so its single changed() carries both.
    _status = mode == ViewMode::bar ? QStringLiteral("条形节拍视图") : QStringLiteral("圆周节拍视图");
    _installView(_project.viewState.copyWith({.mode = mode}));
}

void AppController::toggleTheme() {
    _brightness = _brightness == Brightness::light ? Brightness::dark : Brightness::light;
    emit changed();
}

void AppController::zoomBy(double factor) {
    // Before the first layout the size is empty, so zooming pivots on the origin instead of the
    // centre.
    const bool laidOut = _viewSize.width() > 0 && _viewSize.height() > 0;
    zoomAt(laidOut ? QPointF(_viewSize.width() / 2, _viewSize.height() / 2) : QPointF(0, 0), factor);
}

void AppController::zoomAt(QPointF point, double factor) {
    const ViewState &v = _project.viewState;
    const double zoom = usableZoom(v.zoom);
    const double next = std::clamp(zoom * factor, kMinZoom, kMaxZoom);
    // The comparison uses the stored zoom, so an unusable value from a file is still replaced.
    if (std::abs(next - v.zoom) < 0.0001) return;
    // The pan keeps the point under the cursor fixed: going from 1 to 2 at x = 100 with panX 0
    // gives panX = 100 − 100·2 = −100, and content at 100 still shows at 100.
    const double r = next / zoom;
    _installView(v.copyWith({.zoom = next,
                             .panX = point.x() - (point.x() - v.panX) * r,
                             .panY = point.y() - (point.y() - v.panY) * r}));
}

void AppController::panBy(double dx, double dy) {
    const ViewState &v = _project.viewState;
    _installView(v.copyWith({.panX = v.panX + dx, .panY = v.panY + dy}));
}

void AppController::fitView() {
    const double w = _viewSize.width();
    const double h = _viewSize.height();
    // Without a laid-out view there is nothing to fit, so the view is reset.
    if (w <= 0 || h <= 0) {
        resetView();
        return;
    }
    double zoom = 1, panX = 0, panY = 0;
    if (_project.viewState.mode == ViewMode::circular) {
        const CircularLayout layout(_project, _viewSize);
        // The radius to fit is the larger of the tick ring plus 130 and the outermost ring plus
        // 120, so labels outside the rings stay visible.
        const double r = std::max(layout.tickR() + 130, layout.rMax() + 120);
        const double a = std::min(w - 40, h - 120);
        // The diameter is fitted into the view less 40 in width and 120 in height, and the pan
        // puts the layout centre in the middle of the view.
        zoom = std::clamp(a / (2 * r), kMinZoom, kMaxZoom);
        panX = w / 2 - layout.center().x() * zoom;
        panY = h / 2 - layout.center().y() * zoom;
    } else {
        const BarLayout layout(_project, _viewSize);
        const double rows = double(layout.lanes().size());
        // The bar view fits the plot width plus 60 and the height of all lanes plus 40, is capped
        // at 1 and keeps the pan at 0.
        zoom = std::clamp(std::min(w / (layout.plotRight() + 60), h / (layout.yFor(rows) + 40)), kMinZoom,
                          kMaxFitBarZoom);
    }
    _status = QStringLiteral("适应窗口");
    _installView(_project.viewState.copyWith({.zoom = zoom, .panX = panX, .panY = panY}));
}

void AppController::resetView() {
    _status = QStringLiteral("复位视图");
    // Restores zoom 1 and no pan; the selection and display flags are kept.
    _installView(_project.viewState.copyWith({.zoom = 1.0, .panX = 0.0, .panY = 0.0}));
}

} // namespace tamsel
