#pragma once

#include "render/paint_input.h"

#include <QImage>
#include <QSizeF>

class QPainter;

namespace tamsel {

// The canvas as the user sees it: canvasBg, then the current view's painter
// through the view state's zoom and pan, clipped to the canvas. Used by the
// canvas widget and by the headless PNG export alike.
void paintCanvas(QPainter &painter, QSizeF size, const PaintInput &input);

// The canvas rendered at a pixel ratio: the image is ceil(size × ratio) pixels.
QImage renderCanvas(QSizeF size, const PaintInput &input, double pixelRatio);

} // namespace tamsel
