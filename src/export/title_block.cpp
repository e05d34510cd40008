/*
 * Gathers the title block's content from a project and paints it with QPainter for raster
 * documents, at the same titleGeom places the SVG writer uses. titleBlock collects the name, the
 * facts and the conflict count; legend turns a block into its five items; paintTitleBlock draws
 * them. documentImage composes a whole picture, painting the chart into the room above the block
 * and then the block across the bottom.
 */
#include "export/title_block.h"

#include "model/units.h"
#include "render/canvas_paint.h"
#include "render/paint_text.h"
#include "state/checks.h"

#include <QFileInfo>
#include <QPainter>
#include <QPainterPath>
#include <QTimeZone>

#include <cmath>

namespace tamsel {

TitleBlock titleBlock(const Project &p, const QString &filePath, QDate date) {
    const double ms = p.cycle.durationMs;
    // The cycle with its rate per minute, the action and station counts, and the export date in
    // ISO form.
    QStringList facts{QStringLiteral("循环 ") + tfmt(p.units, ms) + QStringLiteral(" · ") + rateText(ms) +
                          QStringLiteral(" 次/分"),
                      QString::number(p.actions.size()) + QStringLiteral(" 个动作 · ") +
                          QString::number(p.stations.size()) + QStringLiteral(" 个工位"),
                      QStringLiteral("导出 ") + date.toString(Qt::ISODate)};
    // Only the last path component is kept, and only when a path is given.
    if (!filePath.isEmpty()) facts << QFileInfo(filePath).fileName();
    // The conflict count is the number of findings from checkProject.
    return {.name = p.name, .facts = facts, .conflicts = int(checkProject(p).count())};
}

QDate exportDate() {
    bool ok = false;
    // ok stays false when the variable is unset or is not an integer, and the function falls back
    // to today.
    const qint64 epoch = qEnvironmentVariable("SOURCE_DATE_EPOCH").toLongLong(&ok);
    // Read in UTC, so the date does not depend on the local time zone.
    if (ok) return QDateTime::fromSecsSinceEpoch(epoch, QTimeZone::utc()).date();
    return QDate::currentDate();
}

QList<LegendItem> legend(const TitleBlock &block) {
    return {{LegendMark::fsLink, QStringLiteral("FS 完成→开始")},
            {LegendMark::otherLink, QStringLiteral("SS / FF / SF")},
            {LegendMark::critical, QStringLiteral("关键链")},
            {LegendMark::continuation, QStringLiteral("跨循环延续")},
            {LegendMark::conflict, block.conflicts ? QStringLiteral("冲突 %1 处").arg(block.conflicts)
                                                   : QStringLiteral("无冲突")}};
}

namespace {

// A legend item's mark, centred vertically on y from x on.
void paintMark(QPainter &painter, LegendMark mark, double x, double y, const Tokens &t) {
    using namespace titleGeom;
    // Saved and restored, so the pen and brush set for a mark do not reach the caller's text.
    painter.save();
    painter.setPen(Qt::NoPen);
    switch (mark) {
    case LegendMark::fsLink:
    case LegendMark::otherLink: {
        const bool fs = mark == LegendMark::fsLink;
        QPen pen(color(fs ? t.depFs : t.depSs), 2);
        if (!fs) pen.setDashPattern({3, 2}); // 6 and 4 at the pen's width
        // A flat cap ends the line where it is drawn, as SVG's default cap does.
        pen.setCapStyle(Qt::FlatCap);
        painter.setPen(pen);
        painter.drawLine(QPointF(x, y), QPointF(x + markWidth - 7, y));
        painter.setPen(Qt::NoPen);
        painter.setBrush(color(fs ? t.depFs : t.depSs));
        painter.drawPolygon(QPolygonF{QPointF(x + markWidth - 8, y - 3), QPointF(x + markWidth, y),
                                      QPointF(x + markWidth - 8, y + 3)});
        break;
    }
    case LegendMark::critical:
        painter.setBrush(color(t.critical));
        painter.drawEllipse(QPointF(x + 8, y), 8, 8);
        drawText(painter, QStringLiteral("★"), QPointF(x + 8, y), color(t.onCritical), 10, 400, TextAlign::center);
        break;
    case LegendMark::continuation:
        painter.setBrush(color(t.accent, t.wrapOpacity));
        painter.drawRoundedRect(QRectF(x, y - 7, markWidth, 14), 5, 5);
        break;
    case LegendMark::conflict:
        painter.setBrush(color(t.danger));
        painter.drawEllipse(QPointF(x + 8, y), 5, 5);
        break;
    }
    painter.restore();
}

} // namespace

void paintTitleBlock(QPainter &painter, const QRectF &area, const TitleBlock &block, const Tokens &t) {
    using namespace titleGeom;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // The block's clip intersects any clip the caller has set, so drawing stays within both.
    painter.setClipRect(area, Qt::IntersectClip);
    painter.fillRect(area, color(t.canvasBg));
    painter.fillRect(QRectF(area.left(), area.top(), area.width(), 1), color(t.lineStrong));
    // Inset by 24 on both sides: a 2560-wide area leaves 24 to 2536, or 2512 for text.
    const double x = area.left() + left, right = area.right() - left;
    drawText(painter, elided(painter, block.name, 18, 700, right - x), QPointF(x, area.top() + nameY), color(t.text),
             18, 700);
    drawText(painter, elided(painter, block.facts.join(QStringLiteral(" · ")), 12, 400, right - x),
             QPointF(x, area.top() + factsY), color(t.muted), 12);
    const QList<LegendItem> items = legend(block);
    for (qsizetype i = 0; i < items.size(); ++i) {
        const double ix = x + double(i) * legendStep, y = area.top() + legendY;
        // Items stop once one's text would start at the right inset, so a narrow area shows fewer
        // items.
        if (ix + legendTextX >= right) break;
        paintMark(painter, items[i].mark, ix, y, t);
        // The lesser of the room before the next item, 176 − 34 − 8 = 134, and the room left
        // before the right inset.
        const double room = std::min(legendStep - legendTextX - 8, right - ix - legendTextX);
        drawText(painter, elided(painter, items[i].text, 11, 400, room), QPointF(ix + legendTextX, y), color(t.muted),
                 11);
    }
    painter.restore();
}

// A 1536-high document leaves 1440 for the chart; one shorter than the block still leaves 1.
QSizeF chartSizeAbove(QSizeF size) { return {size.width(), std::max(size.height() - titleGeom::height, 1.0)}; }

QImage documentImage(QSizeF size, const PaintInput &input, const std::optional<TitleBlock> &block, double pixelRatio) {
    if (!block) return renderCanvas(size, input, pixelRatio);
    // The block takes its height from the bottom; what is left is the canvas the chart is laid out on.
    const QSizeF chart = chartSizeAbove(size);
    // The pixel size is rounded up: 2560 × 1536 at ratio 1.5 gives 3840 × 2304, and the device
    // pixel ratio lets painting use logical units.
    QImage image(int(std::ceil(size.width() * pixelRatio)), int(std::ceil(size.height() * pixelRatio)),
                 QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(pixelRatio);
    paintCanvas(image, chart, input);
    QPainter painter(&image);
    paintTitleBlock(painter, QRectF(0, chart.height(), size.width(), size.height() - chart.height()), *block,
                    input.tokens);
    return image;
}

} // namespace tamsel
