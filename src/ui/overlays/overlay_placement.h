#pragma once

#include <QPointF>
#include <QRectF>
#include <QSizeF>

#include <optional>

namespace tamsel {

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
    std::optional<QPointF> toolbarTopRight; // the floating toolbar of the circular view
};

// `area` is the canvas area, `left` and `right` the room kept free for panel rails.
OverlayPlacement overlayPlacement(QSizeF area, double left, double right, bool circular);

} // namespace tamsel
