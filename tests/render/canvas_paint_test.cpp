#include "render/canvas_paint.h"
#include "render/frame_tiles.h"
#include "render/shape_fill.h"

#include "state/critical_chain.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <algorithm>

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

// The canvas painted by one painter over the whole image.
QImage onePainter(const PaintInput &input) {
    QImage image(kSize.toSize(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    paintCanvas(painter, kSize, input);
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

// The busy chart through a series of edits and view changes, and back.
QList<std::pair<const char *, PaintInput>> editSteps(ViewMode mode) {
    const PaintInput base = busyChart(mode);
    const auto edited = [&](auto change) {
        PaintInput input = base;
        ActionList actions = input.project.actions;
        ViewState view = input.project.viewState;
        change(actions, view, input);
        input.project = input.project.copyWith({.actions = actions, .viewState = view});
        return input;
    };
    return {
        {"first paint", base},
        {"moved", edited([](ActionList &a, ViewState &, PaintInput &) {
             a.replace(4, a[4].copyWith({.startAngle = a[4].startAngle + 10}));
         })},
        {"dragged with its guide", edited([](ActionList &a, ViewState &, PaintInput &in) {
             a.replace(4, a[4].copyWith({.startAngle = a[4].startAngle + 11}));
             in.guideAngle = a[4].startAngle;
             in.dropLane = 3;
         })},
        {"recoloured", edited([](ActionList &a, ViewState &, PaintInput &) {
             a.replace(6, a[6].copyWith({.color = 0xFF102030}));
         })},
        {"selected", edited([](ActionList &, ViewState &, PaintInput &in) { in.selectedIds = {QStringLiteral("A3")}; })},
        {"nothing critical", edited([](ActionList &, ViewState &, PaintInput &in) {
             in.criticalIds = {};
             in.criticalEdges = {};
         })},
        {"dark", edited([](ActionList &, ViewState &, PaintInput &in) { in.tokens = Tokens::dark(); })},
        {"zoomed and panned", edited([](ActionList &, ViewState &v, PaintInput &) {
             v = v.copyWith({.zoom = 1.25, .panX = 17.3, .panY = -8.6});
         })},
        {"zoomed, moved", edited([](ActionList &a, ViewState &v, PaintInput &) {
             v = v.copyWith({.zoom = 1.25, .panX = 17.3, .panY = -8.6});
             a.replace(40, a[40].copyWith({.durationAngle = 77}));
         })},
        {"zoomed, removed", edited([](ActionList &a, ViewState &v, PaintInput &) {
             v = v.copyWith({.zoom = 1.25, .panX = 17.3, .panY = -8.6});
             a.removeAt(40);
         })},
        {"as at first", base},
    };
}

} // namespace

TEST(CanvasPaint, RepaintsAfterEditsMatchAFreshPaint) {
    // Shapes painted again where they were are blended from what the
    // painting threads kept: after each edit the canvas must be what a
    // painter with an empty cache makes of it.
    for (const auto &[what, input] : editSteps(ViewMode::circular)) {
        const QImage repainted = renderCanvas(kSize, input, 1);
        RasterCache empty;
        const RasterCache::Use use(empty);
        EXPECT_LE(worstDifference(repainted, onePainter(input)), 1) << what;
    }
}

TEST(CanvasPaint, PaintingOverTheLastFrameMatchesAWholePaint) {
    // The canvas widget paints each frame over the last one, only the tiles
    // that changed: every frame must be the one painted whole, pixel for
    // pixel, also when the same step is painted twice.
    for (const ViewMode mode : {ViewMode::bar, ViewMode::circular}) {
        QImage over(kSize.toSize(), QImage::Format_RGB32);
        FrameTiles tiles;
        for (const auto &[what, input] : editSteps(mode))
            for (int twice = 0; twice < 2; ++twice) {
                paintCanvas(over, kSize, input, &tiles);
                QImage whole(kSize.toSize(), QImage::Format_RGB32);
                paintCanvas(whole, kSize, input);
                EXPECT_TRUE(over == whole) << int(mode) << " " << what << " " << twice;
            }
    }
}

TEST(CanvasPaint, WhatIsKeptNeverChangesTheFrame) {
    // A cache without room for anything, a cleared one and one that kept
    // the frame before all paint the same pixels.
    const PaintInput input = busyChart();
    RasterCache kept;
    const RasterCache::Use use(kept);
    const QImage first = onePainter(input);
    EXPECT_EQ(onePainter(input), first) << "kept";
    kept.clear();
    EXPECT_EQ(onePainter(input), first) << "cleared";
    RasterCache none(0);
    const RasterCache::Use useNone(none);
    EXPECT_EQ(onePainter(input), first) << "no budget";
    EXPECT_EQ(onePainter(input), first) << "no budget, again";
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
