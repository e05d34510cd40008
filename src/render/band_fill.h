#pragma once

#include <QColor>
#include <QList>
#include <QPointF>
#include <QPolygonF>
#include <QRectF>
#include <QTransform>

class QPainter;

namespace tamsel {

// Fills shapes given as polygons, the way the view painters draw nearly all
// they draw. Qt's raster engine hands a translucent fill of more than about a
// hundred spans to worker threads, which costs far more than the fill itself
// for shapes as small as a bar or a connector; translucent shapes are cut into
// bands of device rows (and a row with too many spans into columns) so that
// every fill stays below that. Its rasteriser also walks every edge once per
// band of about twenty rows it renders, so long edges are cut short and tall
// opaque shapes with many points go in bands too. The pieces meet on pixel
// boundaries, so the result is the same as one fill. Pieces outside the
// device are skipped.
class BandFill {
public:
    explicit BandFill(QPainter &painter);

    QPainter &painter() const { return _p; }
    // The logical area the device shows (everything when it cannot be known).
    QRectF visible() const { return _visible; }
    bool isVisible(const QRectF &logical) const { return _visible.intersects(logical); }
    // Device pixels per logical unit, for choosing how finely to flatten curves.
    double scale() const { return _scale; }

    // Several shapes go into one polygon through zero-width bridges (see
    // shapes::joined); with the winding rule their overlaps are filled once.
    void fill(const QPolygonF &shape, const QColor &color, Qt::FillRule rule = Qt::WindingFill) const;

private:
    void _draw(const QPolygonF &shape, Qt::FillRule rule) const;

    QPainter &_p;
    QTransform _t;
    bool _banded = false;
    QRectF _device; // device pixels that can be painted
    QRectF _visible;
    double _scale = 1;
};

// Shapes as single polygons for BandFill, curves flattened to a tenth of a
// device pixel at the given scale (device pixels per logical unit). All turn
// clockwise on screen.
namespace shapes {
// A rounded rectangle; radii beyond half a side shrink to it.
QPolygonF roundedRect(const QRectF &r, double radius, double scale);
// The band a pen of the given width draws along a rounded rectangle's edge.
QPolygonF roundedOutline(const QRectF &r, double radius, double width, double scale);
QPolygonF disc(QPointF center, double radius, double scale);
// The area a pen of the given width with round caps and mitred joins covers
// along a polyline without reversals.
QPolygonF polylineStroke(QList<QPointF> points, double width, double scale);
// The area a pen with flat caps covers along the segment from a to b.
QPolygonF segment(QPointF a, QPointF b, double width);
// The area a pen of the given width covers along the arc of radius r about c
// from angle a0 to a1 (degrees, 0° at twelve o'clock, clockwise; either
// way round), its ends round or flat.
QPolygonF arcBand(QPointF c, double r, double a0, double a1, double width, bool roundCaps, double scale);
// Several shapes as one polygon, each kept turning its own way: the bridges
// between them run there and back and cover nothing.
QPolygonF joined(const QList<QPolygonF> &shapes);
} // namespace shapes

} // namespace tamsel
