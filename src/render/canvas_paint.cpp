#include "render/canvas_paint.h"

#include "render/bar_painter.h"
#include "render/circular_painter.h"

#include <QPainter>

#include <cmath>

namespace tamsel {

void paintCanvas(QPainter &painter, QSizeF size, const PaintInput &input) {
    const ViewState &view = input.project.viewState;
    painter.save();
    painter.setClipRect(QRectF(QPointF(0, 0), size));
    painter.fillRect(QRectF(QPointF(0, 0), size), color(input.tokens.canvasBg));
    painter.translate(view.panX, view.panY);
    painter.scale(view.zoom, view.zoom);
    if (view.mode == ViewMode::circular) CircularPainter(input).paint(painter, size);
    else BarPainter(input).paint(painter, size);
    painter.restore();
}

QImage renderCanvas(QSizeF size, const PaintInput &input, double pixelRatio) {
    QImage image(int(std::ceil(size.width() * pixelRatio)), int(std::ceil(size.height() * pixelRatio)),
                 QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(pixelRatio);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    paintCanvas(painter, size, input);
    return image;
}

} // namespace tamsel
