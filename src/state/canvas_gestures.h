#pragma once

#include "layout/layout.h"
#include "model/models.h"

#include <QList>
#include <QPointF>
#include <QSizeF>

#include <optional>

namespace tamsel {

class AppController;

// What the canvas does with the pointer, decided here rather than in the widget.
// Every function takes logical points (zoom and pan already taken off) and the
// canvas size, and builds its layout from the project of that moment.

// How a drag snaps: to the nearest multiple of `step` degrees (no grid when 0),
// and to the edges near it, which attract within `reach` degrees.
struct Snapping {
    double step = 0;
    double reach = 0;
};
// With the snap grid on, the grid is the snap angle, or the snap time while
// Ctrl is held; other edges attract within 6 screen pixels, `degreesPerPixel`
// being what one screen pixel is worth where the drag happens. Alt snaps to nothing.
Snapping snappingFor(const Project &project, double degreesPerPixel, Qt::KeyboardModifiers held);

// A dragged action edge lands on the nearest of 0°, 360°, another action's
// edge or a zone edge within the reach (in that order, the earlier one winning
// a tie), else on the grid.
double _snapActionAngle(const Project &project, const QString &id, double x, Snapping snapping);
// Where a moved action starts: where its start or end meets another action's
// start or end within the reach, else on the grid.
double _snapMoveStart(const Project &project, const QString &id, double start, double duration, Snapping snapping);
// The same for a zone boundary: 0°, 360°, 400°, action edges, the edges of the
// zones that do not move with it, else the grid; the result stays within 0…400.
double _snapZoneAngle(const Project &project, const QList<int> &moving, double x, Snapping snapping);

// The action under p in the project's current view.
std::optional<Action> hitAction(const Project &project, QSizeF size, QPointF p);

// What a drag does: nothing to an action (it pans or moves a zone boundary),
// move it, drag its end edge, drag its start edge.
enum class DragMode { none, move, resize, resizeStart };

// What a press at p grabs. Each edge's band is 8 screen pixels (9 on a ring)
// but never more than a third of the bar or arc, so its middle third always
// moves; the end edge is tried first. The hover cursor shows the same bands.
struct Grab {
    std::optional<Action> action;
    DragMode mode = DragMode::none;
};
Grab grabAt(const Project &project, QSizeF size, QPointF p);

// A press: the action under p becomes the selection, or is toggled in it when
// Ctrl or Shift is held. A press on nothing, or on an action already selected,
// leaves the selection, for it may become a pan or a drag of all selected
// actions; tapUp, on a release without dragging, clears it or makes that action
// the only one selected.
void tapDown(AppController &controller, QSizeF size, QPointF p, bool toggleHeld);
void tapUp(AppController &controller, QSizeF size, QPointF p, bool toggleHeld);

// What a double tap at p asks for.
struct DoubleTap {
    enum class Kind { renameZone, editAction, addAction } kind;
    int zone = -1;     // renameZone
    QString actionId;  // editAction
    double angle = 0;  // addAction: the phase under the pointer, on the grid
};
DoubleTap doubleTapAt(const Project &project, QSizeF size, QPointF p);

// What a secondary press at p opens a menu for: a zone of the zone band (bar
// view) or zone ring (circular view) first, else an action; neither when both are empty.
struct MenuTarget {
    int zone = -1;
    std::optional<Action> action;
};
MenuTarget menuTargetAt(const Project &project, QSizeF size, QPointF p);

// The cursor at p: a resize cursor over a zone boundary (bar view) and over
// the band a press would grab an edge by, across the bar or along the ring;
// everywhere else the arrow.
Qt::CursorShape cursorAt(const Project &project, QSizeF size, QPointF p);

// The zone list with the boundary `edge` at `angle`, and with it `partner`,
// the neighbour's edge that shared it when the drag began.
QList<PhaseZone> zonesWithBoundaryAt(const QList<PhaseZone> &zones, ZoneEdge edge, std::optional<ZoneEdge> partner,
                                     double angle);

// The zone list with a zone inserted after zone i: it starts in the middle of
// zone i (overlapping it; nothing is shifted), lasts 30° and is named after the
// new number of zones.
QList<PhaseZone> zonesWithInsertAfter(const QList<PhaseZone> &zones, int i);

// One drag of the primary button, from its start to its end. Each update makes
// one controller call; the whole drag is one controller gesture, so it is one
// undo step however many movements it has.
class DragSession {
public:
    explicit DragSession(AppController &controller) : _controller(controller) {}

    // Decides what the drag grabs: a zone boundary (bar view), an action's end
    // edge, start edge or body, or nothing (the drag pans). A grabbed action
    // becomes the only selection, unless its body is grabbed while it is
    // selected: then all selected actions move with it.
    void start(QSizeF size, QPointF p);
    // `screenDelta` is the pointer's movement in screen pixels since the last
    // event; Shift moves the action to the ring under the pointer (circular
    // view, where the drop lane then shows it), Ctrl and Alt change the
    // snapping (snappingFor).
    void update(QSizeF size, QPointF p, QPointF screenDelta, Qt::KeyboardModifiers held);
    void end();
    // Ends the drag with everything as it was at its start.
    void cancel();

    DragMode mode() const { return _dragMode; }
    bool active() const { return _active; }
    const std::optional<Action> &target() const { return _dragTarget; }
    int zoneIndex() const { return _zoneIndex; }
    // What the painters show while dragging.
    std::optional<double> guideAngle() const { return _guideAngle; }
    std::optional<int> dropLane() const { return _dropLane; }
    bool dropAllowed() const { return _dropAllowed; }
    // The action whose body is being moved; empty when none is.
    QString movingId() const { return _dragMode == DragMode::move ? _dragTarget->id : QString(); }

private:
    void _grab(QSizeF size, QPointF p);
    void _reset();
    void _updateBar(const QString &id, QSizeF size, QPointF p, Qt::KeyboardModifiers held);
    void _updateCircular(const QString &id, QSizeF size, QPointF p, Qt::KeyboardModifiers held);
    // Moves the grabbed edge or body `delta` degrees from where it was grabbed.
    void _drag(const QString &id, double delta, Snapping snapping);
    // Moves the grabbed action, and the others moving with it, towards `lane`,
    // which the painters show as the drop lane.
    void _moveToLane(const QString &id, int lane);

    AppController &_controller;
    bool _active = false;
    DragMode _dragMode = DragMode::none;
    std::optional<Action> _dragTarget; // the record as it was when grabbed
    bool _moveAll = false;             // the selected actions move with it
    QPointF _dragOrigin;
    double _startAtGrab = 0;
    double _durationAtGrab = 0;
    double _pointerAngleAtGrab = 0;
    double _pointerAngle = 0; // at the last event, circular view
    double _turned = 0;       // the pointer's turn since the grab, more than half a turn if it went so far
    int _zoneIndex = -1;
    bool _zoneEdgeIsStart = false;
    std::optional<ZoneEdge> _zonePartner;
    std::optional<double> _guideAngle;
    std::optional<int> _dropLane;
    bool _dropAllowed = true; // only shown together with a drop lane, so it outlives the drag
};

} // namespace tamsel
