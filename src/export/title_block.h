#pragma once

#include "render/paint_input.h"

#include <QDate>
#include <QImage>
#include <QList>
#include <QRectF>
#include <QString>
#include <QStringList>

#include <optional>

class QPainter;

namespace tamsel {

// The block a document carries below its chart: what the chart is and what
// its marks mean, so that a printed page explains itself.
struct TitleBlock {
    QString name;
    QStringList facts; // the cycle and rate, the counts, the export date, the file's name when it has one
    int conflicts = 0;
};

// filePath may be empty: a project never saved has no file to name.
TitleBlock titleBlock(const Project &project, const QString &filePath, QDate date);

// The day a document says it was made: the day of SOURCE_DATE_EPOCH when that
// is set, so that a build that makes documents makes the same ones each time;
// else today.
QDate exportDate();

// The marks the legend explains, in its order.
enum class LegendMark { fsLink, otherLink, critical, continuation, conflict };
struct LegendItem {
    LegendMark mark;
    QString text;
};
QList<LegendItem> legend(const TitleBlock &block);

// Geometry of the block in logical units, from its top left; documents that
// cannot measure text (SVG) place everything at these fixed places.
namespace titleGeom {
constexpr double height = 96;
constexpr double left = 24;
constexpr double nameY = 26;
constexpr double factsY = 52;
constexpr double legendY = 78;
constexpr double legendStep = 176;  // one legend item: its mark, then its text
constexpr double markWidth = 26;
constexpr double legendTextX = 34;  // from the item's left
} // namespace titleGeom

// The block across area (titleGeom::height high), on the palette's canvas colour.
void paintTitleBlock(QPainter &painter, const QRectF &area, const TitleBlock &block, const Tokens &tokens);

// The room a document of size leaves its chart above the block.
QSizeF chartSizeAbove(QSizeF size);

// A picture of size logical units at the pixel ratio: the chart as the canvas
// paints it, and with a block the block across the bottom, the chart in the
// room above it.
QImage documentImage(QSizeF size, const PaintInput &input, const std::optional<TitleBlock> &block, double pixelRatio);

} // namespace tamsel
