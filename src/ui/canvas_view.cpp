#include "ui/canvas_view.h"

#include "render/canvas_paint.h"
#include "state/app_controller.h"
#include "ui/dialogs/open_dialog.h"
#include "ui/theme.h"

#include <QApplication>
#include <QBackingStore>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include <cmath>
#include <utility>

namespace tamsel {

CanvasView::CanvasView(AppController &controller, QWidget *parent)
    : QWidget(parent), _controller(controller), _drag(controller) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true); // hover sets the cursor
    setMinimumSize(1, 1);
    connect(&_controller, &AppController::changed, this, &CanvasView::_invalidate);
}

PaintInput CanvasView::paintInput() const {
    PaintInput in = chartInput(_controller, tok());
    in.guideAngle = _drag.guideAngle();
    in.dropLane = _drag.dropLane();
    in.dropAllowed = _drag.dropAllowed();
    in.movingId = _drag.movingId();
    return in;
}

QPointF CanvasView::_toLogical(QPointF p) const {
    const ViewState &v = _controller.project().viewState;
    return {(p.x() - v.panX) / v.zoom, (p.y() - v.panY) / v.zoom};
}

void CanvasView::_invalidate() {
    _stale = true;
    _showLater();
}

void CanvasView::_showLater() {
    if (std::exchange(_showPosted, true)) return;
    // Once for all the changes of one event, after them.
    QMetaObject::invokeMethod(
        this,
        [this] {
            _showPosted = false;
            if (!isVisible()) return;
            if (_stale) _render();
            update(_unshown);
        },
        Qt::QueuedConnection);
}

void CanvasView::_render() {
    // Painted off screen, where the shapes are rasterised straight into the
    // pixels and the strips on all cores, over the frame before.
    _stale = false;
    const double ratio = devicePixelRatioF();
    const QSize pixels(int(std::ceil(width() * ratio)), int(std::ceil(height() * ratio)));
    if (_frame.size() != pixels) _frame = QImage(pixels, QImage::Format_RGB32);
    _frame.setDevicePixelRatio(ratio);
    for (const QRect &r : paintCanvas(_frame, size(), paintInput(), &_tiles))
        _unshown += QRectF(r.x() / ratio, r.y() / ratio, r.width() / ratio, r.height() / ratio).toAlignedRect();
}

void CanvasView::paintEvent(QPaintEvent *event) {
    const double ratio = devicePixelRatioF();
    const QSize pixels(int(std::ceil(width() * ratio)), int(std::ceil(height() * ratio)));
    // Any paint brings the frame up to date: a card's repaint over it, an
    // expose, a dialog grabbing the window for its backdrop.
    if (_stale || _frame.devicePixelRatio() != ratio || _frame.size() != pixels) _render();
    // Copied where the window asks for it: the painter is clipped to that.
    QPainter(this).drawImage(QPointF(0, 0), _frame);
    // Only a paint into the window's backing store reaches the screen, and
    // only inside its clip; the rest of what changed is asked for after it.
    QBackingStore *store = backingStore(); // none until the window is first shown
    if (store && redirected(nullptr) == store->paintDevice()) _unshown -= event->region();
    if (!_unshown.isEmpty()) _showLater();
}

void CanvasView::resizeEvent(QResizeEvent *) { _controller.setViewSize(size()); }

void CanvasView::mousePressEvent(QMouseEvent *event) {
    const QPointF local = event->position();
    if (event->button() == Qt::RightButton) {
        _contextMenu(local);
        return;
    }
    if (event->button() != Qt::LeftButton) return;
    const bool toggle = event->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier);
    tapDown(_controller, size(), _toLogical(local), toggle);
    _pressAt = local;
    _lastPos = local;
}

void CanvasView::mouseMoveEvent(QMouseEvent *event) {
    const QPointF local = event->position();
    if (!(event->buttons() & Qt::LeftButton)) {
        _updateCursor(local);
        return;
    }
    if (!_drag.active()) {
        // A press becomes a drag once it has moved the platform's drag distance;
        // what it grabs is decided where it was pressed.
        if (!_pressAt || (local - *_pressAt).manhattanLength() < QApplication::startDragDistance()) return;
        _drag.start(size(), _toLogical(*_pressAt));
        qApp->installEventFilter(this);
    }
    _drag.update(size(), _toLogical(local), local - _lastPos, event->modifiers());
    _lastPos = local;
    _invalidate(); // the guide and the drop lane may change without a notification
}

void CanvasView::mouseReleaseEvent(QMouseEvent *event) {
    if (event->button() != Qt::LeftButton) return;
    const std::optional<QPointF> pressAt = std::exchange(_pressAt, std::nullopt);
    if (_drag.active()) _endDrag(false);
    else if (pressAt) // a click, not a drag
        tapUp(_controller, size(), _toLogical(*pressAt), event->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier));
}

bool CanvasView::eventFilter(QObject *watched, QEvent *event) {
    // Installed only while a drag runs.
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape) {
        // The button is still held: what follows until its release drags nothing.
        _pressAt.reset();
        _endDrag(true);
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void CanvasView::_endDrag(bool cancel) {
    qApp->removeEventFilter(this);
    if (cancel) _drag.cancel();
    else _drag.end();
    _invalidate();
}

void CanvasView::mouseDoubleClickEvent(QMouseEvent *event) {
    if (event->button() == Qt::LeftButton)
        _onDoubleTapDown(event->position());
    else if (event->button() == Qt::RightButton)
        _contextMenu(event->position());
}

void CanvasView::_onDoubleTapDown(QPointF local) {
    _pressAt.reset(); // the second press of a double tap drags nothing
    const DoubleTap tap = doubleTapAt(_controller.project(), size(), _toLogical(local));
    switch (tap.kind) {
    case DoubleTap::Kind::renameZone: _renameZone(tap.zone); return;
    case DoubleTap::Kind::editAction: openActionEditor(this, _controller, tap.actionId); return;
    case DoubleTap::Kind::addAction: _controller.addAction(tap.angle); return;
    }
}

void CanvasView::wheelEvent(QWheelEvent *event) {
    // Scroll deltas as the chart sees them: positive when the wheel turns
    // towards the user; a wheel notch (120) counts as 60 pixels.
    const QPointF delta = event->pixelDelta().isNull() ? -QPointF(event->angleDelta()) / 2 : -QPointF(event->pixelDelta());
    if (event->modifiers() & Qt::ControlModifier)
        _controller.zoomAt(event->position(), delta.y() > 0 ? 0.92 : 1.08);
    else
        _controller.panBy(-delta.x(), -delta.y());
    event->accept();
}

void CanvasView::leaveEvent(QEvent *) { _setCursorShape(Qt::ArrowCursor); }

void CanvasView::_updateCursor(QPointF local) {
    _setCursorShape(cursorAt(_controller.project(), size(), _toLogical(local)));
}

void CanvasView::_setCursorShape(Qt::CursorShape shape) {
    if (shape == cursor().shape()) return;
    setCursor(shape);
}

} // namespace tamsel
