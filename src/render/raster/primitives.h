#pragma once

#include "render/raster/fingerprint.h"

#include <QColor>
#include <QLineF>
#include <QList>
#include <QPointF>
#include <QPolygonF>
#include <QRectF>

#include <cmath>
#include <optional>

namespace tamsel {

// The shapes the painters draw, as values: each holds all that decides its
// pixels and nothing else, so that its fingerprint, taken over every field,
// tells when they change, and it says itself where it lies: within bounds()
// (logical units) grown by reach().

// Closed contours filled as one shape, each adding its winding.
struct Polygon {
    static constexpr ShapeKind kind = ShapeKind::polygon;
    QList<QPolygonF> contours;
    QColor color;
    Qt::FillRule rule = Qt::WindingFill;

    QRectF bounds() const {
        QRectF r;
        for (const QPolygonF &c : contours) r |= c.boundingRect();
        return r;
    }
    double reach() const { return 0; }
};

// A rounded rectangle, filled.
struct RoundedRect {
    static constexpr ShapeKind kind = ShapeKind::roundedRect;
    QRectF rect;
    double radius;
    QColor color;

    QRectF bounds() const { return rect.normalized(); }
    double reach() const { return 0; }
};

// The band a pen of the given width draws along a rounded rectangle's edge.
struct RoundedOutline {
    static constexpr ShapeKind kind = ShapeKind::roundedOutline;
    QRectF rect;
    double radius, width;
    QColor color;

    QRectF bounds() const { return rect.normalized(); }
    double reach() const { return width / 2; }
};

// The band a pen of the given width draws along the arc of radius r about
// center from angle a0 to a1 (degrees, 0° at twelve o'clock, clockwise).
struct ArcBand {
    static constexpr ShapeKind kind = ShapeKind::arc;
    QPointF center;
    double radius, a0, a1, width;
    bool roundCaps;
    QColor color;

    QRectF bounds() const;
    double reach() const { return width / 2; }
};

// A ring about a centre from radius inner to outer; a disc when inner is 0.
struct Ring {
    double inner, outer;
    QColor color;
};

// Rings and discs about one centre, each over the ones before.
struct Rings {
    static constexpr ShapeKind kind = ShapeKind::rings;
    QPointF center;
    QList<Ring> rings;

    QRectF bounds() const;
    double reach() const { return 0; }
};

// A line of straight runs and circular arcs (angles as for ArcBand), whose
// pieces may meet or cross.
struct Route {
    struct Arc {
        QPointF center;
        double radius, a0, a1;
    };
    QList<QLineF> runs;
    QList<Arc> arcs;
};

// A pen to draw a route with.
struct RoutePen {
    double width;
    QColor color;
};

// A route stroked with each pen in turn, round caps and joins.
struct RouteStroke {
    static constexpr ShapeKind kind = ShapeKind::route;
    Route route;
    QList<RoutePen> pens;

    QRectF bounds() const;
    double reach() const;
};

// One run of a stroked polyline: its band follows from its ends and the
// directions of the runs either side (the left normals), which turn its
// mitres, or the caps where the line ends.
struct PolylineRun {
    static constexpr ShapeKind kind = ShapeKind::polylineRun;
    double width;
    QColor color;
    QPointF from, to;
    std::optional<QPointF> before, after;

    QRectF bounds() const { return QRectF(from, to).normalized(); }
};

// The band a pen of the given width with round caps and mitred joins draws
// along a polyline without reversals, recorded run by run: a long line whose
// one end moves changes only the pixels about that end.
struct Polyline {
    static constexpr ShapeKind kind = ShapeKind::polyline;
    QList<QPointF> points; // no two alike in a row
    double width;
    QColor color;

    QRectF bounds() const { return QPolygonF(points).boundingRect(); }
    // Mitres reach out at most a whole width.
    double reach() const { return std::abs(width); }
    QList<PolylineRun> parts() const;
};

} // namespace tamsel
