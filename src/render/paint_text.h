#pragma once

#include <QColor>
#include <QFont>
#include <QPointF>
#include <QSizeF>
#include <QString>

class QPainter;

namespace tamsel {

class ShapeFill;

// Text as the painters draw it: one line in the program's font, sized in
// logical pixels whatever the device's resolution. Where ShapeFill goes
// straight into the pixels (the canvas, the PNG export) text is filled as
// fillText fills it; on other devices it is Qt's own glyphs.

enum class TextAlign { left, center, right };

QFont paintFont(const QPainter &painter, double pixelSize, int weight = 400);
QSizeF textSize(const QPainter &painter, const QString &text, double pixelSize, int weight = 400);
QSizeF textSize(const ShapeFill &fill, const QString &text, double pixelSize, int weight = 400);
// The text cut with "…" so that it fits maxWidth.
QString elided(const QPainter &painter, const QString &text, double pixelSize, int weight, double maxWidth);
QString elided(const ShapeFill &fill, const QString &text, double pixelSize, int weight, double maxWidth);
// The contrast ratio of two opaque colours by their relative luminance, 1 to 21.
double contrastRatio(QColor a, QColor b);
// The ink for text on background: preferred when it reads (4.5:1), else
// black or white, whichever stands out more.
QColor readableInk(QColor background, QColor preferred);
// Draws one line whose vertical centre is point.y; point.x is its left edge,
// centre or right edge by align.
void drawText(QPainter &painter, const QString &text, QPointF point, const QColor &color, double pixelSize,
              int weight = 400, TextAlign align = TextAlign::left);
// The same through a fill the painter already has: straight into the pixels
// where it can, else as Qt's glyphs.
void drawText(const ShapeFill &fill, const QString &text, QPointF point, const QColor &color, double pixelSize,
              int weight = 400, TextAlign align = TextAlign::left);
// Draws the line as filled glyph outlines. Straight into an image each line
// is rasterised once, for the way it is turned and scaled and the eighth of a
// pixel it starts at, and blended from then on: several times faster than
// Qt's glyph blits, which also render every glyph anew for each angle they
// meet, while outlines stay exact at any angle.
void fillText(const ShapeFill &fill, const QString &text, QPointF point, const QColor &color, double pixelSize,
              int weight = 400, TextAlign align = TextAlign::left);
// Draws text wrapped at width into at most maxLines lines, the first line's top
// at topLeft.y; when more text would follow, the last line is cut with "…".
void drawWrappedText(QPainter &painter, const QString &text, QPointF topLeft, const QColor &color,
                     double pixelSize, int weight, double width, int maxLines);
// The same through a fill the painter already has.
void drawWrappedText(const ShapeFill &fill, const QString &text, QPointF topLeft, const QColor &color,
                     double pixelSize, int weight, double width, int maxLines);

} // namespace tamsel
