#include "support/pixels.h"
#include "render/circular_painter.h"

#include "layout/layout.h"

#include <QImage>
#include <QPainter>
#include <QTransform>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <limits>

using namespace tamsel;
using tamsel::test::blend;
using tamsel::test::distance;

namespace {

const QSizeF kSize(1600, 900);

// Nameless, so that labels stay short and clear of the probes.
Action act(const char *id, int layer, double start, double duration, QRgb c = 0xFFE63946,
           QList<Dependency> deps = {}) {
    return Action{.id = QString::fromLatin1(id), .name = QString(), .startAngle = start, .durationAngle = duration,
                  .layer = layer, .color = c, .deps = deps};
}

Project chart(QList<Action> actions, bool ringBg = true) {
    Project p;
    p.actions = ActionList(actions);
    p.viewState.showRingBg = ringBg;
    return p;
}

// Paints a chart of the given logical size, shown through view (zoom and pan).
QImage render(const PaintInput &in, QSizeF size = kSize, const QTransform &view = {}) {
    QImage img(kSize.toSize(), QImage::Format_ARGB32_Premultiplied);
    img.setDevicePixelRatio(1);
    img.fill(in.tokens.canvasBg);
    QPainter painter(&img);
    painter.setTransform(view);
    CircularPainter(in).paint(painter, size);
    return img;
}

// The pixel near p whose centre lies closest to a thin line (miss = distance
// from the line), so one-pixel-wide marks are read where they cover a whole pixel.
QColor onLine(const QImage &img, QPointF p, const std::function<double(QPointF)> &miss) {
    QPoint best;
    double bestMiss = std::numeric_limits<double>::max();
    for (int dy = -2; dy <= 2; ++dy)
        for (int dx = -2; dx <= 2; ++dx) {
            const QPoint px(int(std::floor(p.x())) + dx, int(std::floor(p.y())) + dy);
            const double m = miss(QPointF(px) + QPointF(0.5, 0.5));
            if (m < bestMiss) bestMiss = m, best = px;
        }
    return img.pixelColor(best);
}

QColor onCircle(const QImage &img, QPointF c, double r, double angle) {
    return onLine(img, polar(c, r, angle),
                  [&](QPointF q) { return std::abs(std::hypot(q.x() - c.x(), q.y() - c.y()) - r); });
}

QColor onRadius(const QImage &img, QPointF c, double r, double angle) {
    const QPointF u = polar({0, 0}, 1, angle);
    return onLine(img, polar(c, r, angle),
                  [&](QPointF q) { return std::abs((q.x() - c.x()) * u.y() - (q.y() - c.y()) * u.x()); });
}

} // namespace

TEST(CircularPainter, ArcOnItsRingInActionColour) {
    const Project p = chart({act("A1", 0, 20, 180), act("A2", 1, 0, 40, 0xFF2E86DE)});
    const CircularLayout layout(p, kSize);
    const QImage img = render({.project = p});
    const Tokens &t = Tokens::light();
    auto at = [&](int layer, double angle) {
        return img.pixelColor(polar(layout.center(), layout.radiusFor(layer), angle).toPoint());
    };
    EXPECT_LE(distance(at(0, 45), QColor::fromRgb(0xFFE63946)), 2);
    EXPECT_LE(distance(at(0, 180), QColor::fromRgb(0xFFE63946)), 2);
    // Not on the rest of its ring, nor on the next lane's ring at its angles.
    EXPECT_LE(distance(at(0, 250), QColor::fromRgb(t.ringEven)), 2);
    EXPECT_LE(distance(at(1, 90), QColor::fromRgb(t.ringOdd)), 2);
}

TEST(CircularPainter, AWholeTurnIsAFullRing) {
    // An action and a phase zone from 0° to 360°.
    Project p = chart({act("A1", 0, 0, 360)}, false);
    p.phaseZones = {PhaseZone{.name = QString(), .startAngle = 0, .endAngle = 360}};
    const CircularLayout layout(p, kSize);
    const QImage img = render({.project = p});
    const QPointF c = layout.center();
    const double phaseR = layout.tickR() - 16;
    for (double angle : {45.0, 135.0, 200.0, 315.0}) {
        EXPECT_LE(distance(onCircle(img, c, layout.radiusFor(0), angle), QColor::fromRgb(0xFFE63946)), 2) << angle;
        EXPECT_LE(distance(onCircle(img, c, phaseR, angle), blend(QColor::fromRgb(Tokens::light().track), 0xFF4CC9F0, 0.85)),
                  3)
            << angle;
    }
}

TEST(CircularPainter, TickTimesSitALineAboveOrBelowTheirAngles) {
    // Two cycle lengths differ only in the time labels, which shows where they are.
    Project p = chart({act("A1", 0, 0, 10)});
    p.units.timeUnit = TimeUnit::ms;
    p.cycle.durationMs = 3600;
    const QImage base = render({.project = p});
    p.cycle.durationMs = 7200;
    const QImage other = render({.project = p});
    const CircularLayout layout(p, kSize);
    for (int a = 30; a < 360; a += 30) { // 0° reads 0 for any cycle
        const QPointF angleLabel = polar(layout.center(), layout.tickR() + circularGeom::angleLabelGap, a);
        const bool upper = a < 90 || a > 270;
        // Every changed pixel around the angle label lies a good half line above or below it.
        int changed = 0;
        for (int dy = -30; dy <= 30; ++dy)
            for (int dx = -40; dx <= 40; ++dx) {
                const QPoint px = angleLabel.toPoint() + QPoint(dx, dy);
                if (base.pixel(px) == other.pixel(px)) continue;
                ++changed;
                EXPECT_TRUE(upper ? dy <= -5 : dy >= 5) << a << "° at dy " << dy;
            }
        EXPECT_GT(changed, 0) << a;
    }
}

TEST(CircularPainter, PartBeyond360FadedThenOverlaidWithButtEnds) {
    // Ring backgrounds off: the arc lies on the dial.
    const Project p = chart({act("A1", 0, 300, 100)}, false);
    const CircularLayout layout(p, kSize);
    for (const Tokens *t : {&Tokens::light(), &Tokens::dark()}) {
        const QImage img = render({.project = p, .tokens = *t});
        const QColor dial = QColor::fromRgb(t->dialBg);
        auto at = [&](double angle) {
            return img.pixelColor(polar(layout.center(), layout.radiusFor(0), angle).toPoint());
        };
        EXPECT_LE(distance(at(310), QColor::fromRgb(0xFFE63946)), 2);
        EXPECT_LE(distance(at(25), blend(blend(dial, 0xFFE63946, t->wrapOpacity), 0xFFE63946, 0.9)), 3);
        // Round caps would reach about 9° past both ends at this radius.
        EXPECT_LE(distance(at(295), dial), 2);
        EXPECT_LE(distance(at(45), dial), 2);
    }
}

TEST(CircularPainter, CriticalAndSelectedMarks) {
    const Project p = chart({act("A1", 0, 0, 200)});
    const CircularLayout layout(p, kSize);
    const QPointF c = layout.center();
    const double r = layout.radiusFor(0), outside = r + layout.ringWidth() / 2 + 8;
    Tokens tokens = Tokens::light();
    tokens.critical = 0xFF00C040; // tell the critical line apart from the accent
    const QSet<QString> a1{QStringLiteral("A1")};

    const QImage plain = render({.project = p, .tokens = tokens});
    const QImage critical = render({.project = p, .tokens = tokens, .criticalIds = a1});
    const QImage selected = render({.project = p, .tokens = tokens, .selectedIds = a1});
    for (double angle : {12.0, 178.0}) { // clear of the label at 100°
        EXPECT_LE(distance(onCircle(plain, c, r, angle), QColor::fromRgb(0xFFE63946)), 2) << angle;
        EXPECT_LE(distance(onCircle(critical, c, r, angle), QColor::fromRgb(tokens.critical)), 12) << angle;
        EXPECT_LE(distance(onCircle(plain, c, outside, angle), QColor::fromRgb(tokens.dialBg)), 2) << angle;
        // A line 1.6 pixels wide: the pixel centre nearest to its middle may lie
        // 0.4 pixels off it, where the line covers 90% of the pixel.
        EXPECT_LE(distance(onCircle(selected, c, outside, angle), QColor::fromRgb(tokens.accent)), 24) << angle;
    }
    // The selection line follows the arc only.
    EXPECT_LE(distance(onCircle(selected, c, outside, 260), QColor::fromRgb(tokens.dialBg)), 2);
}

TEST(CircularPainter, AClashingActionIsEdgedInDanger) {
    const Project p = chart({act("A1", 0, 0, 200, 0xFF2E86DE)}); // blue: far from danger
    const CircularLayout layout(p, kSize);
    const QPointF c = layout.center();
    const double edge = layout.radiusFor(0) + layout.ringWidth() / 2;
    const QColor danger = QColor::fromRgb(Tokens::light().danger);
    const QImage plain = render({.project = p});
    const QImage marked = render({.project = p, .conflictIds = {QStringLiteral("A1")}});
    for (double angle : {12.0, 178.0}) {
        EXPECT_GT(distance(onCircle(plain, c, edge, angle), danger), 60) << angle;
        EXPECT_LE(distance(onCircle(marked, c, edge, angle), danger), 40) << angle;
    }
    EXPECT_GT(distance(onCircle(marked, c, edge, 260), danger), 60); // along the arc only
}

TEST(CircularPainter, GuideIsADashedRadius) {
    const Project p = chart({act("A1", 0, 0, 40)});
    const CircularLayout layout(p, kSize);
    const QPointF c = layout.center();
    const QColor accent = QColor::fromRgb(Tokens::light().accent);
    const QImage none = render({.project = p});
    const QImage guided = render({.project = p, .guideAngle = 200});
    auto at = [&](const QImage &img, double r) { return img.pixelColor(polar(c, r, 200).toPoint()); };
    // Dashes of 6 with gaps of 6 from radius 34: the first dash spans 34…40, the first gap 40…46.
    EXPECT_LE(distance(onRadius(guided, c, 37, 200), accent), 12);
    EXPECT_LE(distance(onRadius(guided, c, 37 + 5 * 12, 200), accent), 12);
    EXPECT_GT(distance(at(guided, 43), accent), 60);
    EXPECT_GT(distance(at(none, 37), accent), 60);
}

TEST(CircularPainter, RingBackgroundsFollowTheirFlag) {
    const Tokens &t = Tokens::light();
    for (bool on : {true, false}) {
        const Project p = chart({act("A1", 0, 0, 40), act("A2", 1, 0, 40)}, on);
        const CircularLayout layout(p, kSize);
        const QImage img = render({.project = p});
        auto at = [&](int layer) {
            return img.pixelColor(polar(layout.center(), layout.radiusFor(layer), 200).toPoint());
        };
        EXPECT_LE(distance(at(0), QColor::fromRgb(on ? t.ringEven : t.dialBg)), 2) << on;
        EXPECT_LE(distance(at(1), QColor::fromRgb(on ? t.ringOdd : t.dialBg)), 2) << on;
    }
}

TEST(CircularPainter, TheDropRingShowsWhetherTheMoveIsAllowed) {
    const Project p = chart({act("A1", 0, 0, 40), act("A2", 1, 0, 40)});
    const CircularLayout layout(p, kSize);
    const Tokens &t = Tokens::light();
    const QColor bg = QColor::fromRgb(t.dialBg);
    // Just outside ring 1's edge, where no arc is.
    const QPoint probe = polar(layout.center(), layout.radiusFor(1) + layout.ringWidth() / 2 + 3, 200).toPoint();
    const auto at = [&](const PaintInput &in) { return render(in).pixelColor(probe); };
    EXPECT_LE(distance(at({.project = p, .dropLane = 1}), blend(bg, t.accent, 0.12)), 2);
    EXPECT_LE(distance(at({.project = p, .dropLane = 1, .dropAllowed = false}), blend(bg, t.danger, 0.12)), 2);
    EXPECT_LE(distance(at({.project = p, .dropLane = 5}), bg), 1); // not a lane
    EXPECT_LE(distance(at({.project = p}), bg), 1);
}

TEST(CircularPainter, GridTicksOutsideTheRingsAtSnapAnglesNoDenserThanEightScreenPixels) {
    // One ring at 58, 18 wide: the ticks run from 71 to 77, where a degree is 1.34 units long.
    Project p = chart({act("A1", 0, 0, 40)});
    const CircularLayout layout(p, kSize);
    const QPointF c = layout.center();
    const Tokens &t = Tokens::dark();
    const QColor bg = QColor::fromRgb(t.dialBg);
    struct Case { double snap, zoom, step; };
    const Case cases[] = {{1, 1, 10}, {1, 2, 5}, {15, 1, 15}};
    for (const Case &k : cases) {
        p.units.snapAngle = k.snap;
        p.viewState.zoom = k.zoom;
        p.units.showGrid = true;
        const QImage img = render({.project = p, .tokens = t});
        const double a0 = k.step * std::round(100 / k.step); // clear of the zone boundaries' marks
        for (const double a : {a0, a0 + k.step})
            EXPECT_GT(distance(onRadius(img, c, 74, a), bg), 8) << k.snap << " × " << k.zoom << " @ " << a;
        EXPECT_LE(distance(onRadius(img, c, 74, a0 + k.step / 2), bg), 1) << k.snap << " × " << k.zoom;
        p.units.showGrid = false;
        const QImage off = render({.project = p, .tokens = t});
        EXPECT_LE(distance(onRadius(off, c, 74, a0), bg), 1) << k.snap;
        // Nothing of it reaches the ring inside.
        const QPoint inside = polar(c, 64, a0).toPoint();
        EXPECT_EQ(img.pixelColor(inside), off.pixelColor(inside)) << k.snap;
    }
}

TEST(CircularPainter, AMovedActionShowsItsStartBesideItsArc) {
    const Project p = chart({act("A1", 0, 100, 60), act("A2", 1, 200, 60, 0xFF2E86DE)});
    const CircularLayout layout(p, kSize);
    const QColor accent = QColor::fromRgb(Tokens::light().accent);
    const auto readoutPixels = [&](const QImage &img, const Action &a) {
        const QPointF at = polar(layout.center(), layout.radiusFor(a.layer) + layout.ringWidth() / 2 + 16, a.startAngle);
        int n = 0;
        for (int y = int(at.y()) - 6; y < int(at.y()) + 6; ++y)
            for (int x = int(at.x()) - 30; x < int(at.x()) + 30; ++x) n += distance(img.pixelColor(x, y), accent) < 40;
        return n;
    };
    const QImage moving = render({.project = p, .movingId = QStringLiteral("A1")});
    EXPECT_GT(readoutPixels(moving, p.actions[0]), 20);
    EXPECT_EQ(readoutPixels(moving, p.actions[1]), 0);
    EXPECT_EQ(readoutPixels(render({.project = p}), p.actions[0]), 0);
}

TEST(CircularPainter, ConnectorsRouteBetweenOrAroundRings) {
    // The predecessor ends at 40°, the successor starts at 130°. Drawn at zoom 2 so
    // that the thin connector covers whole pixels.
    struct Case { int toLayer; DepType type; bool around; };
    const Case cases[] = {{1, DepType::fs, false}, {3, DepType::fs, true}, {1, DepType::sf, false}};
    const Tokens &t = Tokens::light();
    const double zoom = 2;
    for (const Case &k : cases) {
        const Dependency dep{QStringLiteral("A1"), QStringLiteral("A2"), k.type, 0};
        const Project p = chart({act("A1", 0, 0, 40), act("A2", k.toLayer, 130, 40, 0xFFE63946, {dep}),
                                 act("A3", 2, 300, 20)},
                                false);
        const CircularLayout layout(p, kSize / zoom);
        const QPointF c = layout.center() * zoom;
        const double between = (layout.radiusFor(0) + layout.radiusFor(k.toLayer)) / 2 * zoom;
        const double around = (layout.rMax() + 24) * zoom;
        const QImage img = render({.project = p}, kSize / zoom, QTransform::fromScale(zoom, zoom));
        const QColor want = QColor::fromRgb(k.type == DepType::fs ? t.depFs : t.depSs);
        // Clear of the label, which sits on the route at 85°.
        EXPECT_LE(distance(onCircle(img, c, k.around ? around : between, 55), want), 24) << k.toLayer;
        EXPECT_LE(distance(onCircle(img, c, k.around ? between : around, 55), QColor::fromRgb(t.dialBg)), 2)
            << k.toLayer;
    }
}

TEST(CircularPainter, LinkBetweenTouchingActionsIsDrawn) {
    // The successor starts where the predecessor ends: the link is a stub
    // at one angle, which takes no room along the rings and is drawn all the same.
    const Dependency dep{QStringLiteral("A1"), QStringLiteral("A2"), DepType::fs, 0};
    Project p = chart({act("A1", 0, 0, 40), act("A2", 1, 40, 40, 0xFFE63946, {dep})});
    const QImage linked = render({.project = p});
    p.viewState.showDeps = false;
    EXPECT_NE(linked, render({.project = p}));
}

TEST(CircularPainter, ZoomedInDrawsWhatReachesTheDevice) {
    // At zoom 8 the device shows the top half of ring 0, whose visible part runs through 0°.
    const Project p = chart({act("A1", 0, 300, 100)});
    const CircularLayout layout(p, kSize);
    const double zoom = 8;
    const QPointF pan = QPointF(800, 450) - polar(layout.center(), layout.radiusFor(0), 0) * zoom;
    const QImage img = render({.project = p}, kSize, QTransform(zoom, 0, 0, zoom, pan.x(), pan.y()));
    const Tokens &t = Tokens::light();
    auto at = [&](double angle) {
        return img.pixelColor((polar(layout.center(), layout.radiusFor(0), angle) * zoom + pan).toPoint());
    };
    EXPECT_LE(distance(at(330), QColor::fromRgb(0xFFE63946)), 2);
    EXPECT_LE(distance(at(20), blend(blend(QColor::fromRgb(t.ringEven), 0xFFE63946, t.wrapOpacity), 0xFFE63946, 0.9)),
              3);
    for (double ringOnly : {280.0, 60.0, 85.0})
        EXPECT_LE(distance(at(ringOnly), QColor::fromRgb(t.ringEven)), 2) << ringOnly;
}
