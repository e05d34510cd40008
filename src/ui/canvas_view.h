#pragma once

#include "render/frame_tiles.h"
#include "render/paint_input.h"
#include "state/canvas_gestures.h"

#include <QImage>
#include <QRegion>
#include <QWidget>

#include <optional>

namespace tamsel {

class AppController;

// The drawing surface: the current view of the open project through the view
// state's zoom and pan, on canvasBg. It keeps its size in the controller,
// where fitting and zooming read it. Pointer input is turned into logical
// points and handed to the gesture functions, which call the controller.
class CanvasView : public QWidget {
public:
    explicit CanvasView(AppController &controller, QWidget *parent = nullptr);

    // What the painters are given right now.
    PaintInput paintInput() const;
    // A position in the widget as a point of the chart.
    QPointF _toLogical(QPointF p) const;

    // The popup menus and the zone rename dialog (canvas_menus.cpp); each
    // returns once it and whatever it opened have closed.
    void _contextMenu(QPointF local);
    void _zoneMenu(QPointF local, int index);
    void _renameZone(int index);

protected:
    void paintEvent(QPaintEvent *) override;
    void resizeEvent(QResizeEvent *) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void leaveEvent(QEvent *) override;
    // Escape during a drag, wherever the keyboard focus is.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Something shown changed: the frame is painted once the event is done.
    void _invalidate();
    // Once the event is done: the frame painted if it is stale, and the
    // widget repainted where the screen lags behind it, so that only the
    // cards over those parts are repainted with it.
    void _showLater();
    // Paints the frame now; where it changed joins _unshown.
    void _render();
    void _endDrag(bool cancel);
    void _onDoubleTapDown(QPointF local);
    void _updateCursor(QPointF local);
    void _setCursorShape(Qt::CursorShape shape);

    AppController &_controller;
    DragSession _drag;
    std::optional<QPointF> _pressAt; // a primary press that has not become a drag yet
    QPointF _lastPos;                // where the pointer was at the previous drag event
    QImage _frame; // the last picture painted, at the device's pixel ratio
    FrameTiles _tiles; // of _frame, to paint only what changed
    QRegion _unshown;         // where _frame is newer than the window's pixels, in the widget's coordinates
    bool _stale = true;       // _frame does not show what is current
    bool _showPosted = false; // _showLater's step is on its way
};

} // namespace tamsel
