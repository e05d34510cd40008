#include "state/canvas_gestures.h"

#include "layout/layout.h"
#include "state/app_controller.h"

#include <QtMath>

#include <algorithm>
#include <cmath>

namespace tamsel {

namespace {

constexpr double snapTolerance = 2.5; // a candidate must be strictly nearer than this
constexpr double snapGrid = 5;        // fixed here, whatever the project's snap step
constexpr double minEdgeGap = 5;      // an edge drag keeps the action at least this long
constexpr double barEdgeGrab = 8;     // a press this close to a bar's edge drags that edge
constexpr double ringEdgeGrab = 9;    // … and on a ring, the angle these pixels subtend
constexpr double cursorBand = 6;      // narrower than the grab band on purpose
constexpr double laneChangeSlack = 6; // vertical must beat horizontal by this much …
constexpr double laneChangeMin = 12;  // … and exceed this to move the action to another lane

// Picks the candidate nearest x below the tolerance; the first one seen wins a tie.
class Snap {
public:
    explicit Snap(double x) : _x(x), _best(x) {}
    void offer(double c) {
        if (const double d = std::abs(c - _x); d < _distance) {
            _best = c;
            _distance = d;
        }
    }
    void grid(double upTo) {
        for (double g = 0; g <= upTo; g += snapGrid) offer(g);
    }
    double result() const { return _best; }

private:
    double _x;
    double _best;
    double _distance = snapTolerance;
};

// Brought into -180…180, so a drag across 0° takes the short way round.
double signedTurn(double a) {
    if (a > 180) return a - 360;
    if (a < -180) return a + 360;
    return a;
}

double distance(QPointF a, QPointF b) { return std::hypot(a.x() - b.x(), a.y() - b.y()); }

} // namespace

double _snapActionAngle(const Project &project, const QString &id, double x) {
    Snap snap(x);
    snap.offer(0);
    snap.offer(360);
    snap.grid(360);
    for (const Action &a : project.actions) {
        if (a.id == id) continue;
        snap.offer(a.startAngle);
        snap.offer(a.startAngle + a.durationAngle);
    }
    for (const PhaseZone &z : project.phaseZones) {
        snap.offer(z.startAngle);
        snap.offer(z.endAngle);
    }
    return snap.result();
}

double _snapZoneAngle(const Project &project, int index, double x) {
    Snap snap(x);
    snap.offer(0);
    snap.offer(360);
    snap.offer(400);
    snap.grid(400);
    for (const Action &a : project.actions) {
        snap.offer(a.startAngle);
        snap.offer(a.startAngle + a.durationAngle);
    }
    for (int i = 0; i < project.phaseZones.size(); ++i) {
        if (i == index) continue;
        snap.offer(project.phaseZones[i].startAngle);
        snap.offer(project.phaseZones[i].endAngle);
    }
    return std::clamp(snap.result(), 0.0, 400.0);
}

bool _angleNear(double a, double b, double tolerance) {
    double d = std::fmod(a - b, 360.0);
    if (d < 0) d += 360;
    return std::abs(signedTurn(d)) <= tolerance;
}

std::optional<Action> hitAction(const Project &project, QSizeF size, QPointF p) {
    // Copied out: the layout that found it dies here.
    const auto found = [](const Action *hit) { return hit ? std::optional(*hit) : std::nullopt; };
    if (project.viewState.mode == ViewMode::bar) return found(BarLayout(project, size).hitTest(p));
    return found(CircularLayout(project, size).hitTest(p));
}

void tapDown(AppController &controller, QSizeF size, QPointF p, bool toggleHeld) {
    const std::optional<Action> hit = hitAction(controller.project(), size, p);
    controller.select(hit ? std::optional(hit->id) : std::nullopt, toggleHeld && hit);
}

DoubleTap doubleTapAt(const Project &project, QSizeF size, QPointF p) {
    const bool bar = project.viewState.mode == ViewMode::bar;
    if (bar) {
        if (const int zone = BarLayout(project, size)._hitZoneAt(p); zone >= 0)
            return {.kind = DoubleTap::Kind::renameZone, .zone = zone};
    }
    if (const std::optional<Action> hit = hitAction(project, size, p))
        return {.kind = DoubleTap::Kind::editAction, .actionId = hit->id};
    const double angle = bar ? BarLayout(project, size).angleAt(p.x()) : angleOf(CircularLayout(project, size).center(), p);
    return {.kind = DoubleTap::Kind::addAction, .angle = angle};
}

MenuTarget menuTargetAt(const Project &project, QSizeF size, QPointF p) {
    if (project.viewState.mode == ViewMode::bar) {
        if (const int zone = BarLayout(project, size)._hitZoneAt(p); zone >= 0) return {.zone = zone};
    }
    return {.action = hitAction(project, size, p)};
}

bool resizeCursorAt(const Project &project, QSizeF size, QPointF p) {
    if (project.viewState.mode != ViewMode::bar) return false;
    const BarLayout layout(project, size);
    if (layout._hitZoneBoundary(p)) return true;
    const Action *hit = layout.hitTest(p);
    if (!hit) return false;
    const QRectF r = layout.rectFor(*hit);
    return std::abs(p.x() - r.right()) <= cursorBand || std::abs(p.x() - r.left()) <= cursorBand;
}

QList<PhaseZone> zonesWithInsertAfter(const QList<PhaseZone> &zones, int i) {
    const PhaseZone &z = zones[i];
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
    if (_dragTarget) _controller.select(_dragTarget->id);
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
        const BarLayout layout(project, size);
        if (const std::optional<ZoneEdge> edge = layout._hitZoneBoundary(p)) {
            _zoneIndex = edge->index;
            _zoneEdgeIsStart = edge->isStart;
            return;
        }
        const Action *hit = layout.hitTest(p);
        if (!hit) return;
        const QRectF r = layout.rectFor(*hit);
        // The end edge is tried first: on a narrow bar a press near both resizes the end.
        _dragMode = std::abs(p.x() - r.right()) <= barEdgeGrab  ? DragMode::resize
                  : std::abs(p.x() - r.left()) <= barEdgeGrab   ? DragMode::resizeStart
                                                                : DragMode::move;
        _dragTarget = *hit;
    } else {
        const CircularLayout layout(project, size);
        const Action *hit = layout.hitTest(p);
        if (!hit) return;
        const double a = angleOf(layout.center(), p);
        const double r = distance(p, layout.center());
        const double tolerance = qRadiansToDegrees(std::atan2(ringEdgeGrab, std::max(r, 1.0)));
        const bool nearStart = _angleNear(a, hit->startAngle, tolerance);
        const bool nearEnd = _angleNear(a, std::min(hit->startAngle + hit->durationAngle, 360.0), tolerance);
        // Here the start edge wins when both are near: short arcs stay movable from their start.
        _dragMode = nearStart ? DragMode::resizeStart : nearEnd ? DragMode::resize : DragMode::move;
        _dragTarget = *hit;
        _pointerAngleAtGrab = a;
    }
    _startAtGrab = _dragTarget->startAngle;
    _durationAtGrab = _dragTarget->durationAngle;
}

void DragSession::update(QSizeF size, QPointF p, QPointF screenDelta, bool shift) {
    if (!_active) return;
    const Project &project = _controller.project();
    if (_zoneIndex >= 0) {
        const double raw = std::clamp(BarLayout(project, size).phaseAt(p.x()), 0.0, 400.0);
        const double angle = _snapZoneAngle(project, _zoneIndex, raw);
        _guideAngle = angle;
        _controller.movePhaseZoneBoundary(_zoneIndex, _zoneEdgeIsStart, angle);
        return;
    }
    if (!_dragTarget) {
        _controller.panBy(screenDelta.x(), screenDelta.y());
        return;
    }
    if (project.viewState.mode == ViewMode::bar)
        _updateBar(_dragTarget->id, size, p);
    else
        _updateCircular(_dragTarget->id, size, p, shift);
}

void DragSession::_updateBar(const QString &id, QSizeF size, QPointF p) {
    const BarLayout layout(_controller.project(), size);
    const double dx = p.x() - _dragOrigin.x();
    const double k = layout.span() > 0 ? 360 / layout.span() : 0;
    switch (_dragMode) {
    case DragMode::resize: {
        // An action starting past 355° has no room to grow; its end then stays at 360°.
        const double e = std::min(std::max(_snapActionAngle(_controller.project(), id, _startAtGrab + _durationAtGrab + dx * k),
                                           _startAtGrab + minEdgeGap),
                                  360.0);
        _guideAngle = e;
        _controller.setActionDuration(id, e - _startAtGrab);
        return;
    }
    case DragMode::resizeStart:
        _setStartKeepingEnd(id, _snapActionAngle(_controller.project(), id, _startAtGrab + dx * k));
        return;
    case DragMode::move: {
        const double ady = std::abs(p.y() - _dragOrigin.y());
        if (ady > std::abs(dx) + laneChangeSlack && ady > laneChangeMin) {
            const int lane = layout.laneAt(p.y());
            _dropLane = lane;
            _dropAllowed = _controller.canPlaceInLane(id, lane);
            _controller.moveActionLane(id, lane);
        } else {
            // The controller clamps and applies the project's own snap step.
            _controller.setActionStart(id, _startAtGrab + dx * k);
        }
        return;
    }
    case DragMode::none:
        return;
    }
}

void DragSession::_updateCircular(const QString &id, QSizeF size, QPointF p, bool shift) {
    const CircularLayout layout(_controller.project(), size);
    // Measured from the grab each time, not accumulated.
    const double a = signedTurn(angleOf(layout.center(), p) - _pointerAngleAtGrab);
    switch (_dragMode) {
    case DragMode::resize: {
        const double e = _snapActionAngle(_controller.project(), id, _startAtGrab + _durationAtGrab + a);
        _guideAngle = e;
        _controller.setActionDuration(id, std::clamp(e - _startAtGrab, minEdgeGap, 360.0));
        return;
    }
    case DragMode::resizeStart:
        _setStartKeepingEnd(id, _snapActionAngle(_controller.project(), id, _startAtGrab + a));
        return;
    case DragMode::move:
        if (shift)
            _controller.moveActionLane(id, layout.laneAtRadius(distance(p, layout.center())));
        else
            _controller.setActionStart(id, _startAtGrab + a);
        return;
    case DragMode::none:
        return;
    }
}

void DragSession::_setStartKeepingEnd(const QString &id, double snapped) {
    const double end = _startAtGrab + _durationAtGrab;
    const double s = std::max(std::min(snapped, end - minEdgeGap), 0.0);
    _guideAngle = s;
    _controller.updateAction(
        id, [&](const Action &x) { return x.copyWith({.startAngle = s, .durationAngle = end - s}); },
        QStringLiteral("调整起始角"));
}

void DragSession::end() {
    _reset();
    _controller.endGesture();
}

void DragSession::cancel() {
    _reset();
    _controller.cancelGesture();
}

void DragSession::_reset() {
    _active = false;
    _dragMode = DragMode::none;
    _dragTarget.reset();
    _zoneIndex = -1;
    _guideAngle.reset();
    _dropLane.reset();
}

} // namespace tamsel
