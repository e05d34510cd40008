#include "render/canvas_paint.h"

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

} // namespace

TEST(CanvasPaint, StripsOnAllCoresMakeTheCanvas) {
    // The image painted in strips on threads is, to a level of rounding, the
    // one a single painter paints over the whole canvas: no line jogs where
    // a strip ends, and no label depends on what its thread drew before.
    for (const ViewMode mode : {ViewMode::bar, ViewMode::circular}) {
        const PaintInput input = busyChart(mode);
        const QImage strips = renderCanvas(kSize, input, 1);
        const QImage whole = onePainter(input);
        int worst = 0;
        for (int y = 0; y < whole.height(); ++y)
            for (int x = 0; x < whole.width(); ++x) {
                const QRgb u = strips.pixel(x, y), v = whole.pixel(x, y);
                worst = std::max({worst, std::abs(qRed(u) - qRed(v)), std::abs(qGreen(u) - qGreen(v)),
                                  std::abs(qBlue(u) - qBlue(v))});
            }
        EXPECT_LE(worst, 1) << int(mode);
    }
}
