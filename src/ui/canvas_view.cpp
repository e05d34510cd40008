#include "ui/canvas_view.h"

#include "render/canvas_paint.h"
#include "state/app_controller.h"
#include "ui/theme.h"

#include <QPainter>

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
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    paintCanvas(painter, size(), paintInput());
}

void CanvasView::resizeEvent(QResizeEvent *) { _controller.setViewSize(size()); }

} // namespace tamsel
