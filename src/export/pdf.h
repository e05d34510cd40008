#pragma once

#include "export/title_block.h"
#include "render/paint_input.h"

#include <QByteArray>
#include <QList>
#include <QRectF>

#include <optional>

class QPagedPaintDevice;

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

// Which lanes of the bar view a page shows.
struct LaneSpan {
    int first = 0;
    int count = 0;
    bool operator==(const LaneSpan &) const = default;
};
// How the bar view goes onto pages of a fixed size: at its own size (scale 1)
// while it fits one page; shrunk onto one page while its rows stay at least
// minRow high; else at its own size, its lanes continuing on further pages,
// each repeating the head. All lengths in the same units: head is what every
// page shows above and below the rows, room the page's height.
struct PagePlan {
    double scale = 1;
    QList<LaneSpan> pages;
    bool operator==(const PagePlan &) const = default;
};
PagePlan planPages(int lanes, double pitch, double head, double room, double minRow);

// The smallest row a printed page shows, in logical units: 18 pt.
constexpr double kMinPrintedRow = 18.0 * 96 / 72;

// The chart onto the pages of device, as its page layout has them: fitted to
// the page width, with the title block at the foot of every page when given.
// The device's first page is open; further ones are added as needed.
void paintPages(QPagedPaintDevice &device, const PaintInput &input, const std::optional<TitleBlock> &block);

enum class Paper { fit, a4, a3 };

// The project's current view as a vector PDF, painted by the view's own
// painter: shapes stay shapes and text stays text. One logical unit is one
// pixel at 96 dpi. Paper fit is one page exactly the frame's page, without
// margins, with the block below it; A4 and A3 are landscape pages as
// paintPages fills them.
QByteArray chartPdf(const PaintInput &input, const std::optional<TitleBlock> &block = std::nullopt,
                    Paper paper = Paper::fit);

} // namespace tamsel
