#include "ui/canvas_view.h"

#include "render/canvas_paint.h"
#include "state/app_controller.h"
#include "ui/theme.h"

#include <QPainter>

#include <cmath>

namespace tamsel {

CanvasView::CanvasView(AppController &controller, QWidget *parent) : QWidget(parent), _controller(controller) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMinimumSize(1, 1);
    connect(&_controller, &AppController::changed, this, qOverload<>(&QWidget::update));
}

PaintInput CanvasView::paintInput() const {
    const Project &p = _controller.project();
    return {.project = p,
            .tokens = tok(),
            .criticalIds = _controller.criticalIds(),
            .criticalEdges = _controller.criticalEdges(),
            .selectedIds = QSet<QString>(p.viewState.selectedIds.begin(), p.viewState.selectedIds.end())};
}

void CanvasView::paintEvent(QPaintEvent *) {
    // Painted off screen, where the shapes are rasterised straight into the
    // pixels and the strips on all cores, then copied over in one go.
    const double ratio = devicePixelRatioF();
    const QSize pixels(int(std::ceil(width() * ratio)), int(std::ceil(height() * ratio)));
    if (_frame.size() != pixels) _frame = QImage(pixels, QImage::Format_RGB32);
    _frame.setDevicePixelRatio(ratio);
    paintCanvas(_frame, size(), paintInput());
    QPainter(this).drawImage(QPointF(0, 0), _frame);
}

void CanvasView::resizeEvent(QResizeEvent *) { _controller.setViewSize(size()); }

} // namespace tamsel
