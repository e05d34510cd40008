#pragma once

#include "model/models.h"

#include <QPointF>
#include <QSizeF>

#include <optional>

namespace tamsel {

class AppController;

// What the canvas does with the pointer, decided here rather than in the widget.
// Every function takes logical points (zoom and pan already taken off) and the
// canvas size, and builds its layout from the project of that moment.

// A dragged action edge lands on the nearest of 0°, 360°, the 5° grid, another
// action's edge or a zone edge (in that order, the earlier one winning a tie)
// when that is nearer than 2.5°; otherwise it stays where it is.
double _snapActionAngle(const Project &project, const QString &id, double x);
// The same for a zone boundary: 0°, 360°, 400°, the grid up to 400°, action
// edges, the other zones' edges; the result stays within 0…400.
double _snapZoneAngle(const Project &project, int index, double x);
// Whether a and b are at most `tolerance` apart around the circle.
bool _angleNear(double a, double b, double tolerance);

// The action under p in the project's current view.
std::optional<Action> hitAction(const Project &project, QSizeF size, QPointF p);

// A press: the action under p becomes the selection, or is toggled in it when
// Ctrl or Shift is held; a press on nothing clears the selection.
void tapDown(AppController &controller, QSizeF size, QPointF p, bool toggleHeld);

// What a double tap at p asks for.
struct DoubleTap {
    enum class Kind { renameZone, editAction, addAction } kind;
    int zone = -1;     // renameZone
    QString actionId;  // editAction
    double angle = 0;  // addAction: the phase under the pointer
};
DoubleTap doubleTapAt(const Project &project, QSizeF size, QPointF p);

// What a secondary press at p opens a menu for: a zone of the bar view's zone
// band first, else an action; neither when both are empty.
struct MenuTarget {
    int zone = -1;
    std::optional<Action> action;
};
MenuTarget menuTargetAt(const Project &project, QSizeF size, QPointF p);

// The bar view shows the resize cursor over a zone boundary and within 6 px of
// a bar's edge; everywhere else, and in the circular view, the arrow.
bool resizeCursorAt(const Project &project, QSizeF size, QPointF p);

// The zone list with a zone inserted after zone i: it starts in the middle of
// zone i (overlapping it; nothing is shifted), lasts 30° and is named after the
// new number of zones.
QList<PhaseZone> zonesWithInsertAfter(const QList<PhaseZone> &zones, int i);

// What a drag does: nothing to an action (it pans or moves a zone boundary),
// move it, drag its end edge, drag its start edge.
enum class DragMode { none, move, resize, resizeStart };

// One drag of the primary button, from its start to its end. Each update makes
// one controller call; the whole drag is one controller gesture, so it is one
// undo step however many movements it has.
class DragSession {
public:
    explicit DragSession(AppController &controller) : _controller(controller) {}

    // Decides what the drag grabs: a zone boundary (bar view), an action's end
    // edge, start edge or body, or nothing (the drag pans). A grabbed action
    // becomes the only selection.
    void start(QSizeF size, QPointF p);
    // `screenDelta` is the pointer's movement in screen pixels since the last
    // event; `shift` moves the action to the ring under the pointer (circular view).
    void update(QSizeF size, QPointF p, QPointF screenDelta, bool shift);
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

private:
    void _grab(QSizeF size, QPointF p);
    void _reset();
    void _updateBar(const QString &id, QSizeF size, QPointF p);
    void _updateCircular(const QString &id, QSizeF size, QPointF p, bool shift);
    void _setStartKeepingEnd(const QString &id, double s);

    AppController &_controller;
    bool _active = false;
    DragMode _dragMode = DragMode::none;
    std::optional<Action> _dragTarget; // the record as it was when grabbed
    QPointF _dragOrigin;
    double _startAtGrab = 0;
    double _durationAtGrab = 0;
    double _pointerAngleAtGrab = 0;
    int _zoneIndex = -1;
    bool _zoneEdgeIsStart = false;
    std::optional<double> _guideAngle;
    std::optional<int> _dropLane;
    bool _dropAllowed = true; // only shown together with a drop lane, so it outlives the drag
};

} // namespace tamsel
