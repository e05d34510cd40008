/*
 * Turns pointer input on the canvas into controller calls. Hit tests against the bar or circular
 * layout decide what a press grabs: a zone boundary, an action's body or one of its edges, or
 * empty space. Snapping helpers pull dragged angles onto nearby edges or a grid. The tap functions
 * change the selection. DragSession follows one drag from start() through update() to end() or
 * cancel(), and wraps every edit it makes in one controller gesture, so a drag becomes a single
 * undo step. The free functions only read a Project; only DragSession and the tap functions change
 * anything, through the controller.
 */
#include "state/canvas_gestures.h"

#include "layout/layout.h"
#include "state/app_controller.h"
#include "state/group_edits.h"

#include <QtMath>

#include <algorithm>
#include <cmath>

namespace tamsel {

namespace {

// The reach in degrees is this times degrees per pixel: at 0.5° per pixel a candidate within 3°
// snaps.
constexpr double snapPixels = 6;      // other edges attract within this many screen pixels
// Measured in degrees, like the angles it limits.
constexpr double minEdgeGap = 5;      // an edge drag keeps the action at least this long
constexpr double barEdgeGrab = 8;     // screen pixels from a bar's edge that grab it …
constexpr double ringEdgeGrab = 9;    // … and from an arc's edge
constexpr double laneChangeSlack = 6; // vertical must beat horizontal by this much …
constexpr double laneChangeMin = 12;  // … and exceed this to move the action to another lane

// The multiple of step nearest x but at most upTo; x itself without a step.
double onGrid(double x, double step, double upTo) {
    // The negated test also sends a NaN step to x. Example: x 47, step 10, upTo 359 gives min(50,
    // 350) = 50; x 357 gives min(360, 350) = 350.
    if (!(step > 0)) return x;
    return std::min(std::round(x / step) * step, std::floor(upTo / step) * step);
}

// Other edges pull harder than the grid: the candidate nearest x within the
// reach wins, the first one seen on a tie; without one x goes onto the grid.
class Snap {
public:
    // The distance starts at the reach, so a candidate must lie strictly inside it; with a reach
    // of zero none is ever found.
    Snap(double x, Snapping snapping) : _x(x), _snapping(snapping), _best(x), _distance(snapping.reach) {}
    void offer(double c) {
        if (const double d = std::abs(c - _x); d < _distance) {
            _best = c;
            _distance = d;
            _found = true;
        }
    }
    // upTo caps only the grid fallback; a snapped candidate is returned as offered.
    double result(double upTo) const { return _found ? _best : onGrid(_x, _snapping.step, upTo); }

private:
    double _x;
    Snapping _snapping;
    double _best;
    double _distance;
    bool _found = false;
};

// Brought into -180…180: the short way round.
double signedTurn(double a) {
    // fmod keeps the sign, so both bounds are checked. Example: 270 gives -90, -350 gives 10, and
    // 540 becomes 180 and stays.
    a = std::fmod(a, 360.0);
    if (a > 180) return a - 360;
    if (a < -180) return a + 360;
    return a;
}

double distance(QPointF a, QPointF b) { return std::hypot(a.x() - b.x(), a.y() - b.y()); }

// A zoom read from a file may be anything; gestures then work as at 100 %.
double zoomOf(const Project &project) {
    const double z = project.viewState.zoom;
    return std::isfinite(z) && z > 0 ? z : 1.0;
}

// Degrees per screen pixel along the bar view's axis, and along a ring of radius r.
double barDegreesPerPixel(const Project &project, const BarLayout &layout) {
    // Example: a span of 720 pixels at zoom 2 gives 0.25° per pixel. A span of zero gives 0, so
    // the reach is 0 and only the grid applies.
    return layout.span() > 0 ? 360 / layout.span() / zoomOf(project) : 0;
}
double ringDegreesPerPixel(const Project &project, double r) {
    // One pixel on a circle of radius r·zoom subtends 1/(r·zoom) radians; r is held at 1 or more
    // to avoid dividing by zero. Example: r 100 at zoom 1 gives about 0.57°.
    return qRadiansToDegrees(1 / (std::max(r, 1.0) * zoomOf(project)));
}

// Which part of a bar or arc `length` long a press `offset` from its middle
// grabs, each edge's band at most a third of it.
DragMode partAt(double offset, double length, double band) {
    // Example: length 30 with band 8 gives inner 7, so offsets of 7 or more resize the end, -7 or
    // less resize the start, and the rest moves. With length 12, inner is 2.
    const double inner = length / 2 - std::min(band, length / 3);
    return offset >= inner ? DragMode::resize : offset <= -inner ? DragMode::resizeStart : DragMode::move;
}

// The cursor along a ring at angle a: the resize cursor nearest the ring's direction there.
Qt::CursorShape ringCursor(double a) {
    static constexpr Qt::CursorShape shapes[] = {Qt::SizeHorCursor, Qt::SizeFDiagCursor, Qt::SizeVerCursor,
                                                  Qt::SizeBDiagCursor};
    // Each 45° picks the next shape, and the result wraps at 180°. Example: 90 gives index 2, the
    // vertical cursor; 170 rounds to 4, which % 4 turns back into horizontal.
    return shapes[int(std::round(std::fmod(a, 180.0) / 45)) % 4];
}

} // namespace

Snapping snappingFor(const Project &project, double degreesPerPixel, Qt::KeyboardModifiers held) {
    // Alt turns snapping off completely: no grid and no pull toward edges.
    if (held & Qt::AltModifier) return {};
    const UnitSettings &u = project.units;
    double step = 0;
    // Ctrl uses a time step converted to degrees. Example: snapTime 0.5 with a 2000 ms cycle gives
    // 0.5·1000/2000·360 = 90°.
    if (u.snapGrid) step = held & Qt::ControlModifier ? u.snapTime * 1000 / project.cycle.durationMs * 360 : u.snapAngle;
    // A non-finite step, such as one from a zero cycle, becomes 0, meaning no grid. The reach
    // always comes from screen pixels.
    return {.step = std::isfinite(step) && step > 0 ? step : 0, .reach = snapPixels * degreesPerPixel};
}

// The action's own edges are skipped so it does not snap to itself. The cycle's ends at 0 and 360
// are candidates too.
double _snapActionAngle(const Project &project, const QString &id, double x, Snapping snapping) {
    Snap snap(x, snapping);
    snap.offer(0);
    snap.offer(360);
    for (const Action &a : project.actions) {
        if (a.id == id) continue;
        snap.offer(a.startAngle);
        snap.offer(a.startAngle + a.durationAngle);
    }
    for (const PhaseZone &z : project.phaseZones) {
        snap.offer(z.startAngle);
        snap.offer(z.endAngle);
    }
    return snap.result(360);
}

// Each edge is offered twice so either end of the moving action can meet it. Example: another
// action ends at 120 and the dragged one lasts 30, so 120 and 90 are offered as starts.
double _snapMoveStart(const Project &project, const QString &id, double start, double duration, Snapping snapping) {
    Snap snap(start, snapping);
    for (const Action &a : project.actions) {
        if (a.id == id) continue;
        for (const double edge : {a.startAngle, a.startAngle + a.durationAngle}) {
            snap.offer(edge);            // its start meets the edge …
            snap.offer(edge - duration); // … or its end does
        }
    }
    return snap.result(360);
}

// Zones may run up to 400°, so 400 is a candidate and the limit. The zones whose boundary is
// moving are skipped, so it does not snap to its own old position.
double _snapZoneAngle(const Project &project, const QList<int> &moving, double x, Snapping snapping) {
    Snap snap(x, snapping);
    snap.offer(0);
    snap.offer(360);
    snap.offer(400);
    for (const Action &a : project.actions) {
        snap.offer(a.startAngle);
        snap.offer(a.startAngle + a.durationAngle);
    }
    for (int i = 0; i < project.phaseZones.size(); ++i) {
        if (moving.contains(i)) continue;
        snap.offer(project.phaseZones[i].startAngle);
        snap.offer(project.phaseZones[i].endAngle);
    }
    return std::clamp(snap.result(400), 0.0, 400.0);
}

std::optional<Action> hitAction(const Project &project, QSizeF size, QPointF p) {
    // Copied out: the layout that found it dies here.
    const auto found = [](const Action *hit) { return hit ? std::optional(*hit) : std::nullopt; };
    // Every mode other than bar is hit tested as circular.
    if (project.viewState.mode == ViewMode::bar) return found(BarLayout(project, size).hitTest(p));
    return found(CircularLayout(project, size).hitTest(p));
}

Grab grabAt(const Project &project, QSizeF size, QPointF p) {
    const double zoom = zoomOf(project);
    if (project.viewState.mode == ViewMode::bar) {
        const BarLayout layout(project, size);
        const Action *hit = layout.hitTest(p);
        if (!hit) return {};
        const QRectF r = layout.rectFor(*hit);
        // The horizontal offset from the bar's middle and its width decide the part; the grab band
        // shrinks as zoom grows.
        return {*hit, partAt(p.x() - r.center().x(), r.width(), barEdgeGrab / zoom)};
    }
    const CircularLayout layout(project, size);
    const Action *hit = layout.hitTest(p);
    if (!hit) return {};
    // Longer actions are treated as one full turn.
    const double length = std::min(hit->durationAngle, 360.0);
    // The offset is taken the short way round from the arc's middle.
    const double offset = signedTurn(angleOf(layout.center(), p) - (hit->startAngle + length / 2));
    // The band is the angle that ringEdgeGrab/zoom pixels subtend at the press's distance from the
    // centre. Example: at distance 90 and zoom 1, atan2(9, 90) ≈ 5.7°.
    const double band = qRadiansToDegrees(std::atan2(ringEdgeGrab / zoom, std::max(distance(p, layout.center()), 1.0)));
    return {*hit, partAt(offset, length, band)};
}

void tapDown(AppController &controller, QSizeF size, QPointF p, bool toggleHeld) {
    const std::optional<Action> hit = hitAction(controller.project(), size, p);
    // Pressing an already selected action without toggle keeps a multi-selection, so a drag that
    // follows can move all of it.
    if (hit && (toggleHeld || !controller.isSelected(hit->id))) controller.select(hit->id, toggleHeld);
}

void tapUp(AppController &controller, QSizeF size, QPointF p, bool toggleHeld) {
    const std::optional<Action> hit = hitAction(controller.project(), size, p);
    // On release, empty space clears the selection. Releasing on one of several selected actions
    // without toggle narrows the selection to it; a drag in between replaces this call with end().
    if (!hit) controller.select(std::nullopt);
    else if (!toggleHeld && controller.project().viewState.selectedIds.size() > 1) controller.select(hit->id);
}

DoubleTap doubleTapAt(const Project &project, QSizeF size, QPointF p) {
    const bool bar = project.viewState.mode == ViewMode::bar;
    // The order is a zone first, then an action, then a new action at the pointer.
    if (const int zone = bar ? BarLayout(project, size)._hitZoneAt(p) : CircularLayout(project, size)._hitZoneAt(p);
        zone >= 0)
        return {.kind = DoubleTap::Kind::renameZone, .zone = zone};
    if (const std::optional<Action> hit = hitAction(project, size, p))
        return {.kind = DoubleTap::Kind::editAction, .actionId = hit->id};
    const double angle = bar ? BarLayout(project, size).angleAt(p.x()) : angleOf(CircularLayout(project, size).center(), p);
    // A new action starts by 359°.
    return {.kind = DoubleTap::Kind::addAction, .angle = onGrid(angle, snappingFor(project, 0, {}).step, 359)};
}

MenuTarget menuTargetAt(const Project &project, QSizeF size, QPointF p) {
    const int zone = project.viewState.mode == ViewMode::bar ? BarLayout(project, size)._hitZoneAt(p)
                                                             : CircularLayout(project, size)._hitZoneAt(p);
    // A zone wins over an action. Otherwise the action may be empty when the press hits nothing.
    if (zone >= 0) return {.zone = zone};
    return {.action = hitAction(project, size, p)};
}

Qt::CursorShape cursorAt(const Project &project, QSizeF size, QPointF p) {
    const bool bar = project.viewState.mode == ViewMode::bar;
    // Zone boundaries are grabbable only in the bar view.
    if (bar && BarLayout(project, size)._hitZoneBoundary(p)) return Qt::SizeHorCursor;
    const DragMode mode = grabAt(project, size, p).mode;
    if (mode != DragMode::resize && mode != DragMode::resizeStart) return Qt::ArrowCursor;
    return bar ? Qt::SizeHorCursor : ringCursor(angleOf(CircularLayout(project, size).center(), p));
}

QList<PhaseZone> zonesWithBoundaryAt(const QList<PhaseZone> &zones, ZoneEdge edge, std::optional<ZoneEdge> partner,
                                     double angle) {
    QList<PhaseZone> out = zones;
    for (const std::optional<ZoneEdge> &e : {std::optional(edge), partner}) {
        // The partner is optional, and an index outside the list is skipped rather than failing.
        if (!e || e->index < 0 || e->index >= out.size()) continue;
        PhaseZone &z = out[e->index];
        z = e->isStart ? z.copyWith({.startAngle = angle}) : z.copyWith({.endAngle = angle});
    }
    return out;
}

QList<PhaseZone> zonesWithInsertAfter(const QList<PhaseZone> &zones, int i) {
    // i must index an existing zone; it is read without a check.
    const PhaseZone &z = zones[i];
    // Example: after a zone from 0 to 90, the new zone runs from 45 to 75 and is named after the
    // count plus one.
    const double start = std::clamp((z.startAngle + z.endAngle) / 2, 0.0, 360.0);
    QList<PhaseZone> out = zones;
    out.insert(i + 1, PhaseZone{.name = QStringLiteral("分区 %1").arg(zones.size() + 1),
                                .startAngle = start,
                                .endAngle = std::clamp(start + 30, 0.0, 400.0)});
    return out;
}

// ---- DragSession ----

void DragSession::start(QSizeF size, QPointF p) {
    _grab(size, p);
    // A group move happens only when the body of an action that is already part of a
    // multi-selection is pressed.
    _moveAll = _dragTarget && _dragMode == DragMode::move && _controller.isSelected(_dragTarget->id) &&
               _controller.project().viewState.selectedIds.size() > 1;
    // A press on an edge, or on an unselected action, narrows the selection to the grabbed action.
    if (_dragTarget && !_moveAll) _controller.select(_dragTarget->id);
    // After the selection: a drag that ends where it started leaves no trace.
    _controller.beginGesture();
}

void DragSession::_grab(QSizeF size, QPointF p) {
    _active = true;
    _dragMode = DragMode::none;
    _dragTarget.reset();
    _dragOrigin = p;
    const Project &project = _controller.project();
    if (project.viewState.mode == ViewMode::bar) {
        // A zone boundary in the bar view takes priority over actions, and the return below leaves
        // no drag target.
        if (const std::optional<ZoneEdge> edge = BarLayout(project, size)._hitZoneBoundary(p)) {
            _zoneIndex = edge->index;
            _zoneEdgeIsStart = edge->isStart;
            // A neighbour's edge at the same angle is the same boundary: it moves along.
            const QList<PhaseZone> &zones = project.phaseZones;
            const PhaseZone &z = zones[edge->index];
            const double angle = edge->isStart ? z.startAngle : z.endAngle;
            // Angles are compared exactly, and the search stops at the first partner found.
            for (int i = 0; i < zones.size() && !_zonePartner; ++i)
                if (i != edge->index && (edge->isStart ? zones[i].endAngle : zones[i].startAngle) == angle)
                    _zonePartner = ZoneEdge{i, !edge->isStart};
            return;
        }
    }
    const Grab grab = grabAt(project, size, p);
    // Empty space: with no target, update() pans the view.
    if (!grab.action) return;
    _dragMode = grab.mode;
    _dragTarget = grab.action;
    // Updates work from these grab-time values rather than from the current project, so repeated
    // updates do not add their deltas twice.
    _startAtGrab = _dragTarget->startAngle;
    _durationAtGrab = _dragTarget->durationAngle;
    if (project.viewState.mode == ViewMode::circular) {
        _pointerAngleAtGrab = angleOf(CircularLayout(project, size).center(), p);
        _pointerAngle = _pointerAngleAtGrab;
        // The circular view counts turning from zero, starting at the pointer's angle at the
        // press.
        _turned = 0;
    }
}

void DragSession::update(QSizeF size, QPointF p, QPointF screenDelta, Qt::KeyboardModifiers held) {
    if (!_active) return;
    const Project &project = _controller.project();
    if (_zoneIndex >= 0) {
        const BarLayout layout(project, size);
        // While _zoneIndex is 0 or more, a zone is being dragged and every update replaces the
        // zone list; the gesture merges these edits into one step.
        const double raw = std::clamp(layout.phaseAt(p.x()), 0.0, 400.0);
        QList<int> moving{_zoneIndex};
        if (_zonePartner) moving.append(_zonePartner->index);
        const double angle =
            _snapZoneAngle(project, moving, raw, snappingFor(project, barDegreesPerPixel(project, layout), held));
        _guideAngle = angle;
        _controller.setPhaseZones(
            zonesWithBoundaryAt(project.phaseZones, {_zoneIndex, _zoneEdgeIsStart}, _zonePartner, angle),
            QStringLiteral("调整相位分区"));
        return;
    }
    if (!_dragTarget) {
        // A pan uses the movement passed in, while action drags measure from the press point.
        _controller.panBy(screenDelta.x(), screenDelta.y());
        return;
    }
    if (project.viewState.mode == ViewMode::bar)
        _updateBar(_dragTarget->id, size, p, held);
    else
        _updateCircular(_dragTarget->id, size, p, held);
}

void DragSession::_updateBar(const QString &id, QSizeF size, QPointF p, Qt::KeyboardModifiers held) {
    const Project &project = _controller.project();
    const BarLayout layout(project, size);
    const double dx = p.x() - _dragOrigin.x();
    // This converts dx to degrees without the zoom; the snapping reach comes from
    // barDegreesPerPixel, which also divides by it.
    const double k = layout.span() > 0 ? 360 / layout.span() : 0;
    const double ady = std::abs(p.y() - _dragOrigin.y());
    // Example: with dx 5 and dy 15, 15 > 11 and 15 > 12, so the action changes lane. With dy 10 it
    // does not, because 10 is not more than 12. A lane change makes no horizontal move in that
    // update.
    if (_dragMode == DragMode::move && ady > std::abs(dx) + laneChangeSlack && ady > laneChangeMin) {
        _moveToLane(id, layout.dropLaneAt(p.y()));
        return;
    }
    _drag(id, dx * k, snappingFor(project, barDegreesPerPixel(project, layout), held));
}

void DragSession::_updateCircular(const QString &id, QSizeF size, QPointF p, Qt::KeyboardModifiers held) {
    const Project &project = _controller.project();
    const CircularLayout layout(project, size);
    // Followed step by step, so a drag past half a turn keeps its way round.
    const double a = angleOf(layout.center(), p);
    // Example: the pointer passes from 350° to 10°; signedTurn(-340) is 20, so _turned grows by 20
    // instead of falling by 340.
    _turned += signedTurn(a - _pointerAngle);
    _pointerAngle = a;
    // In the ring, Shift chooses lane changes; the lane comes from the distance to the centre.
    if (_dragMode == DragMode::move && (held & Qt::ShiftModifier)) {
        _moveToLane(id, layout.dropLaneAtRadius(distance(p, layout.center())));
        return;
    }
    // The reach uses the radius of the lane recorded at the grab.
    _drag(id, _turned, snappingFor(project, ringDegreesPerPixel(project, layout.radiusFor(_dragTarget->layer)), held));
}

void DragSession::_moveToLane(const QString &id, int lane) {
    _dropLane = lane;
    if (!_moveAll) {
        // For a single action, _dropAllowed is asked before the move is made.
        _dropAllowed = _controller.canPlaceInLane(id, lane);
        _controller.moveActionLane(id, lane);
        return;
    }
    const Project &project = _controller.project();
    const Action *a = project.actionById(id);
    if (!a) return;
    // A group moves by the number of lanes between its current lane and the target. Whether the
    // drop was allowed is read afterwards, from where the grabbed action really landed.
    _controller.moveSelectedLanes(lanesBetween(lanesOf(project.actions), a->layer, lane));
    const Action *after = _controller.project().actionById(id);
    _dropAllowed = after && after->layer == lane;
}

void DragSession::_drag(const QString &id, double delta, Snapping snapping) {
    const Project &project = _controller.project();
    const double end = _startAtGrab + _durationAtGrab;
    switch (_dragMode) {
    case DragMode::resize: {
        // An action starting past 355° has no room to grow; its end then stays at 360°.
        const double e =
            std::min(std::max(_snapActionAngle(project, id, end + delta, snapping), _startAtGrab + minEdgeGap), 360.0);
        _guideAngle = e;
        _controller.updateAction(id, [&](const Action &x) { return x.copyWith({.durationAngle = e - _startAtGrab}); },
                                 AppController::_stretchedStatus(id, e - _startAtGrab));
        return;
    }
    case DragMode::resizeStart: {
        // Example: with the end at 130 and the pointer asking for 128, s becomes 125. The end
        // stays fixed, because the duration is recomputed from s.
        const double s =
            std::max(std::min(_snapActionAngle(project, id, _startAtGrab + delta, snapping), end - minEdgeGap), 0.0);
        _guideAngle = s;
        _controller.updateAction(
            id, [&](const Action &x) { return x.copyWith({.startAngle = s, .durationAngle = end - s}); },
            QStringLiteral("调整起始角"));
        return;
    }
    case DragMode::move: {
        // Snapping may carry the start past either end of the cycle, so it is limited after.
        const double room = std::max(360 - _durationAtGrab, 0.0);
        const double s = std::clamp(_snapMoveStart(project, id, _startAtGrab + delta, _durationAtGrab, snapping), 0.0, room);
        if (_moveAll) {
            // The group moves by the difference from the action's current start, so each update
            // adds only the new part of the movement; moveSelected may limit it.
            if (const Action *a = project.actionById(id)) _controller.moveSelected(s - a->startAngle);
            return;
        }
        _controller.updateAction(id, [&](const Action &x) { return x.copyWith({.startAngle = s}); },
                                 AppController::_movedStatus(id, s));
        return;
    }
    case DragMode::none:
        return;
    }
}

void DragSession::end() {
    // State is cleared first; closing the gesture then records the drag as one undo step, or as
    // none when the project ended where it began.
    _reset();
    _controller.endGesture();
}

void DragSession::cancel() {
    _reset();
    // Cancelling puts back the project, the unsaved flag and the status from the drag's start.
    _controller.cancelGesture();
}

void DragSession::_reset() {
    _active = false;
    _dragMode = DragMode::none;
    _dragTarget.reset();
    _moveAll = false;
    // -1 marks no zone drag. The guide and drop lane are cleared so no hint from this drag remains
    // shown.
    _zoneIndex = -1;
    _zonePartner.reset();
    _guideAngle.reset();
    _dropLane.reset();
}

} // namespace tamsel
