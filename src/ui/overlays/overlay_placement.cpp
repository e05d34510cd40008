#include "ui/overlays/overlay_placement.h"

namespace tamsel {

namespace {
constexpr double kMargin = 18;
constexpr double kTitleHeight = 52;
constexpr double kColumnTop = 70;
constexpr double kColumnWidth = 268;
constexpr double kBottom = 12;
constexpr double kToolbarTop = 120;
constexpr double kToolbarRight = 16;
} // namespace

OverlayPlacement overlayPlacement(QSizeF area, double left, double right, bool circular) {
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
    if (circular) p.toolbarTopRight = QPointF(w - right - kToolbarRight, kToolbarTop);
    return p;
}

} // namespace tamsel
