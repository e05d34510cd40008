#include "render/paint_text.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

using namespace tamsel;

namespace {

// Black text on white, turned about its centre; the red channel is the paper
// left. In an image of premultiplied pixels, as the canvas paints, text goes
// as outlines; in one of plain ARGB pixels as Qt's own glyphs.
QImage text(double angle, double zoom, bool outlines) {
    QImage img(240, 240, outlines ? QImage::Format_ARGB32_Premultiplied : QImage::Format_ARGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(zoom, zoom);
    p.translate(QPointF(120.3, 120.6) / zoom);
    p.rotate(angle);
    const QString s = QStringLiteral("A08 动作 B");
    drawText(p, s, {0, 0}, Qt::black, 11, 700, TextAlign::center);
    return img;
}

} // namespace

TEST(PaintText, OutlinesCoverWhatGlyphsCover) {
    // Filled outlines stand where Qt's own glyphs stand, counters left open.
    for (const auto &[angle, zoom] : {std::pair(0.0, 1.0), {37.0, 1.0}, {200.0, 2.0}}) {
        const QImage glyphs = text(angle, zoom, false), outlines = text(angle, zoom, true);
        int ink = 0, inkOnPaper = 0, paperOnInk = 0, differ = 0;
        for (int y = 0; y < glyphs.height(); ++y)
            for (int x = 0; x < glyphs.width(); ++x) {
                const int g = qRed(glyphs.pixel(x, y)), o = qRed(outlines.pixel(x, y));
                ink += g < 128;
                inkOnPaper += o < 60 && g > 230;
                paperOnInk += o > 230 && g < 60;
                differ += o != g;
            }
        EXPECT_GT(differ, 0) << "both images hold Qt's glyphs";
        EXPECT_GT(ink, 80 * zoom * zoom) << angle;
        EXPECT_LE(inkOnPaper, 3) << angle;
        EXPECT_LE(paperOnInk, 3) << angle;
    }
}

