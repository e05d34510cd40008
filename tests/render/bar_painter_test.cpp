#include "support/pixels.h"
#include "render/bar_painter.h"

#include "layout/layout.h"

#include <QFile>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

using namespace tamsel;
using tamsel::test::blend;
using tamsel::test::distance;

namespace {

// Width 1600 gives a 1334-unit plot from x 210 to 1544.
const QSizeF kSize(1600, 900);

Action act(const char *id, int layer, double start, double duration, QRgb c = 0xFF2E86DE) {
    return Action{.id = QString::fromLatin1(id), .name = QStringLiteral("动作"), .startAngle = start,
                  .durationAngle = duration, .layer = layer, .color = c};
}

// Without the grid, whose lines would cross the probes; it has a test of its own.
Project chart(QList<Action> actions) {
    Project p;
    p.stations = {Station{}};
    p.actions = ActionList(actions);
    p.phaseZones = {};
    p.units.showGrid = false;
    return p;
}

QImage render(const PaintInput &in) {
    QImage img(kSize.toSize(), QImage::Format_ARGB32_Premultiplied);
    img.setDevicePixelRatio(1);
    img.fill(in.tokens.canvasBg);
    QPainter painter(&img);
    BarPainter(in).paint(painter, kSize);
    return img;
}

QColor at(const QImage &img, QPointF p) { return img.pixelColor(int(std::floor(p.x())), int(std::floor(p.y()))); }

// Lane 0 lies on a stripe of surfaceAlt at half opacity.
QColor stripeBg(const Tokens &t) { return blend(QColor::fromRgb(t.canvasBg), t.surfaceAlt, 0.5); }

} // namespace

TEST(BarPainter, BodyInActionColour) {
    const PaintInput in{.project = chart({act("A1", 0, 90, 120, 0xFFE63946)})};
    const QImage img = render(in);
    const QRectF r = BarLayout(in.project, kSize).rectFor(in.project.actions[0]);
    // Right of the label, clear of the edges.
    const QColor want = blend(stripeBg(in.tokens), 0xFFE63946, 0.92);
    EXPECT_LE(distance(at(img, {r.right() - 20, r.center().y()}), want), 3);
}

TEST(BarPainter, CriticalAndSelectedOutlines) {
    const Project p = chart({act("A1", 0, 90, 120)});
    const QRectF r = BarLayout(p, kSize).rectFor(p.actions[0]);
    const QPointF top(r.center().x(), r.top() - 0.5); // the pixel row just above the bar's top edge

    const QImage plain = render({.project = p});
    const QImage critical = render({.project = p, .criticalIds = {QStringLiteral("A1")}});
    EXPECT_GT(distance(at(plain, top), QColor::fromRgb(Tokens::light().critical)), 60);
    EXPECT_LE(distance(at(critical, top), QColor::fromRgb(Tokens::light().critical)), 3);

    // A 1-unit outline centred on the edge: shift it onto one pixel row.
    auto edge = [&](const PaintInput &in) {
        QImage img(kSize.toSize(), QImage::Format_ARGB32_Premultiplied);
        img.fill(in.tokens.canvasBg);
        QPainter painter(&img);
        painter.translate(0, 0.5);
        BarPainter(in).paint(painter, kSize);
        painter.end();
        return img.pixelColor(int(r.center().x()), int(r.top()));
    };
    const QColor outline = QColor::fromRgb(Tokens::light().barOutline);
    EXPECT_LE(distance(edge({.project = p, .selectedIds = {QStringLiteral("A1")}}), outline), 30);
    EXPECT_GT(distance(edge({.project = p}), outline), 100);
    // A selected critical action still shows its selection over the critical stroke.
    EXPECT_LE(distance(edge({.project = p, .criticalIds = {QStringLiteral("A1")}, .selectedIds = {QStringLiteral("A1")}}),
                       outline),
              40);
}

TEST(BarPainter, WrapContinuationAtWrapOpacity) {
    for (const Tokens *t : {&Tokens::light(), &Tokens::dark()}) {
        Project p = chart({act("A1", 0, 350, 30, 0xFFE63946)});
        const BarLayout l(p, kSize);
        const QPointF inTail(l.xFor(10), l.yFor(0) + 11);
        const QImage on = render({.project = p, .tokens = *t});
        EXPECT_LE(distance(at(on, inTail), blend(stripeBg(*t), 0xFFE63946, t->wrapOpacity)), 3);

        p.units.autoSplitWrap = false;
        const QImage off = render({.project = p, .tokens = *t});
        EXPECT_LE(distance(at(off, inTail), stripeBg(*t)), 2);
    }
}

TEST(BarPainter, DropLaneHighlight) {
    const Project p = chart({act("A1", 0, 0, 40), act("A2", 3, 90, 40)});
    const BarLayout l(p, kSize);
    const QPointF inside(100, l.yForLane(3) - 4); // lane index 1 has no stripe over it
    const Tokens &t = Tokens::light();
    const QColor bg = QColor::fromRgb(t.canvasBg);

    EXPECT_LE(distance(at(render({.project = p, .dropLane = 3}), inside), blend(bg, t.accent, 0.12)), 2);
    EXPECT_LE(distance(at(render({.project = p, .dropLane = 3, .dropAllowed = false}), inside),
                       blend(bg, t.danger, 0.12)),
              2);
    // A layer no action has is not a lane: nothing to highlight.
    EXPECT_LE(distance(at(render({.project = p, .dropLane = 5}), inside), bg), 1);
}

TEST(BarPainter, GuideLineDashes) {
    const Project p = chart({act("A1", 0, 0, 40)});
    const double x = BarLayout(p, kSize).xFor(90); // 543.5: the 1.4-wide line covers one pixel column
    const QImage img = render({.project = p, .guideAngle = 90});
    const QColor accent = QColor::fromRgb(Tokens::light().accent);
    EXPECT_LE(distance(at(img, {x, 87}), accent), 2);  // first dash, 84 … 90
    EXPECT_GT(distance(at(img, {x, 91}), accent), 60); // first gap
    EXPECT_GT(distance(at(render({.project = p}), {x, 87}), accent), 60);
}

TEST(BarPainter, ConnectorsInLinkColours) {
    Action a1 = act("A1", 0, 0, 30), a2 = act("A2", 0, 90, 30), a3 = act("A3", 1, 150, 30);
    a2.deps = {{QStringLiteral("A1"), QStringLiteral("A2"), DepType::fs, 0}};
    a3.deps = {{QStringLiteral("A2"), QStringLiteral("A3"), DepType::ff, 10}};
    const Project p = chart({a1, a2, a3});
    const BarLayout l(p, kSize);
    const Tokens &t = Tokens::light();
    const QImage img = render({.project = p});

    // Same row, FS: the arrow points right and ends 2 units before the successor.
    const QRectF r2 = l.rectFor(p.actions[1]);
    EXPECT_LE(distance(at(img, {r2.left() - 2 - 4, r2.center().y()}), QColor::fromRgb(t.depFs)), 2);
    // Next row, FF (drawn as SS): the arrow points down at 14 units into the successor.
    const QRectF r3 = l.rectFor(p.actions[2]);
    EXPECT_LE(distance(at(img, {r3.left() + 14, r3.center().y() - 14 - 4}), QColor::fromRgb(t.depSs)), 2);

    // A successor touching its predecessor: the arrow still points right, at its start.
    Action b1 = act("B1", 0, 0, 90), b2 = act("B2", 0, 90, 30);
    b2.deps = {{QStringLiteral("B1"), QStringLiteral("B2"), DepType::fs, 0}};
    const Project touching = chart({b1, b2});
    const QRectF t2 = BarLayout(touching, kSize).rectFor(touching.actions[1]);
    const QImage joined = render({.project = touching});
    const QColor fs = QColor::fromRgb(t.depFs);
    // The head reaches 6.5 units back over the predecessor's end; no head sits at the successor's right end.
    EXPECT_LE(distance(at(joined, {t2.left() - 5, t2.center().y()}), fs), 10);
    EXPECT_GT(distance(at(joined, {t2.right() - 2.5, t2.center().y()}), fs), 60);

    Project hidden = p;
    hidden.viewState.showDeps = false;
    EXPECT_GT(distance(at(render({.project = hidden}), {r2.left() - 6, r2.center().y()}), QColor::fromRgb(t.depFs)),
              60);
}

TEST(BarPainter, FindingsAreMarkedInDanger) {
    Action a1 = act("A1", 0, 0, 30), a2 = act("A2", 0, 90, 30);
    a2.deps = {{QStringLiteral("A1"), QStringLiteral("A2"), DepType::fs, 0}};
    const Project p = chart({a1, a2});
    const BarLayout l(p, kSize);
    const QRectF r1 = l.rectFor(p.actions[0]), r2 = l.rectFor(p.actions[1]);
    const QPointF arrow(r2.left() - 2 - 4, r2.center().y()), top(r1.center().x(), r1.top() - 0.5);
    const QColor danger = QColor::fromRgb(Tokens::light().danger);

    const QImage plain = render({.project = p});
    EXPECT_GT(distance(at(plain, arrow), danger), 60);
    EXPECT_GT(distance(at(plain, top), danger), 60);
    const QImage marked = render({.project = p, .lateLinks = {QStringLiteral("A1->A2")}, .conflictIds = {QStringLiteral("A1")}});
    EXPECT_LE(distance(at(marked, arrow), danger), 2); // the late link's line and head
    EXPECT_LE(distance(at(marked, top), danger), 3);   // the clashing action's outline
    EXPECT_GT(distance(at(marked, {r2.center().x(), r2.top() - 0.5}), danger), 60);
}

TEST(BarPainter, GridAtSnapAnglesNoDenserThanEightScreenPixels) {
    // A 1440-unit plot: 4 units a degree, every line on whole units, shifted onto pixel centres.
    const QSizeF size(1706, 900);
    Project p = chart({act("A1", 0, 0, 20), act("A2", 1, 0, 20)});
    const BarLayout l(p, size);
    const Tokens &t = Tokens::dark(); // the faint line shows best on the dark canvas
    const QColor bg = QColor::fromRgb(t.canvasBg), line = blend(bg, t.line, 0.6);
    const auto render = [&](const Project &q) {
        QImage img(size.toSize(), QImage::Format_ARGB32_Premultiplied);
        img.fill(t.canvasBg);
        QPainter painter(&img);
        painter.translate(0.5, 0);
        BarPainter({.project = q, .tokens = t}).paint(painter, size);
        painter.end();
        return img;
    };
    const double y = l.yFor(1) + 27; // lane 1 has no stripe; below its bars, above its separator
    struct Case { double snap, zoom, step; };
    const Case cases[] = {{1, 1, 2}, {5, 1, 5}, {15, 1, 15}, {1, 0.5, 5}, {0.5, 1, 2.5}, {1, 4, 1}};
    for (const Case &c : cases) {
        p.units.snapAngle = c.snap;
        p.viewState.zoom = c.zoom;
        p.units.showGrid = true;
        const QImage img = render(p);
        const double a0 = c.step * std::round(120 / c.step);
        for (const double a : {a0, a0 + c.step, 360.0 - c.step})
            EXPECT_LE(distance(at(img, {l.xFor(a), y}), line), 2) << c.snap << " × " << c.zoom << " @ " << a;
        // Between the lines, and past the rows, nothing.
        EXPECT_LE(distance(at(img, {l.xFor(a0 + c.step / 2), y}), bg), 1) << c.snap << " × " << c.zoom;
        if (c.step > c.snap) {
            EXPECT_LE(distance(at(img, {l.xFor(a0 + c.snap), y}), bg), 1) << c.snap << " × " << c.zoom;
        }
        EXPECT_LE(distance(at(img, {l.xFor(a0), l.yFor(2) + 10}), bg), 1) << c.snap << " × " << c.zoom;
        p.units.showGrid = false;
        EXPECT_LE(distance(at(render(p), {l.xFor(a0), y}), bg), 1) << c.snap << " × " << c.zoom;
    }
}

TEST(BarPainter, AMovedActionShowsItsStartAboveItsBar) {
    const Project p = chart({act("A1", 0, 90, 60), act("A2", 1, 200, 60)});
    const BarLayout l(p, kSize);
    const QColor accent = QColor::fromRgb(Tokens::light().accent);
    // Accent pixels in the strip just above a bar, where its start's readout goes.
    const auto readoutPixels = [&](const QImage &img, const Action &a) {
        const QRectF r = l.rectFor(a);
        int n = 0;
        for (int y = int(r.top()) - 16; y < int(r.top()) - 4; ++y)
            for (int x = int(r.left()); x < int(r.left()) + 80; ++x)
                n += distance(img.pixelColor(x, y), accent) < 40;
        return n;
    };
    const QImage moving = render({.project = p, .movingId = QStringLiteral("A2")});
    EXPECT_GT(readoutPixels(moving, p.actions[1]), 20);
    EXPECT_EQ(readoutPixels(moving, p.actions[0]), 0);
    EXPECT_EQ(readoutPixels(render({.project = p}), p.actions[1]), 0);
}

TEST(BarPainter, TheStartReadoutSaysPhaseAndTimeInTheProjectsUnits) {
    Project p;
    p.cycle.durationMs = 3600;
    struct Case { PhaseUnit phase; TimeUnit time; double start; const char *text; };
    const Case cases[] = {
        {PhaseUnit::deg, TimeUnit::s, 105, "105.0° · 1.050 s"},
        {PhaseUnit::percent, TimeUnit::ms, 105, "29.17% · 1050 ms"},
        {PhaseUnit::deg, TimeUnit::ms, 0, "0.0° · 0 ms"},
    };
    for (const Case &c : cases) {
        p.units.phaseUnit = c.phase;
        p.units.timeUnit = c.time;
        EXPECT_EQ(startReadout(p, c.start), QString::fromUtf8(c.text));
    }
}

TEST(BarPainter, BoundariesOfAnEmptyChartStopAbove206) {
    Project p = chart({});
    const double x = BarLayout(p, kSize).xFor(0); // 210: the 1.4-wide dashes cover pixel column 209 and 210 partly
    const QImage img = render({.project = p});
    const Tokens &t = Tokens::light();
    const QColor dash = blend(QColor::fromRgb(t.canvasBg), t.ok, 0.7 * 0.7);
    EXPECT_LE(distance(at(img, {x + 0.5, 195}), dash), 3); // 192 … 198
    EXPECT_LE(distance(at(img, {x + 0.5, 201}), QColor::fromRgb(t.canvasBg)), 1); // gap
    EXPECT_LE(distance(at(img, {x + 0.5, 205}), dash), 3); // 204 … 206
    EXPECT_LE(distance(at(img, {x + 0.5, 207}), QColor::fromRgb(t.canvasBg)), 1);
}

TEST(BarPainter, BoundariesEndAtTheLastLane) {
    // Six actions on two lanes: the boundaries stop above the third row, not the seventh.
    QList<Action> actions;
    for (int i = 0; i < 6; ++i) actions.append(act(qPrintable(QStringLiteral("A%1").arg(i)), i % 2, i * 50, 40));
    const Project p = chart(actions);
    const BarLayout l(p, kSize);
    const double x = l.xFor(0) + 0.5;
    const QImage img = render({.project = p});
    const QColor bg = QColor::fromRgb(Tokens::light().canvasBg);
    const auto dashedNear = [&](double y) {
        for (double d = 0; d < 12; ++d)
            if (distance(at(img, {x, y + d}), bg) > 10) return true;
        return false;
    };
    EXPECT_TRUE(dashedNear(l.yFor(2) - 4 - 12));
    EXPECT_FALSE(dashedNear(l.yFor(2) + 10));
    EXPECT_FALSE(dashedNear(l.yFor(5)));
}

TEST(BarPainter, ASubLineStaysBelowATwoLineTitle) {
    // Changing only the names shows where the title lies, changing only the driver where the sub-line lies.
    const auto header = [](const QString &name, const QString &driver) {
        Action a = act("A1", 0, 200, 40), b = act("A2", 0, 260, 40);
        a.name = name + QStringLiteral("一");
        b.name = name + QStringLiteral("二");
        a.driver = driver;
        return render({.project = chart({a, b})});
    };
    const QString longName = QStringLiteral("很长的动作名称很长的动作名称");
    const QImage base = header(longName, QStringLiteral("气缸"));
    const QImage renamed = header(QStringLiteral("另外一个很长的动作名称很长的"), QStringLiteral("气缸"));
    const QImage redriven = header(longName, QStringLiteral("电机伺服"));
    // The rows of the header column each change touches.
    const auto rows = [&](const QImage &other) {
        std::pair<int, int> span{std::numeric_limits<int>::max(), -1};
        for (int y = 150; y < 300; ++y)
            for (int x = int(barGeom::headerLeft); x < int(barGeom::headerLeft + barGeom::headerWidth); ++x)
                if (base.pixel(x, y) != other.pixel(x, y)) {
                    span = {std::min(span.first, y), std::max(span.second, y)};
                    break;
                }
        return span;
    };
    const auto title = rows(renamed), sub = rows(redriven);
    ASSERT_GE(title.second, title.first + 20) << "the title takes two lines";
    ASSERT_GE(sub.second, sub.first);
    EXPECT_GT(sub.first, title.second);
}

TEST(BarPainter, NotANumberAnglesNeitherCrashNorHang) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    Action a = act("A1", 0, nan, 30), b = act("A2", 1, 40, nan);
    b.deps = {{QStringLiteral("A1"), QStringLiteral("A2"), DepType::ss, nan}};
    render({.project = chart({a, b}), .guideAngle = nan});
}

// Every text of every lane as the painter places it: none over another, bar
// labels within their bars, nothing past the plot.
TEST(BarPainter, LabelsOfTheBusyChartNeverOverlap) {
    QFile file(QStringLiteral(TAMSEL_TEST_DATA "/busy.tamsel.json"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const PaintInput in{.project = Project::decode(QByteArrayView(file.readAll()))};
    QImage img(kSize.toSize(), QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&img);
    RasterCache cache;
    const ShapeFill fill(painter, cache);
    const BarLayout l(in.project, kSize);

    QList<BarLabel> all;
    for (int lane : l.lanes()) {
        const QList<Action> actions = l.actionsInLane(lane);
        const QList<BarLabel> labels = laneLabels(fill, l, in, actions);
        for (const BarLabel &b : labels) {
            EXPECT_LE(b.box.right(), l.plotRight()) << b.text.toStdString();
            if (b.weight == 700) {
                EXPECT_TRUE(std::ranges::any_of(actions, [&](const Action &a) { return l.rectFor(a).contains(b.box); }))
                    << b.text.toStdString();
            }
        }
        all += labels;
    }
    EXPECT_FALSE(all.isEmpty());
    for (qsizetype i = 0; i < all.size(); ++i)
        for (qsizetype j = i + 1; j < all.size(); ++j)
            EXPECT_FALSE(all[i].box.intersects(all[j].box))
                << all[i].text.toStdString() << " / " << all[j].text.toStdString();
}

TEST(BarPainter, LabelInkReadsOnItsBar) {
    const QColor onBar = QColor::fromRgb(Tokens::light().onBar);
    struct Case {
        QRgb bar;
        bool keepsOnBar;
    };
    const Case cases[] = {
        {0xFFFFD166, true},  // light yellow
        {0xFF4CC9F0, true},  // light blue
        {0xFFF472B6, true},  // pink
        {0xFF1B2A49, false}, // navy
        {0xFF6A1B9A, false}, // deep purple
        {0xFF000000, false},
    };
    for (const Case &c : cases) {
        const QColor ink = readableInk(QColor::fromRgb(c.bar), onBar);
        EXPECT_GE(contrastRatio(QColor::fromRgb(c.bar), ink), 4.5) << std::hex << c.bar;
        EXPECT_EQ(ink == onBar, c.keepsOnBar) << std::hex << c.bar;
    }
    EXPECT_NEAR(contrastRatio(Qt::black, Qt::white), 21, 1e-9);
    EXPECT_NEAR(contrastRatio(Qt::white, Qt::white), 1, 1e-9);
}
