#include "ui/overlays/overlay_placement.h"

#include "layout/layout.h"
#include "ui/overlays/overlay_previews.h"

#include <algorithm>
#include <cmath>

namespace tamsel {

namespace {
constexpr double kMargin = 18;
constexpr double kTitleHeight = 52;
constexpr double kColumnTop = 70;
constexpr double kColumnWidth = 268;
constexpr double kMinColumn = 160; // shorter, the column would show hardly a card: it gives way
constexpr double kPreviewTop = 70; // a preview never reaches up into the title
constexpr double kBottom = 12;
constexpr double kToolbarTop = 120;
constexpr double kToolbarRight = 16;
constexpr double kClear = 8;       // between a card and the dial's marks
// Beyond the angle labels' centres: half a label and the time line beside it.
constexpr double kLabelRoom = 24;

using Span = DialMarks::Span;

// The extent along a band of a disc whose centre is `along` on it and `across` off
// it, the band running from a0 to a1 across.
std::optional<Span> discSpan(double along, double across, double r, double a0, double a1) {
    const double off = across - std::clamp(across, a0, a1);
    if (std::abs(off) >= r) return std::nullopt;
    const double half = std::sqrt(r * r - off * off);
    return Span{along - half, along + half};
}

bool overlaps(Span s, double lo, double hi) { return s.first < hi && s.second > lo; }

} // namespace

QList<Span> DialMarks::alongX(double y0, double y1) const {
    QList<Span> spans;
    if (const auto s = discSpan(center.x(), center.y(), radius, y0, y1)) spans << *s;
    if (overlaps({startLabel.top(), startLabel.bottom()}, y0, y1)) spans << Span{startLabel.left(), startLabel.right()};
    return spans;
}

QList<Span> DialMarks::alongY(double x0, double x1) const {
    QList<Span> spans;
    if (const auto s = discSpan(center.y(), center.x(), radius, x0, x1)) spans << *s;
    if (overlaps({startLabel.left(), startLabel.right()}, x0, x1)) spans << Span{startLabel.top(), startLabel.bottom()};
    return spans;
}

DialMarks dialMarks(const CircularLayout &layout, const ViewState &view, QSizeF startLabelSize) {
    using namespace circularGeom;
    // The canvas draws the layout through the view's zoom and pan.
    const auto onScreen = [&](QPointF p) { return QPointF(view.panX, view.panY) + p * view.zoom; };
    const QPointF c = layout.center();
    const double tickR = layout.tickR();
    QRectF label(QPointF(), startLabelSize * view.zoom);
    label.moveCenter(onScreen(c - QPointF(0, tickR + startMarkerGap + startLabelRise)));
    return {onScreen(c), (tickR + angleLabelGap + kLabelRoom) * view.zoom, label};
}

OverlayPlacement overlayPlacement(QSizeF area, double left, double right, bool circular,
                                  const std::optional<DialMarks> &dial) {
    const double w = area.width(), h = area.height();
    OverlayPlacement p;
    p.title = QRectF(left + kMargin, 12, std::max(0.0, w - left - right - 2 * kMargin), kTitleHeight);
    if (circular && w >= 1180 && h >= 760)
        p.sideColumn = QRectF(left + kMargin, kColumnTop, kColumnWidth, std::max(0.0, h - kColumnTop - kBottom));
    p.editTools = !circular && w >= 700;
    p.statsButton = p.editTools && w >= 820 && h >= 700;
    p.bottomLeft = QPointF(left + kMargin, h - kBottom);
    p.preview = w >= 1000 && h >= 680;
    p.previewBottomRight = QPointF(w - right - kMargin, h - kBottom);
    p.previewTop = kPreviewTop;
    if (circular) p.toolbarTopRight = QPointF(w - right - kToolbarRight, kToolbarTop);
    if (!dial) return p;

    // The title ends before the marks in its rows, the column above those in its strip,
    // and the preview grows up to just below them.
    QRectF &title = p.title;
    for (const Span &s : dial->alongX(title.top(), title.bottom()))
        if (overlaps(s, title.left(), title.right())) title.setRight(std::max(title.left(), s.first - kClear));
    if (QRectF *column = p.sideColumn ? &*p.sideColumn : nullptr) {
        for (const Span &s : dial->alongY(column->left(), column->right()))
            if (overlaps(s, column->top(), column->bottom()))
                column->setBottom(std::max(column->top(), s.first - kClear));
        if (column->height() < kMinColumn) p.sideColumn.reset();
    }
    const double previewLeft = p.previewBottomRight.x() - PreviewCard::kWidth;
    for (const Span &s : dial->alongY(previewLeft, p.previewBottomRight.x()))
        if (overlaps(s, p.previewTop, p.previewBottomRight.y())) p.previewTop = std::max(p.previewTop, s.second + kClear);
    return p;
}

} // namespace tamsel
