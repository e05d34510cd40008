#pragma once

#include "render/paint_input.h"

#include <QByteArray>
#include <QRectF>

namespace tamsel {

// What a PDF page of the chart shows, in the logical units of a canvas of
// size canvas: the chart is laid out as the SVG export lays it out, on its
// 2560 × 1440 area, which the bar view makes taller where its rows run further
// down. The page holds the whole chart: the bar view's full width and rows,
// or the dial with the room fitting the view leaves around it.
struct PdfFrame {
    QSizeF canvas;
    QRectF page;
};
PdfFrame pdfFrame(const Project &project);

// One vector page of the project's current view, painted by the view's own
// painter: shapes stay shapes and text stays text. One logical unit is one
// pixel at 96 dpi; the page is exactly the frame's page, without margins.
QByteArray chartPdf(const PaintInput &input);

} // namespace tamsel
