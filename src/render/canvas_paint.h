#pragma once

#include "render/paint_input.h"

#include <QImage>
#include <QList>
#include <QRect>
#include <QSizeF>

class QPainter;

namespace tamsel {

class FrameTiles;
class RasterCache;

// The canvas as the user sees it: canvasBg, then the current view's painter
// through the view state's zoom and pan, clipped to the canvas within any clip the painter has.
// What it fills is kept in kept for the next paint when given.
void paintCanvas(QPainter &painter, QSizeF size, const PaintInput &input, RasterCache *kept = nullptr);

// The image cleared and the canvas painted over it at its pixel ratio; where
// the canvas ends part way through a pixel, it fills that pixel. The image is
// cut into strips of rows painted at the same time on the machine's cores,
// each by a painter of its own that leaves out what its strip cannot show;
// the strips meet on whole pixel rows. Used by the canvas widget and by the
// headless PNG export alike. Given the tiles kept from the last paint into
// the same image, only the tiles where something changed are painted again.
// Returns the areas of device pixels it painted.
QList<QRect> paintCanvas(QImage &image, QSizeF size, const PaintInput &input, FrameTiles *tiles = nullptr);

// The canvas rendered at a pixel ratio: the image is ceil(size × ratio) pixels.
QImage renderCanvas(QSizeF size, const PaintInput &input, double pixelRatio);

} // namespace tamsel
