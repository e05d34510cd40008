#include "render/band_fill.h"

#include "layout/layout.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>

using namespace tamsel;

namespace {

// White drawn on black at the given zoom; the red channel is the coverage.
QImage draw(QSize size, double zoom, const std::function<void(QPainter &)> &paint) {
    QImage img(size, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::black);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(zoom, zoom);
    paint(p);
    return img;
}

int worstDifference(const QImage &a, const QImage &b) {
    int worst = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            worst = std::max(worst, std::abs(qRed(a.pixel(x, y)) - qRed(b.pixel(x, y))));
    return worst;
}

// Pixels solid in one image and blank in the other: shapes more than a pixel apart.
int pixelsApart(const QImage &a, const QImage &b) {
    int apart = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const int u = qRed(a.pixel(x, y)), v = qRed(b.pixel(x, y));
            apart += (u >= 250 && v <= 5) || (v >= 250 && u <= 5);
        }
    return apart;
}

double ink(const QImage &img) {
    double sum = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) sum += qRed(img.pixel(x, y));
    return sum;
}

} // namespace

TEST(BandFill, PiecesMatchOneFill) {
    // Translucent shapes go in bands of rows and busy rows in columns, tall
    // opaque ones in bands too; the pieces meet on pixel boundaries, so the
    // result is that of a single fill.
    struct Case {
        const char *name;
        QPolygonF shape;
        int alpha;
    };
    // Drawn at zoom 1.5 on 400 x 300 pixels: 267 x 200 units.
    const QPointF c(133.3, 230.2);
    const Case cases[] = {
        {"outline", shapes::roundedOutline(QRectF(40.3, 10.6, 200, 150), 8, 1.4, 1.5), 150},
        // The top of a wide circle: its first rows hold a hundred spans each.
        {"busy rows", shapes::arcBand(c + QPointF(0, 820), 1000, 350, 370, 5, true, 1.5), 150},
        {"past the device", shapes::arcBand(c + QPointF(-60, 40), 150, 200, 520, 16, false, 1.5), 150},
        {"opaque", shapes::arcBand(c, 150, 200, 520, 16, false, 1.5), 255},
    };
    for (const Case &k : cases) {
        const QColor color(255, 255, 255, k.alpha);
        const QImage banded = draw({400, 300}, 1.5, [&](QPainter &p) { BandFill(p).fill(k.shape, color); });
        const QImage whole = draw({400, 300}, 1.5, [&](QPainter &p) {
            p.setPen(Qt::NoPen);
            p.setBrush(color);
            p.drawPolygon(k.shape, Qt::WindingFill);
        });
        EXPECT_LE(worstDifference(banded, whole), 3) << k.name;
        EXPECT_GT(ink(whole), 0) << k.name;
    }
}

TEST(BandFill, ArcBandsFollowQtsStroke) {
    struct Case {
        double r, a0, a1, width;
        bool round;
        double zoom;
    };
    const Case cases[] = {
        {120, 20, 170, 14.4, true, 1},   // round caps
        {120, 170, 20, 14.4, false, 1},  // the other way round, flat caps
        {120, 0, 360, 16, false, 1},     // a whole turn
        {150, 300, 410, 2, false, 1},    // through 0°
        {45, 100, 130, 1.2, true, 3.5},  // thin, zoomed in
    };
    for (const Case &k : cases) {
        const QPointF c = QPointF(140, 140) / k.zoom;
        const QImage band = draw({300, 300}, k.zoom, [&](QPainter &p) {
            p.setPen(Qt::NoPen);
            p.setBrush(Qt::white);
            p.drawPolygon(shapes::arcBand(c, k.r, k.a0, k.a1, k.width, k.round, k.zoom), Qt::WindingFill);
        });
        const QImage stroke = draw({300, 300}, k.zoom, [&](QPainter &p) {
            QPainterPath path = arcPath(c, k.r, k.a0, k.a1);
            if (std::abs(k.a1 - k.a0) >= 360) {
                path = QPainterPath();
                path.addEllipse(c, k.r, k.r);
            }
            p.strokePath(path, QPen(Qt::white, k.width, Qt::SolidLine, k.round ? Qt::RoundCap : Qt::FlatCap,
                                    k.round ? Qt::RoundJoin : Qt::BevelJoin));
        });
        EXPECT_EQ(pixelsApart(band, stroke), 0) << k.r << ' ' << k.a0 << ' ' << k.a1;
        EXPECT_NEAR(ink(band) / ink(stroke), 1, 0.03) << k.r << ' ' << k.a0 << ' ' << k.a1;
    }
}

TEST(BandFill, JoinedShapesOverlapOnce) {
    // Two translucent pieces crossing each other, filled as one: the crossing
    // is no darker than the rest.
    const QPolygonF joined = shapes::joined({shapes::polylineStroke({{20, 50}, {180, 50}}, 10, 1),
                                             shapes::polylineStroke({{100, 10}, {100, 90}}, 10, 1)});
    const QImage img = draw({200, 100}, 1, [&](QPainter &p) { BandFill(p).fill(joined, QColor(255, 255, 255, 128)); });
    EXPECT_NEAR(qRed(img.pixel(100, 50)), qRed(img.pixel(50, 50)), 1);
    EXPECT_NEAR(qRed(img.pixel(100, 50)), 128, 2);
    for (const QPoint outside : {QPoint(60, 20), QPoint(140, 80), QPoint(190, 50)}) EXPECT_EQ(qRed(img.pixel(outside)), 0);
}
