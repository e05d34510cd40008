#include "export/pdf.h"

#include "export/pdf_text_map.h"
#include "layout/layout.h"
#include "render/canvas_paint.h"

#include <QBuffer>
#include <QPageLayout>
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

// The head every page repeats: from the zone band down to the first row.
constexpr double kHeadTop = barGeom::guideTop;
constexpr double kHeadHeight = barGeom::rowTop - barGeom::stripeAbove - kHeadTop;
// Room under a page's last row, for the cycle boundaries' ends.
constexpr double kRowsBottomRoom = 16;
constexpr QMarginsF kPaperMargins(10, 10, 10, 10); // mm

QString pageNumber(int page, int pages) { return QStringLiteral("第 %1 / %2 页").arg(page).arg(pages); }

// Every character of the texts the views and the title block draw from the
// project. The views' own fixed texts share no glyph with a look-alike, except
// the lane titles' separator, which comes with the titles; the block's fixed
// texts are taken in whole.
QSet<char32_t> chartCharacters(const Project &p, const std::optional<TitleBlock> &block) {
    QStringList texts{p.name};
    if (block) {
        texts << block->facts << pageNumber(1, 1);
        for (const LegendItem &item : legend(*block)) texts << item.text;
    }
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

// A document shows the whole chart, wherever the canvas was zoomed or panned to.
PaintInput unzoomed(const PaintInput &input) {
    PaintInput in = input;
    in.project = in.project.copyWith({.viewState = in.project.viewState.copyWith({.zoom = 1.0, .panX = 0.0, .panY = 0.0})});
    return in;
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

PagePlan planPages(int lanes, double pitch, double head, double room, double minRow) {
    const double whole = head + lanes * pitch;
    if (lanes <= 0 || whole <= room) return {1, {{0, std::max(lanes, 0)}}};
    const double scale = room / whole;
    if (pitch * scale >= minRow) return {scale, {{0, lanes}}};
    const int perPage = std::max(1, int(std::floor((room - head) / pitch)));
    PagePlan plan;
    for (int first = 0; first < lanes; first += perPage) plan.pages.append({first, std::min(perPage, lanes - first)});
    return plan;
}

void paintPages(QPagedPaintDevice &device, const PaintInput &input, const std::optional<TitleBlock> &block) {
    const PaintInput in = unzoomed(input);
    const double perUnit = device.logicalDpiX() / double(kDpi);
    const QSizeF page = device.pageLayout().paintRectPixels(device.logicalDpiX()).size().toSizeF() / perUnit;
    const double footHeight = block ? titleGeom::height : 0;
    const QSizeF room(page.width(), page.height() - footHeight);
    QPainter painter(&device);
    painter.scale(perUnit, perUnit);
    const auto foot = [&](int number, int pages) {
        if (!block) return;
        TitleBlock numbered = *block;
        if (pages > 1) numbered.facts << pageNumber(number, pages);
        paintTitleBlock(painter, QRectF(0, room.height(), page.width(), footHeight), numbered, in.tokens);
    };
    // The page in the chart's colour, also where the chart leaves it.
    const auto ground = [&] { painter.fillRect(QRectF(QPointF(0, 0), room), color(in.tokens.canvasBg)); };

    if (in.project.viewState.mode == ViewMode::circular) {
        const PdfFrame frame = pdfFrame(in.project);
        const double s = std::min(room.width() / frame.page.width(), room.height() / frame.page.height());
        ground();
        painter.save();
        painter.translate((room.width() - frame.page.width() * s) / 2, (room.height() - frame.page.height() * s) / 2);
        painter.scale(s, s);
        painter.translate(-frame.page.topLeft());
        painter.setClipRect(frame.page);
        paintCanvas(painter, frame.canvas, in);
        painter.restore();
        foot(1, 1);
        return;
    }

    // Rows at their largest pitch: the page has the room a window lacks.
    const int lanes = int(BarLayout(in.project, kArea).lanes().size());
    const auto canvasFor = [&](double width) {
        return QSizeF(width, barGeom::rowTop + lanes * barGeom::maxPitch + barGeom::reservedBelow);
    };
    const double pitch = BarLayout(in.project, canvasFor(room.width())).pitch();
    const PagePlan plan = planPages(lanes, pitch, kHeadHeight + kRowsBottomRoom, room.height(), kMinPrintedRow);
    // Shrunk onto one page, the chart is laid out wider, so that it still spans the page.
    const QSizeF canvas = canvasFor(room.width() / plan.scale);
    const BarLayout layout(in.project, canvas);
    // The part of the chart from top, height high, placed at y on the page.
    const auto band = [&](double top, double height, double y) {
        painter.save();
        painter.scale(plan.scale, plan.scale);
        painter.translate(0, y - top);
        painter.setClipRect(QRectF(0, top, canvas.width(), height));
        paintCanvas(painter, canvas, in);
        painter.restore();
    };
    for (qsizetype i = 0; i < plan.pages.size(); ++i) {
        if (i > 0) device.newPage();
        ground();
        const LaneSpan &span = plan.pages[i];
        band(kHeadTop, kHeadHeight, 0);
        const bool last = span.first + span.count == lanes;
        band(layout.yFor(span.first) - barGeom::stripeAbove, span.count * pitch + (last ? kRowsBottomRoom : 0),
             kHeadHeight);
        foot(int(i) + 1, int(plan.pages.size()));
    }
}

QByteArray chartPdf(const PaintInput &input, const std::optional<TitleBlock> &block, Paper paper) {
    const PaintInput in = unzoomed(input);
    QByteArray pdf;
    QBuffer buffer(&pdf);
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        writer.setTitle(in.project.name);
        writer.setCreator(QStringLiteral("Tamsel"));
        writer.setResolution(kDpi);
        if (paper == Paper::fit) {
            const PdfFrame frame = pdfFrame(in.project);
            const double footHeight = block ? titleGeom::height : 0;
            const QSizeF size(frame.page.width(), frame.page.height() + footHeight);
            writer.setPageSize(QPageSize(size * 72.0 / kDpi, QPageSize::Point, {}, QPageSize::ExactMatch));
            writer.setPageMargins({}, QPageLayout::Point);
            QPainter painter(&writer);
            painter.save();
            painter.translate(-frame.page.topLeft());
            paintCanvas(painter, frame.canvas, in);
            painter.restore();
            if (block) paintTitleBlock(painter, QRectF(0, frame.page.height(), size.width(), footHeight), *block, in.tokens);
        } else {
            writer.setPageLayout(QPageLayout(QPageSize(paper == Paper::a3 ? QPageSize::A3 : QPageSize::A4),
                                             QPageLayout::Landscape, kPaperMargins, QPageLayout::Millimeter));
            paintPages(writer, in, block);
        }
    }
    return withTextsOwnCodePoints(pdf, lookAlikes(chartCharacters(in.project, block)));
}

} // namespace tamsel
