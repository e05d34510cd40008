#include "export/pdf.h"

#include "export/pdf_text_map.h"
#include "layout/layout.h"
#include "render/canvas_paint.h"

#include <QBuffer>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSet>

#include <algorithm>
#include <cmath>

namespace tamsel {

namespace {
constexpr QSizeF kArea(2560, 1440);
constexpr int kDpi = 96;
// Room kept around the chart, as fitting the view keeps it.
constexpr double kBarBottomRoom = 40;
constexpr double kDialSideRoom = 20, kDialTopRoom = 60;

// Every character of the texts the views draw from the project. The views'
// own fixed texts share no glyph with a look-alike, except the lane titles'
// separator, which comes with the titles.
QSet<char32_t> chartCharacters(const Project &p) {
    QStringList texts{p.name};
    for (const Station &s : p.stations) texts << s.id << s.name;
    for (const Action &a : p.actions) texts << a.id << a.name << a.stationId << a.driver;
    for (const PhaseZone &z : p.phaseZones) texts << z.name;
    const BarLayout layout(p, kArea);
    for (const int lane : layout.lanes()) texts << laneTitle(layout.actionsInLane(lane));
    QSet<char32_t> out;
    for (const QString &text : texts)
        for (const char32_t c : text.toUcs4()) out.insert(c);
    return out;
}

} // namespace

PdfFrame pdfFrame(const Project &p) {
    if (p.viewState.mode == ViewMode::circular) {
        const CircularLayout layout(p, kArea);
        const double r = std::max(layout.tickR() + 130, layout.rMax() + 120);
        const QPointF c = layout.center();
        const QRectF dial(c.x() - r - kDialSideRoom, c.y() - r - kDialTopRoom, 2 * (r + kDialSideRoom),
                          2 * (r + kDialTopRoom));
        return {kArea, dial.intersected(QRectF(QPointF(0, 0), kArea))};
    }
    QSizeF size = kArea;
    // Rows get taller with the area, up to their largest pitch; a few rounds settle it.
    for (int round = 0; round < 4; ++round) {
        const double need = BarLayout(p, size).yFor(double(p.actions.size())) + kBarBottomRoom;
        if (need <= size.height()) break;
        size.setHeight(std::ceil(need));
    }
    return {size, QRectF(QPointF(0, 0), size)};
}

QByteArray chartPdf(const PaintInput &input) {
    // A document shows the whole chart, wherever the canvas was zoomed or panned to.
    PaintInput in = input;
    in.project = in.project.copyWith({.viewState = in.project.viewState.copyWith({.zoom = 1.0, .panX = 0.0, .panY = 0.0})});
    const PdfFrame frame = pdfFrame(in.project);
    QByteArray pdf;
    QBuffer buffer(&pdf);
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        writer.setTitle(in.project.name);
        writer.setCreator(QStringLiteral("Tamsel"));
        writer.setResolution(kDpi);
        writer.setPageSize(QPageSize(frame.page.size() * 72.0 / kDpi, QPageSize::Point, {}, QPageSize::ExactMatch));
        writer.setPageMargins({}, QPageLayout::Point);
        QPainter painter(&writer);
        painter.translate(-frame.page.topLeft());
        paintCanvas(painter, frame.canvas, in);
    }
    return withTextsOwnCodePoints(pdf, lookAlikes(chartCharacters(in.project)));
}

} // namespace tamsel
