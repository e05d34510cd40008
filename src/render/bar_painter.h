#pragma once

#include "render/paint_input.h"
#include "render/paint_text.h"

#include <QColor>
#include <QList>
#include <QPointF>
#include <QPolygonF>
#include <QRectF>
#include <QSizeF>
#include <QTransform>

class QPainter;

namespace tamsel {

class BarLayout;

// Fills shapes given as convex polygons. Qt's raster engine hands a
// translucent fill of more than about a hundred spans to worker threads,
// which costs far more than the fill itself for shapes as small as a bar;
// filling tall shapes in bands of device rows keeps every fill below that.
// The bands meet on pixel boundaries, so the result is the same as one fill.
// Bands outside the device are skipped.
class BandFill {
public:
    explicit BandFill(QPainter &painter);

    QPainter &painter() const { return _p; }
    // The logical area the device shows (everything when it cannot be known).
    QRectF visible() const { return _visible; }
    bool isVisible(const QRectF &logical) const { return _visible.intersects(logical); }
    // Logical units per device pixel, for choosing how finely to flatten curves.
    double scale() const { return _scale; }

    // Fills a polygon (several shapes go into one polygon through
    // zero-width bridges, see barShapes::joined) at most `rows` device rows
    // at a time.
    void fill(const QPolygonF &shape, const QColor &color, int rows, Qt::FillRule rule = Qt::WindingFill) const;

private:
    QPainter &_p;
    QTransform _t;
    bool _banded = false;
    QRectF _device; // device pixels that can be painted
    QRectF _visible;
    double _scale = 1;
};

// The bar view: phase-zone band, rulers, cycle boundaries, one row per lane
// with its header and bars, dependency connectors and the drag guide, all in
// logical units with every position read from a BarLayout.
class BarPainter {
public:
    explicit BarPainter(PaintInput input) : _in(std::move(input)) {}

    const PaintInput &input() const { return _in; }
    // A fresh painter may hold anything new, so the canvas repaints whenever it gets one.
    bool shouldRepaint(const BarPainter &) const { return true; }

    void paint(QPainter &painter, QSizeF size) const;

private:
    void _phaseBand(const BandFill &f, const BarLayout &l) const;
    void _dropLaneHighlight(const BandFill &f, const BarLayout &l) const;
    void _ruler(QPainter &p, const BarLayout &l) const;
    void _cycleBoundaries(const BandFill &f, const BarLayout &l) const;
    void _rows(const BandFill &f, const BarLayout &l) const;
    void _laneHeader(const BandFill &f, int index, const QList<Action> &actions, double y) const;
    void _bar(const BandFill &f, const BarLayout &l, const Action &a) const;
    void _guide(const BandFill &f, const BarLayout &l) const;

    // Dependency connectors, drawn over the rows.
    void _deps(const BandFill &f, const BarLayout &l) const;
    void _arrow(QPainter &p, QPointF tip, QPointF direction, const QColor &color) const;
    void _chip(const BandFill &f, QPointF center, const QString &text, double width, const QColor &color,
               bool critical) const;

    void _text(QPainter &p, const QString &text, QPointF point, const QColor &color, double size,
               TextAlign align = TextAlign::left, int weight = 400) const;
    void _textMax(QPainter &p, const QString &text, QPointF point, const QColor &color, double maxWidth) const;
    void _textClipped(QPainter &p, const QString &text, QPointF center, const QColor &color,
                      double maxWidth) const;
    // Dashes of 6 with gaps of 6 from `from`, the last one cut at `to`; only
    // those the device shows are built.
    static void _dashedLine(const BandFill &f, QPointF from, QPointF to, const QColor &color, double width);
    QList<PhaseZone> _phaseZones() const;

    // The bottom of the cycle boundaries and the guide: below one row per action.
    static double _rowsBottom(const BarLayout &l);

    PaintInput _in;
};

// Shapes as single polygons for BandFill, curves flattened to a tenth of a
// device pixel at the given scale (device pixels per logical unit).
namespace barShapes {
// A rounded rectangle, clockwise on screen; radii beyond half a side shrink to it.
QPolygonF roundedRect(const QRectF &r, double radius, double scale);
// The band a pen of the given width draws along a rounded rectangle's edge.
QPolygonF roundedOutline(const QRectF &r, double radius, double width, double scale);
QPolygonF disc(QPointF center, double radius, double scale);
// The area a pen of the given width with round caps and mitred joins covers
// along a polyline without reversals.
QPolygonF polylineStroke(QList<QPointF> points, double width, double scale);
// Shapes turning the same way as one polygon: the bridges between them run
// there and back and cover nothing.
QPolygonF joined(const QList<QPolygonF> &shapes);
} // namespace barShapes

} // namespace tamsel
