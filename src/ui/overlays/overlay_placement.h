#pragma once

#include <QList>
#include <QPointF>
#include <QRectF>
#include <QSizeF>

#include <optional>
#include <utility>

namespace tamsel {

class CircularLayout;
struct ViewState;

// What the circular view draws around its rings, in the canvas area's pixels: a disc
// that holds the tick ring with its angle and time labels (and every link badge,
// which lie inside it), and the start marker's label above it.
struct DialMarks {
    QPointF center;
    double radius = 0;
    QRectF startLabel;

    using Span = std::pair<double, double>;
    // How far the marks reach along x within the rows y0…y1, and along y within the columns x0…x1.
    QList<Span> alongX(double y0, double y1) const;
    QList<Span> alongY(double x0, double x1) const;
};
// `startLabelSize` is the start label's text as the view's font sets it.
DialMarks dialMarks(const CircularLayout &layout, const ViewState &view, QSizeF startLabelSize);

// Where the overlay cards go on a canvas area of a given size. Sizes of the cards
// themselves follow from their content; this fixes which cards show and their anchors.
struct OverlayPlacement {
    QRectF title;                      // its height is the title's own
    std::optional<QRectF> sideColumn;  // circular legend, selected action, link types
    bool statsButton = false;          // bottom-left block, above the edit tools
    bool editTools = false;
    QPointF bottomLeft;                // anchor of the bottom-left block
    bool preview = false;              // a miniature of the other view mode
    QPointF previewBottomRight;
    double previewTop = 0;             // the preview may grow up to here
    std::optional<QPointF> toolbarTopRight; // the floating toolbar of the circular view
};

// `area` is the canvas area, `left` and `right` the room kept free for panel rails.
// With `dial`, the title, the side column and the preview keep clear of its marks.
OverlayPlacement overlayPlacement(QSizeF area, double left, double right, bool circular,
                                  const std::optional<DialMarks> &dial = std::nullopt);

} // namespace tamsel
