#include "render/shape_fill.h"

#include "layout/layout.h"
#include "render/raster/blend.h"
#include "render/raster/f4.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPicture>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <vector>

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

int pixelsDiffering(const QImage &a, const QImage &b, int by) {
    int n = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) n += std::abs(qRed(a.pixel(x, y)) - qRed(b.pixel(x, y))) > by;
    return n;
}

double ink(const QImage &img) {
    double sum = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) sum += qRed(img.pixel(x, y));
    return sum;
}

// Arcs of radius r from a0 to a1 about (140, 140) on 300 x 300 pixels, at a zoom.
struct ArcCase {
    double r, a0, a1, width;
    bool round;
    double zoom;
};

const ArcCase arcCases[] = {
    {120, 20, 170, 14.4, true, 1},   // round caps, under half a turn
    {120, 170, 20, 14.4, false, 1},  // the other way round, flat caps
    {100, 30, 300, 16, true, 1},     // more than half a turn
    {130, 0, 360, 16, false, 1},     // a whole turn
    {150, 300, 410, 2, false, 1},    // through 0°
    {45, 100, 130, 1.2, true, 3.5},  // thin, zoomed in
    {150, 10, 80, 1.6, true, 1},     // under two pixels
    {140, 200, 330, 1, false, 1},    // one pixel
    {120, 40, 200, 1, true, 0.4},    // a fraction of a pixel, zoomed out
    {200, 200, 260, 18, true, 1},    // mostly past the image's edge
};

} // namespace

TEST(ShapeFill, MatchesQtsOwnFill) {
    // On an image the shapes are rasterised directly; the coverage is Qt's,
    // whatever the colour, rule, transform or clip.
    struct Case {
        const char *name;
        QList<QPolygonF> contours;
        int alpha;
        Qt::FillRule rule = Qt::WindingFill;
        double angle = 0;   // the painter turned about the image centre
        QRectF clip = {};   // in the painter's coordinates; none when empty
        double opacity = 1;
    };
    // Drawn at zoom 1.5 on 400 x 300 pixels: 267 x 200 units.
    const QPointF c(133.3, 230.2);
    const QPolygonF star{{60, 10}, {90, 110}, {10, 45}, {110, 45}, {30, 110}};
    const QPolygonF ring = shapes::roundedOutline(QRectF(40.3, 10.6, 200, 150), 8, 1.4, 1.5);
    const Case cases[] = {
        {"outline", {ring}, 150},
        {"wide circle, mostly off the image", {shapes::arcBand(c + QPointF(0, 820), 1000, 350, 370, 5, true, 1.5)}, 150},
        {"past every edge", {shapes::arcBand(c + QPointF(-60, 40), 150, 200, 520, 16, false, 1.5)}, 255},
        {"self-crossing, winding", {star}, 200},
        {"self-crossing, odd-even", {star}, 200, Qt::OddEvenFill},
        {"contours filled together", {star, star.translated(25, 10), ring}, 120},
        {"turned", {shapes::roundedRect(QRectF(60, 60, 140, 30), 6, 1.5)}, 255, Qt::WindingFill, 33},
        {"clipped", {shapes::disc({130, 100}, 80, 1.5)}, 255, Qt::WindingFill, 0, QRectF(70, 40, 100, 90)},
        {"painter opacity", {shapes::disc({130, 100}, 60, 1.5)}, 255, Qt::WindingFill, 0, {}, 0.4},
    };
    for (const QImage::Format format : {QImage::Format_ARGB32_Premultiplied, QImage::Format_RGB32})
        for (const Case &k : cases) {
            const auto paint = [&](bool direct) {
                QImage img(400, 300, format);
                img.fill(QColor(20, 40, 60));
                QPainter p(&img);
                p.setRenderHint(QPainter::Antialiasing);
                p.translate(200, 150);
                p.rotate(k.angle);
                p.translate(-200, -150);
                p.scale(1.5, 1.5);
                if (!k.clip.isEmpty()) p.setClipRect(k.clip);
                p.setOpacity(k.opacity);
                const QColor color(250, 200, 100, k.alpha);
                if (direct) {
                    ShapeFill(p).fill(k.contours, color, k.rule);
                } else {
                    QPainterPath path;
                    path.setFillRule(k.rule);
                    for (const QPolygonF &contour : k.contours) path.addPolygon(contour);
                    p.fillPath(path, color);
                }
                return img;
            };
            const QImage ours = paint(true), qts = paint(false);
            int worst = 0, painted = 0;
            for (int y = 0; y < ours.height(); ++y)
                for (int x = 0; x < ours.width(); ++x) {
                    const QRgb u = ours.pixel(x, y), v = qts.pixel(x, y);
                    for (int shift : {0, 8, 16, 24})
                        worst = std::max(worst, std::abs(int((u >> shift) & 0xff) - int((v >> shift) & 0xff)));
                    painted += v != qRgb(20, 40, 60);
                }
            EXPECT_LE(worst, 8) << k.name << ' ' << format;
            EXPECT_GT(painted, 100) << k.name;
        }
}

TEST(ShapeFill, RoundedRectsFromTheDistanceMatchTheirPolygons) {
    // Straight into the image, a rounded rectangle and its pen band are
    // computed from each pixel's distance to the edge; they cover what the
    // polygons cover, and a turned painter gets the polygons themselves.
    struct Case {
        QRectF rect;
        double radius, width; // width 0 fills
        double zoom, angle;
        int within = 20; // levels apart on the worst edge pixel
    };
    const Case cases[] = {
        {{40.3, 20.6, 150.2, 26.4}, 6, 0, 1, 0},       // a bar
        {{40.3, 20.6, 150.2, 26.4}, 6, 1, 1, 0},       // its outline
        {{40.3, 20.6, 150.2, 26.4}, 6, 2, 1.5, 0},     // the critical outline, zoomed
        {{40.3, 20.6, 150.2, 26.4}, 6, 1, 0.4, 0, 24}, // the outline zoomed out: a fraction of a pixel
        {{30, 30, 12, 12}, 40, 0, 2, 0},               // radius beyond half a side: a disc
        {{30.5, 40.25, 100, 50}, 0, 3, 1, 0},          // square corners
        {{-30, -20, 150, 80}, 8, 1.4, 1, 0},           // past the image's corner
        {{60, 40, 120, 40}, 10, 0, 1, 20},             // turned
    };
    for (const Case &k : cases) {
        const QColor color(255, 255, 255, 200);
        const auto paint = [&](bool fast) {
            return draw({300, 200}, k.zoom, [&](QPainter &p) {
                p.rotate(k.angle);
                const ShapeFill f(p);
                if (fast && k.width > 0) f.strokeRoundedRect(k.rect, k.radius, k.width, color);
                else if (fast) f.fillRoundedRect(k.rect, k.radius, color);
                else if (k.width > 0) f.fill(shapes::roundedOutline(k.rect, k.radius, k.width, f.scale()), color);
                else f.fill(shapes::roundedRect(k.rect, k.radius, f.scale()), color);
            });
        };
        const QImage fast = paint(true), polygons = paint(false);
        EXPECT_LE(worstDifference(fast, polygons), k.within) << k.rect.x() << ' ' << k.width;
        EXPECT_NEAR(ink(fast) / ink(polygons), 1, 0.01) << k.rect.x() << ' ' << k.width;
    }
}

TEST(ShapeFill, ArcsFromTheDistanceMatchTheirBands) {
    // Straight into the image, an arc is computed from each pixel's distance
    // to its circle and ends; it covers what its band's polygon covers, to
    // the tenth of a pixel the polygon's chords leave the circle by.
    for (const ArcCase &k : arcCases) {
        const QPointF c = QPointF(140, 140) / k.zoom;
        const QColor color(255, 255, 255, 210);
        const auto paint = [&](bool fast) {
            return draw({300, 300}, k.zoom, [&](QPainter &p) {
                const ShapeFill f(p);
                if (fast) f.fillArc(c, k.r, k.a0, k.a1, k.width, k.round, color);
                else f.fill(shapes::arcBand(c, k.r, k.a0, k.a1, k.width, k.round, f.scale()), color);
            });
        };
        const QImage fast = paint(true), band = paint(false);
        EXPECT_LE(worstDifference(fast, band), 32) << k.r << ' ' << k.a0 << ' ' << k.a1;
        EXPECT_NEAR(ink(fast) / ink(band), 1, 0.01) << k.r << ' ' << k.a0 << ' ' << k.a1;
    }
}

TEST(ShapeFill, RoutesFromTheDistanceMatchTheirPolygons) {
    // A route stroked straight into the image, each pen from the pixels'
    // distance to the nearest piece, covers what its pieces' polygons cover
    // filled as one shape per pen: where the pieces meet or cross, the faint
    // glow is blended once.
    const QPointF c(150, 150);
    struct RouteCase {
        Route route;
        double zoom;
    };
    const RouteCase cases[] = {
        // Out from one ring, along the circle between, in to the next.
        {{{{polar(c, 60, 40), polar(c, 90, 40)}, {polar(c, 90, 130), polar(c, 112, 130)}}, {{c, 90, 40, 130}}}, 1},
        // The same the other way round, and zoomed out to thin lines.
        {{{{polar(c, 60, 130), polar(c, 90, 130)}, {polar(c, 90, 40), polar(c, 112, 40)}}, {{c, 90, 130, 40}}}, 0.4},
        // Runs crossing each other, and a stub of no length.
        {{{{{20, 150}, {280, 150}}, {{150, 20}, {150, 280}}, {{60, 60}, {60, 60}}}, {}}, 1},
        // More than half a turn.
        {{{}, {{c, 100, 30, 300}}}, 1},
    };
    const QList<RoutePen> pens{{5, QColor(255, 255, 255, 60)}, {1.2, Qt::white}};
    for (const RouteCase &k : cases) {
        const auto paint = [&](bool fast) {
            return draw({300, 300}, k.zoom, [&](QPainter &p) {
                p.translate(QPointF(150, 150) / k.zoom - c);
                const ShapeFill f(p);
                if (fast) {
                    f.strokeRoute(k.route, pens);
                    return;
                }
                for (const RoutePen &pen : pens) {
                    QList<QPolygonF> parts;
                    for (const QLineF &run : k.route.runs)
                        parts.append(shapes::polylineStroke({run.p1(), run.p2()}, pen.width, f.scale()));
                    for (const Route::Arc &a : k.route.arcs)
                        parts.append(shapes::arcBand(a.center, a.radius, a.a0, a.a1, pen.width, true, f.scale()));
                    f.fill(parts, pen.color);
                }
            });
        };
        const QImage fast = paint(true), polygons = paint(false);
        // Inside a corner, or where runs cross, a pixel near two pieces
        // takes the coverage of the nearer one only: a shade light there.
        EXPECT_LE(pixelsDiffering(fast, polygons, 32), 4) << k.zoom;
        EXPECT_LE(worstDifference(fast, polygons), 80) << k.zoom;
        EXPECT_NEAR(ink(fast) / ink(polygons), 1, 0.02) << k.zoom;
    }
}

TEST(ShapeFill, RingsMatchTheirBands) {
    // Rings and discs filled in one pass over the rows match the same drawn
    // one after another as polygons: a grey disc, a translucent ring on it
    // with an edge of a pixel, and a small disc over the middle.
    const QColor grey(150, 150, 150), veil(255, 255, 255, 100);
    const QList<Ring> rings{{0, 130, grey}, {60, 80, veil}, {79.5, 80.5, Qt::white}, {0, 20, Qt::black}};
    for (const double zoom : {1.0, 0.4, 2.5}) {
        const QPointF c = QPointF(150, 150) / zoom;
        const auto paint = [&](bool fast) {
            return draw({300, 300}, zoom, [&](QPainter &p) {
                const ShapeFill f(p);
                if (fast) {
                    f.fillRings(c, rings);
                    return;
                }
                for (const Ring &r : rings)
                    f.fill(r.inner > 0 ? shapes::arcBand(c, (r.inner + r.outer) / 2, 0, 360, r.outer - r.inner, false, f.scale())
                                       : shapes::disc(c, r.outer, f.scale()),
                           r.color);
            });
        };
        const QImage fast = paint(true), polygons = paint(false);
        EXPECT_LE(worstDifference(fast, polygons), 32) << zoom;
        EXPECT_NEAR(ink(fast) / ink(polygons), 1, 0.01) << zoom;
    }
}

TEST(ShapeFill, OtherDevicesGetQtsFill) {
    // A picture records the fill: what it plays back matches the direct fill.
    const QPolygonF shape = shapes::arcBand({100, 100}, 60, 20, 250, 12, true, 1);
    QPicture picture;
    {
        QPainter p(&picture);
        p.setRenderHint(QPainter::Antialiasing);
        ShapeFill(p).fill(shape, Qt::white);
    }
    const QImage played = draw({200, 200}, 1, [&](QPainter &p) { p.drawPicture(0, 0, picture); });
    const QImage direct = draw({200, 200}, 1, [&](QPainter &p) { ShapeFill(p).fill(shape, Qt::white); });
    EXPECT_LE(worstDifference(played, direct), 8);
    EXPECT_GT(ink(direct), 0);
}

TEST(ShapeFill, ArcBandsFollowQtsStroke) {
    for (const ArcCase &k : arcCases) {
        if (k.width * k.zoom <= 1) continue; // Qt draws lines of a pixel and less its own way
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

TEST(ShapeFill, ContoursOverlapOnce) {
    // Two translucent pieces crossing each other, filled as one: the crossing
    // is no darker than the rest.
    const QList<QPolygonF> pieces{shapes::polylineStroke({{20, 50}, {180, 50}}, 10, 1),
                                  shapes::polylineStroke({{100, 10}, {100, 90}}, 10, 1)};
    const QImage img = draw({200, 100}, 1, [&](QPainter &p) { ShapeFill(p).fill(pieces, QColor(255, 255, 255, 128)); });
    EXPECT_NEAR(qRed(img.pixel(100, 50)), qRed(img.pixel(50, 50)), 1);
    EXPECT_NEAR(qRed(img.pixel(100, 50)), 128, 2);
    for (const QPoint outside : {QPoint(60, 20), QPoint(140, 80), QPoint(190, 50)}) EXPECT_EQ(qRed(img.pixel(outside)), 0);
}

TEST(ShapeFill, MasksFillWhatTheShapeFills) {
    // A text mask, kept or blended once, covers each pixel as filling the
    // contours does: holes stay open, pieces of one winding count once, and
    // edges on a pixel's border, at the mask's edges too, lose nothing.
    QPolygonF ring = shapes::disc({40.3, 30.6}, 18, 1), hole = shapes::disc({40.3, 30.6}, 8, 1);
    std::reverse(hole.begin(), hole.end());
    const QList<QList<QPolygonF>> cases{
        {ring, hole},
        {shapes::polylineStroke({{10, 50}, {70, 12}}, 5, 1), shapes::polylineStroke({{12, 14}, {68, 52}}, 5, 1)},
        {QPolygonF{QPointF(20, 10), QPointF(60, 10), QPointF(60, 50), QPointF(20, 50)}}, // whole pixels
        {QPolygonF{QPointF(15.5, 8.25), QPointF(62.75, 20), QPointF(30, 55.5)}},
    };
    for (qsizetype i = 0; i < cases.size(); ++i) {
        const QList<QPolygonF> &contours = cases[i];
        const QColor color(255, 255, 255, 200);
        const QImage filled = draw({80, 64}, 1, [&](QPainter &p) { ShapeFill(p).fill(contours, color); });
        const QImage kept = draw({80, 64}, 1, [&](QPainter &p) {
            const ShapeFill fill(p);
            fill.fill(fill.mask(contours), {}, color);
        });
        const QImage once = draw({80, 64}, 1, [&](QPainter &p) { EXPECT_TRUE(ShapeFill(p).fillAsMask(contours, {}, color)); });
        EXPECT_LE(worstDifference(kept, filled), 1) << i;
        EXPECT_EQ(worstDifference(once, kept), 0) << i;
        EXPECT_GT(ink(kept), 0) << i;
    }
}

TEST(ShapeFill, PortableBlendingMatchesTheProcessors) {
    // Builds without SIMD (other processors, other compilers) blend with the
    // portable forms; they must write the same pixels as the SIMD ones.
    using raster::Blender;
    const quint32 under[] = {0xff000000, 0xffffffff, 0x80402010, 0x00000000, 0xff7f3f1f, 0xc0c0c0c0, 0x01010101};
    const quint32 colors[] = {0xffffffff, 0x80808080, 0x40102030, 0x01010101, 0xfe7e3e1e, 0x00000000};
    for (const quint32 color : colors)
        for (const quint32 opaque : {0u, 0xff000000u})
            for (const quint32 levels : {0x00000000u, 0xff80400au, 0x01fe7f00u, 0xffffffffu, 0x00ff0000u}) {
                const Blender b{color, opaque};
                for (int n = 1; n <= 4; ++n) {
                    // An image without alpha has every pixel opaque.
                    quint32 simd[4], portable[4];
                    for (int i = 0; i < 4; ++i) simd[i] = portable[i] = under[(i + n) % 7] | opaque;
                    b.quad(simd, n, levels, true);
                    b.quadPortable(portable, n, levels);
                    EXPECT_TRUE(std::equal(simd, simd + 4, portable)) << std::hex << color << ' ' << levels << ' ' << n;
                }
                for (const int coverage : {1, 77, 128, 254, 255}) {
                    // Long enough for every width of SIMD and a tail.
                    quint32 simd[21], portable[21];
                    for (int i = 0; i < 21; ++i) simd[i] = portable[i] = under[i % 7] | opaque;
                    b.span(simd, 21, coverage);
                    b.spanPortable(portable, 21, coverage);
                    EXPECT_TRUE(std::equal(simd, simd + 21, portable)) << std::hex << color << ' ' << std::dec << coverage;
                }
            }
}

TEST(ShapeFill, PortableCoverageMathMatchesTheProcessors) {
    // The coverage of rounded rectangles, arcs, rings and routes is computed
    // four pixels at a time; the portable lanes must round as the SIMD ones,
    // not-a-number and out-of-range values included.
    const float inputs[][4] = {{-1.5f, 0, 0.25f, 0.5f},     {0.998f, 1, 1.5f, 254.5f / 255},
                               {NAN, -NAN, INFINITY, -0.0f}, {0.0019f, 0.002f, 0.5f / 255, 1e-9f}};
    for (const auto &in : inputs) {
        const raster::portable::F4 p = raster::portable::F4::load(in);
        const raster::F4 s = raster::F4::load(in);
        const auto same = [](raster::portable::F4 a, raster::F4 b) {
            float u[4], v[4];
            a.store(u);
            b.store(v);
            return std::memcmp(u, v, sizeof u) == 0;
        };
        EXPECT_EQ(levels(p), levels(s));
        EXPECT_EQ(levels(sqrt(abs(p)) * 0.5f - 0.25f), levels(sqrt(abs(s)) * 0.5f - 0.25f));
        EXPECT_EQ(levels(min(0.75f - p, 0.4f)), levels(min(0.75f - s, 0.4f)));
        EXPECT_EQ(levels(max(p, 0.3f)), levels(max(s, 0.3f)));
        EXPECT_TRUE(same(clamp01(p), clamp01(s)));
        EXPECT_TRUE(same(pick(p - 0.5f, p, 1 - p), pick(s - 0.5f, s, 1 - s)));
        EXPECT_EQ(allAtLeast0(p), allAtLeast0(s));
    }
}

TEST(ShapeFill, PixelsInsideAClipAreThoseOfTheWholeFill) {
    // A frame painted over the last one fills its shapes again in clips of a
    // few tiles each: every pixel within a clip must come out as it does
    // when nothing is clipped, or seams show where the tiles meet.
    // A dash of a dashed line across the side of a clip, as a chart drew
    // it: cut there, its edges were summed from other pieces, and the
    // pixel at the side rounded differently.
    const QPolygonF dash({{0x1.43p+7, 0x1.a14cccccccccep+8}, {0x1.43b3333333333p+7, 0x1.a164cee95144dp+8},
                          {0x1.4436622d5d769p+7, 0x1.a1a6666666667p+8}, {0x1.4466666666666p+7, 0x1.a200000000001p+8},
                          {0x1.4436622d5d769p+7, 0x1.a25999999999bp+8}, {0x1.43b3333333333p+7, 0x1.a29b3116aebb5p+8},
                          {0x1.43p+7, 0x1.a2b3333333334p+8}, {0x1.3dp+7, 0x1.a2b3333333334p+8},
                          {0x1.3c4cccccccccdp+7, 0x1.a29b3116aebb5p+8}, {0x1.3bc99dd2a2897p+7, 0x1.a25999999999bp+8},
                          {0x1.3b9999999999ap+7, 0x1.a200000000001p+8}, {0x1.3bc99dd2a2897p+7, 0x1.a1a6666666667p+8},
                          {0x1.3c4cccccccccdp+7, 0x1.a164cee95144dp+8}, {0x1.3dp+7, 0x1.a14cccccccccep+8}});
    const std::pair<const char *, std::function<void(const ShapeFill &)>> fills[] = {
        {"contours",
         [](const ShapeFill &f) { f.fill({shapes::disc({70, 60}, 52.3, 1.7), shapes::disc({120, 70}, 40.1, 1.7)}, Qt::white); }},
        {"polyline",
         [](const ShapeFill &f) { f.strokePolyline({QPointF(5, 100), QPointF(90.5, 12.25), QPointF(190, 80)}, 3.3, Qt::white); }},
        {"rounded rect", [](const ShapeFill &f) { f.strokeRoundedRect(QRectF(7.3, 9.6, 170.2, 96.5), 12, 2.5, Qt::white); }},
        {"arc", [](const ShapeFill &f) { f.fillArc(QPointF(100, 110), 80.7, 190, 350, 9.5, true, Qt::white); }},
        {"dash", [&](const ShapeFill &f) { f.fill(dash, QColor(0xe6ffd166)); }},
    };
    for (const auto &[what, fill] : fills) {
        const auto paint = [&](QRect clip) {
            QImage img(200, 440, QImage::Format_RGB32);
            img.fill(Qt::black);
            QPainter p(&img);
            if (!clip.isNull()) p.setClipRect(clip);
            fill(ShapeFill(p));
            return img;
        };
        const QImage whole = paint({});
        for (const QRect clip : {QRect(37, 0, 64, 120), QRect(64, 32, 96, 48), QRect(101, 17, 99, 30), QRect(160, 416, 32, 16)}) {
            const QImage clipped = paint(clip);
            int differing = 0;
            for (int y = clip.top(); y <= clip.bottom(); ++y)
                for (int x = clip.left(); x <= clip.right(); ++x) differing += clipped.pixel(x, y) != whole.pixel(x, y);
            EXPECT_EQ(differing, 0) << what << " in " << clip.x() << ',' << clip.y();
        }
    }
}
