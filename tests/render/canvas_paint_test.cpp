#include "render/canvas_paint.h"
#include "render/frame_tiles.h"
#include "render/shape_fill.h"

#include "state/app_controller.h"
#include "state/critical_chain.h"
#include "support/temp_storage.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <vector>

using namespace tamsel;

namespace {

const QSizeF kSize(1200, 800);

// A busy chart: 120 labelled actions on 12 lanes, each linked to the one before.
PaintInput busyChart(ViewMode mode = ViewMode::circular) {
    ActionList actions;
    for (int i = 0; i < 120; ++i) {
        Action a{.id = QStringLiteral("A%1").arg(i + 1), .name = QStringLiteral("动作 %1").arg(i + 1),
                 .startAngle = (i * 7) % 300 + 0.5, .durationAngle = 20.0 + i % 50, .layer = i % 12,
                 .color = actionPalette[i % 8]};
        if (i > 0) a.deps = {{QStringLiteral("A%1").arg(i), a.id, DepType(i % 4), 1.25}};
        actions.append(a);
    }
    Project p = Project::demo();
    p = p.copyWith({.actions = actions, .viewState = p.viewState.copyWith({.mode = mode})});
    const CriticalChain chain = computeCriticalChain(p.actions);
    return {.project = p, .criticalIds = chain.ids, .criticalEdges = chain.edges};
}

// The canvas painted by one painter over the whole image, keeping what it
// fills in kept when given.
QImage onePainter(const PaintInput &input, RasterCache *kept = nullptr) {
    QImage image(kSize.toSize(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    paintCanvas(painter, kSize, input, kept);
    return image;
}

// The largest difference of a colour channel between two images.
int worstDifference(const QImage &a, const QImage &b) {
    int worst = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb u = a.pixel(x, y), v = b.pixel(x, y);
            worst = std::max({worst, std::abs(qRed(u) - qRed(v)), std::abs(qGreen(u) - qGreen(v)),
                              std::abs(qBlue(u) - qBlue(v))});
        }
    return worst;
}

} // namespace

TEST(CanvasPaint, StripsOnAllCoresMakeTheCanvas) {
    // The image painted in strips on threads is, to a level of rounding, the
    // one a single painter paints over the whole canvas: no line jogs where
    // a strip ends, and no label depends on what its thread drew before.
    for (const ViewMode mode : {ViewMode::bar, ViewMode::circular}) {
        const PaintInput input = busyChart(mode);
        EXPECT_LE(worstDifference(renderCanvas(kSize, input, 1), onePainter(input)), 1) << int(mode);
    }
}

TEST(CanvasPaint, FillsEveryPixelAtFractionalPixelRatios) {
    // A canvas that ends part way through its last pixel row or column still
    // fills it: no see-through or half-dark line along its edges.
    for (const ViewMode mode : {ViewMode::bar, ViewMode::circular})
        for (const double ratio : {1.25, 1.5, 1.75}) {
            const QImage image = renderCanvas(QSizeF(321, 737), busyChart(mode), ratio);
            int seeThrough = 0;
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x) seeThrough += qAlpha(image.pixel(x, y)) < 255;
            EXPECT_EQ(seeThrough, 0) << int(mode) << " " << ratio;
        }
}

namespace {

// A step of a session: what it does, to name it when a frame goes wrong.
struct Step {
    const char *what;
    std::function<void(AppController &, PaintInput &drag, std::mt19937 &)> apply;
};

// Edits, undo, and every way of looking at the chart: the widget paints a
// frame over the last one after any of them.
const std::vector<Step> &sessionSteps() {
    static const std::vector<Step> steps = [] {
        const auto anyId = [](AppController &c, std::mt19937 &rng) {
            const ActionList &a = c.project().actions;
            return a.isEmpty() ? QString() : a[qsizetype(rng() % quint32(a.size()))].id;
        };
        const auto angle = [](std::mt19937 &rng) { return double(rng() % 7200) / 20; };
        return std::vector<Step>{
            {"move", [=](AppController &c, PaintInput &, std::mt19937 &r) { c.setActionStart(anyId(c, r), angle(r)); }},
            {"resize",
             [=](AppController &c, PaintInput &, std::mt19937 &r) { c.setActionDuration(anyId(c, r), 5 + angle(r) / 3); }},
            {"recolour",
             [=](AppController &c, PaintInput &, std::mt19937 &r) {
                 const QRgb colour = actionPalette[r() % 8];
                 c.updateAction(anyId(c, r), [&](const Action &a) { return a.copyWith({.color = colour}); });
             }},
            {"change lane", [=](AppController &c, PaintInput &, std::mt19937 &r) { c.moveActionLane(anyId(c, r), int(r() % 14)); }},
            {"add", [=](AppController &c, PaintInput &, std::mt19937 &r) { c.addAction(angle(r)); }},
            {"delete", [=](AppController &c, PaintInput &, std::mt19937 &r) { c.deleteAction(anyId(c, r)); }},
            {"link",
             [=](AppController &c, PaintInput &, std::mt19937 &r) {
                 c.addDependency(anyId(c, r), anyId(c, r), DepType(r() % 4), double(r() % 40));
             }},
            {"unlink",
             [=](AppController &c, PaintInput &, std::mt19937 &r) {
                 const Action *a = c.project().actionById(anyId(c, r));
                 if (a && !a->deps.isEmpty()) c.removeDependency(a->deps[0].fromId, a->deps[0].toId);
             }},
            {"undo", [](AppController &c, PaintInput &, std::mt19937 &) { c.undo(); }},
            {"redo", [](AppController &c, PaintInput &, std::mt19937 &) { c.redo(); }},
            {"display flag",
             [](AppController &c, PaintInput &, std::mt19937 &r) {
                 const ViewState &v = c.project().viewState;
                 switch (r() % 5) {
                 case 0: c.setViewFlag({.showDeps = !v.showDeps}); break;
                 case 1: c.setViewFlag({.showRuler = !v.showRuler}); break;
                 case 2: c.setViewFlag({.showPhaseBands = !v.showPhaseBands}); break;
                 case 3: c.setViewFlag({.showRingBg = !v.showRingBg}); break;
                 default: c.setViewFlag({.showLayerLabels = !v.showLayerLabels});
                 }
             }},
            {"theme", [](AppController &c, PaintInput &, std::mt19937 &) { c.toggleTheme(); }},
            {"view",
             [](AppController &c, PaintInput &, std::mt19937 &) {
                 c.setViewMode(c.project().viewState.mode == ViewMode::bar ? ViewMode::circular : ViewMode::bar);
             }},
            {"zoom",
             [](AppController &c, PaintInput &, std::mt19937 &r) {
                 c.zoomAt(QPointF(r() % 1200, r() % 800), r() % 2 ? 1.08 : 0.92);
             }},
            {"pan",
             [](AppController &c, PaintInput &, std::mt19937 &r) {
                 c.panBy(double(int(r() % 801) - 400) / 8, double(int(r() % 801) - 400) / 8);
             }},
            {"fit", [](AppController &c, PaintInput &, std::mt19937 &) { c.fitView(); }},
            {"units",
             [](AppController &c, PaintInput &, std::mt19937 &r) {
                 const UnitSettings &u = c.project().units;
                 c.setUnits(u.copyWith({.timeUnit = TimeUnit(r() % 2),
                                        .phaseUnit = u.phaseUnit == PhaseUnit::deg ? PhaseUnit::percent : PhaseUnit::deg}));
             }},
            {"zones",
             [=](AppController &c, PaintInput &, std::mt19937 &r) {
                 QList<PhaseZone> zones;
                 for (quint32 n = r() % 4; n > 0; --n) {
                     const double from = angle(r);
                     zones.append({.name = QStringLiteral("区%1").arg(n), .startAngle = from, .endAngle = from + 10 + angle(r) / 4});
                 }
                 c.setPhaseZones(zones, QString());
             }},
            {"zone boundary",
             [=](AppController &c, PaintInput &, std::mt19937 &r) {
                 QList<PhaseZone> zones = c.project().phaseZones;
                 if (zones.isEmpty()) return;
                 const double a = angle(r);
                 zones[0] = r() % 2 ? zones[0].copyWith({.startAngle = a}) : zones[0].copyWith({.endAngle = a});
                 c.setPhaseZones(zones, QStringLiteral("调整相位分区"));
             }},
            {"select",
             [=](AppController &c, PaintInput &, std::mt19937 &r) {
                 if (r() % 5 == 0) c.select(std::nullopt);
                 else c.select(anyId(c, r), r() % 2);
             }},
            {"drag guide",
             [=](AppController &, PaintInput &drag, std::mt19937 &r) {
                 drag.guideAngle = r() % 3 ? std::optional(angle(r)) : std::nullopt;
                 drag.dropLane = r() % 3 ? std::optional(int(r() % 14)) : std::nullopt;
                 drag.dropAllowed = r() % 2;
             }},
        };
    }();
    return steps;
}

// What the canvas widget would paint after the session's last step.
PaintInput inputOf(const AppController &c, const PaintInput &drag) {
    const Project &p = c.project();
    return {.project = p,
            .tokens = Tokens::of(c.brightness()),
            .criticalIds = c.criticalIds(),
            .criticalEdges = c.criticalEdges(),
            .selectedIds = QSet<QString>(p.viewState.selectedIds.begin(), p.viewState.selectedIds.end()),
            .guideAngle = drag.guideAngle,
            .dropLane = drag.dropLane,
            .dropAllowed = drag.dropAllowed};
}

} // namespace

TEST(CanvasPaint, PaintingOverTheLastFrameMatchesAWholePaint) {
    // The canvas widget paints each frame over the last one, only the tiles
    // that changed, from shapes the painting threads kept: through random
    // sessions, every frame must be the one painted whole, and a painter
    // that kept what it painted before paints what one with nothing kept
    // does, pixel for pixel. Seeded, so a failure can be replayed.
    const std::vector<Step> &steps = sessionSteps();
    for (const quint32 seed : {1u, 2u, 3u, 4u}) {
        test::TempStorage data;
        AppController c(data.storage);
        c.setViewSize(kSize);
        c.loadProject(busyChart(seed % 2 ? ViewMode::bar : ViewMode::circular).project);
        std::mt19937 rng(seed);
        PaintInput drag;
        QImage over(kSize.toSize(), QImage::Format_RGB32);
        FrameTiles tiles;
        RasterCache kept;
        for (int step = 0; step < 40; ++step) {
            const Step &s = steps[rng() % steps.size()];
            s.apply(c, drag, rng);
            const PaintInput input = inputOf(c, drag);
            paintCanvas(over, kSize, input, &tiles);
            QImage whole(kSize.toSize(), QImage::Format_RGB32);
            paintCanvas(whole, kSize, input);
            ASSERT_TRUE(over == whole) << "seed " << seed << ", step " << step << ": " << s.what;
            ASSERT_TRUE(onePainter(input, &kept) == onePainter(input)) << "kept cache, seed " << seed << ", step " << step << ": " << s.what;
        }
    }
}

TEST(CanvasPaint, WhatIsKeptNeverChangesTheFrame) {
    // A cache without room for anything, a cleared one and one that kept
    // the frame before all paint the same pixels.
    const PaintInput input = busyChart();
    RasterCache kept;
    const QImage first = onePainter(input, &kept);
    EXPECT_EQ(onePainter(input, &kept), first) << "kept";
    kept.clear();
    EXPECT_EQ(onePainter(input, &kept), first) << "cleared";
    RasterCache none(0);
    EXPECT_EQ(onePainter(input, &none), first) << "no budget";
    EXPECT_EQ(onePainter(input, &none), first) << "no budget, again";
}

// A hand-edited file can hold any zoom and pan; shapes then reach far beyond
// what pixel rows can number. Mostly of use in the sanitizer build.
TEST(CanvasPaint, ExtremeZoomAndPanPaintWithoutFault) {
    struct Case {
        double zoom, pan;
    };
    for (const ViewMode mode : {ViewMode::bar, ViewMode::circular})
        for (const auto [zoom, pan] : {Case{1e12, 0}, Case{1e12, -1e12}, Case{1e-12, 1e12}, Case{1, 1e300}}) {
            PaintInput input = busyChart(mode);
            input.project = input.project.copyWith(
                {.viewState = input.project.viewState.copyWith({.zoom = zoom, .panX = pan, .panY = -pan})});
            EXPECT_EQ(renderCanvas(kSize, input, 1).size(), kSize.toSize()) << int(mode) << ' ' << zoom << ' ' << pan;
        }
}

// Angles far beyond a turn, as a hand-edited file may hold them, paint and end.
TEST(CanvasPaint, HugeAnglesPaintAndEnd) {
    for (const ViewMode mode : {ViewMode::bar, ViewMode::circular})
        for (const auto &[start, duration] : {std::pair(-720.0, 1e308), std::pair(1e17, 1e17), std::pair(0.0, -1e300)}) {
            PaintInput input = busyChart(mode);
            input.project.actions.replace(0, input.project.actions[0].copyWith({.startAngle = start, .durationAngle = duration}));
            EXPECT_EQ(renderCanvas(kSize, input, 1).size(), kSize.toSize()) << int(mode) << ' ' << start << ' ' << duration;
        }
}
