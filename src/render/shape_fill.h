#pragma once

#include "render/raster/primitives.h"

#include <QByteArray>
#include <QColor>
#include <QLineF>
#include <QList>
#include <QPair>
#include <QPoint>
#include <QPointF>
#include <QPolygonF>
#include <QRect>
#include <QRectF>
#include <QTransform>

#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <utility>
#include <vector>

class QPainter;
class QPainterPath;
class QPen;

namespace tamsel {

namespace raster {
struct RowRuns;
struct Store;
} // namespace raster

// The coverage of a shape in device pixels, kept to be blended again in any
// colour: text that shows frame after frame is rasterised once.
struct CoverageMask {
    QPoint origin; // the device pixel of the first byte
    int width = 0;
    int height = 0;
    QByteArray coverage;        // height rows of width bytes, 0…255
    QList<QPair<int, int>> ink; // per row, the columns from which to which it is not empty
};

// What a painting keeps of what it filled, to blend it again in the next
// frame instead of rasterising it anew: shapes' coverage by rows, the dial's
// rings, text masks; and the room the rasteriser reuses from shape to shape.
// It is used by one thread at a time: the canvas keeps one for each strip.
class RasterCache {
public:
    // budget: the bytes of coverage it keeps, shapes and masks together.
    explicit RasterCache(qsizetype budget = 40 << 20);
    ~RasterCache();
    RasterCache(const RasterCache &) = delete;
    RasterCache &operator=(const RasterCache &) = delete;

    qsizetype budget() const;
    void clear();

    // A mask kept under key, or null.
    const CoverageMask *mask(const QByteArray &key) const;
    // Whether a mask was asked for under key before; from now on it was.
    // Masks are worth making the second time: while the view zooms, none is.
    bool seenBefore(const QByteArray &key);
    // Keeps the mask under key; null when it is larger than the budget allows.
    const CoverageMask *keep(const QByteArray &key, CoverageMask mask);

private:
    friend class ShapeFill;
    std::unique_ptr<raster::Store> _store;
};

class ShapeFill;

// The shapes of a painting, recorded instead of filled by a ShapeFill made
// to record into it, each with the device pixels it may change
// and a fingerprint of what decides them: a frame painted again over the
// last one repaints only where the fingerprints differ.
class ShapeRecording {
public:
    // Pixels of a shape that depend on one part of it alone.
    struct Part {
        QRect device;
        quint64 fingerprint;
    };
    // Where shapes were recorded: the painter's transform to the device,
    // and the one it had when the ShapeFill was made.
    struct Placing {
        QTransform transform, made;
        quint64 fingerprint; // of the transform and the painter's opacity
    };
    struct Shape {
        QRect device; // the pixels it may change
        quint64 fingerprint;
        std::function<void(const ShapeFill &)> fill;
        quint32 placing; // in placings()
        // Where its parts are in parts(), when it was recorded in parts.
        quint32 firstPart = 0, partCount = 0;
    };

    const std::vector<Shape> &shapes() const { return _shapes; }
    // The parts of a shape recorded in parts, each with a fingerprint of its
    // own for the pixels it reaches; none for a shape recorded whole.
    std::span<const Part> parts(const Shape &shape) const {
        return std::span(_parts).subspan(shape.firstPart, shape.partCount);
    }
    // The placing of the shapes added next, kept unless it is the last one's.
    const Placing &place(const QTransform &transform, const QTransform &made, double opacity);
    void add(Shape shape, std::span<const Part> parts = {}) {
        shape.placing = quint32(_placings.size() - 1);
        shape.firstPart = quint32(_parts.size());
        shape.partCount = quint32(parts.size());
        _parts.insert(_parts.end(), parts.begin(), parts.end());
        _shapes.push_back(std::move(shape));
    }
    // Whether the shape may change a pixel within the clip (device pixels).
    bool reaches(const Shape &shape, const QRect &clip) const;
    // Fills, in order, the shapes that reach the clip, within it.
    void replay(QPainter &painter, const QRect &clip, RasterCache &cache) const;

private:
    std::vector<Shape> _shapes;
    std::vector<Part> _parts;
    std::vector<Placing> _placings;
    double _opacity = 1; // the last placing's
};

// Fills shapes given as polygons, the way the view painters draw nearly all
// they draw. On an image of 32-bit pixels (the canvas paints into one) the
// shapes are rasterised here, straight into the pixels, with the coverage of
// each pixel computed exactly and blended once. Qt's raster engine re-walks
// every edge of a shape for each band of a few dozen rows it renders and hands
// translucent fills of about a hundred spans on to worker threads; for a chart
// of long arcs and thousands of small shapes that costs several times the
// work itself. On other devices shapes go to QPainter::drawPolygon.
// Arcs, routes and rings painted again where they were before, as they are
// in every frame while the user selects or drags, are blended from what the
// painting thread kept of them.
class ShapeFill {
public:
    // Fills through the painter, keeping what it may in cache; records into
    // recording instead when one is given.
    ShapeFill(QPainter &painter, RasterCache &cache, ShapeRecording *recording = nullptr);
    // A fill that keeps nothing from one paint to the next.
    explicit ShapeFill(QPainter &painter);

    RasterCache &cache() const { return _cache; }
    // The logical area the device shows (everything when it cannot be known).
    QRectF visible() const { return _visible; }
    bool isVisible(const QRectF &logical) const { return _visible.intersects(logical); }
    // Device pixels per logical unit, for choosing how finely to flatten curves.
    double scale() const { return _scale; }
    // The whole device in logical units, as the device gives its size (in
    // device pixels or logical ones, both at least what shows; everything
    // when it gives none), and the part of it the clip lets show. None when
    // the painter's transform cannot be undone: nothing can show.
    struct DeviceArea {
        QRectF whole, shown;
    };
    std::optional<DeviceArea> deviceArea() const;
    // Turns and moves what is drawn until the Turn ends, as
    // QTransform::translate(at).rotate(degrees) on the transform before.
    class Turn {
    public:
        Turn(const ShapeFill &fill, QPointF at, double degrees);
        ~Turn();
        Turn(const Turn &) = delete;
        Turn &operator=(const Turn &) = delete;

    private:
        QPainter &_p;
        QTransform _before;
    };

    // Fills a shape given in the painter's current coordinates.
    void fill(const QPolygonF &shape, const QColor &color, Qt::FillRule rule = Qt::WindingFill) const;
    // Fills closed contours as one shape, each adding its winding: shapes
    // turning the same way overlap without being blended twice.
    void fill(const QList<QPolygonF> &contours, const QColor &color, Qt::FillRule rule = Qt::WindingFill) const;

    // The band a pen of the given width with round caps and mitred joins
    // draws along a polyline without reversals, as shapes::polylineStroke
    // gives it.
    void strokePolyline(const QList<QPointF> &points, double width, const QColor &color) const;

    // A rounded rectangle, and the band a pen of the given width draws along
    // its edge, as shapes::roundedRect and shapes::roundedOutline give them.
    // Straight into an image that is only scaled alike both ways and moved,
    // they are computed from each pixel's distance to the edge instead.
    void fillRoundedRect(const QRectF &rect, double radius, const QColor &color) const;
    void strokeRoundedRect(const QRectF &rect, double radius, double width, const QColor &color) const;

    // The band a pen of the given width draws along the arc of radius r
    // about c from angle a0 to a1, as shapes::arcBand gives it, computed
    // from each pixel's distance to the circle and the ends on the same
    // terms as the rounded rectangle.
    void fillArc(QPointF c, double r, double a0, double a1, double width, bool roundCaps, const QColor &color) const;

    // Fills rings and discs about one centre, each over the ones before, on
    // the terms fillArc has for whole circles. Straight into an image that is
    // only scaled alike both ways and moved, it is one pass over the rows:
    // between the radii where some ring's edge passes, every pixel has the
    // same colour.
    void fillRings(QPointF c, const QList<Ring> &rings) const;

    // Strokes the route with each pen in turn (a faint wide glow, then the
    // line on it, say), with round caps and joins. Where its pieces meet or
    // cross nothing is blended twice: straight into an image that is only
    // scaled alike both ways and moved, each pixel's coverage comes from its
    // distance to the nearest piece, one pass for all the pens.
    void strokeRoute(const Route &route, const QList<RoutePen> &pens) const;

    // Draws a shape given as a value (see primitives.h), in the painter's
    // current coordinates; while recording, the value is recorded instead.
    // Any aggregate with a kind, bounds() and reach() that paints itself
    // (void paint(const ShapeFill &) const) draws so as one shape: fills that
    // change together, a chip and its label say, cost one record, not one each.
    template <typename Shape>
    void draw(const Shape &shape) const {
        if (_recording) _record(shape);
        else _paint(shape);
    }

    // Whether shapes are recorded instead of filled.
    bool recording() const { return _recording; }

    // Whether a pen of the given width is thin enough for Qt to draw
    // straight onto the device, far faster than any polygon: off an image's
    // pixels, at most one device pixel wide, the device not turned or scaled.
    bool thinPen(double width) const;
    // Strokes the path with a pen thin enough (thinPen) through Qt; any
    // other as the polygons of its stroke.
    void stroke(const QPainterPath &path, const QPen &pen) const;

    // Whether fills go straight into an image's pixels, where masks can be blended.
    bool direct() const;
    // Whether a fill over the device rectangle may change a pixel; only when direct.
    bool reaches(const QRectF &device) const { return QRectF(_clip).intersects(device); }
    // The mask of contours given in device pixels, filled by the winding rule.
    CoverageMask mask(const QList<QPolygonF> &deviceContours) const;
    // Blends a mask, moved by offset device pixels, in the colour; only when direct.
    void fill(const CoverageMask &mask, QPoint offset, const QColor &color) const;
    // Fills the contours as blending their mask would, without making it:
    // for a shape seen once. False (nothing filled) when not direct or
    // when the mask would be empty.
    bool fillAsMask(const QList<QPolygonF> &deviceContours, QPoint offset, const QColor &color) const;

private:
    // Text alone reaches the painter: off the canvas it is Qt's glyphs, and
    // it is measured by the device's font metrics.
    friend class TextAccess;

    // A part of a shape recorded in parts: the shape's pixels within its
    // bounds, grown by the shape's reach, depend on what alone (with what of
    // the other parts that reach them).
    struct Part {
        QRectF bounds;
        Fingerprint what;
    };
    // Records the shape, its device pixels found from its bounds and reach,
    // its fingerprint from every field of it, and so each of its parts' when
    // it has them; replayed, it is painted as it would have been.
    template <typename Shape>
    void _record(const Shape &shape) const {
        std::vector<Part> parts;
        if constexpr (requires { shape.parts(); }) {
            const auto own = shape.parts();
            parts.reserve(size_t(own.size()));
            for (const auto &part : own) parts.push_back({part.bounds(), Fingerprint() << part.kind << part});
        }
        // The parts' fingerprints stand for the whole one's.
        Fingerprint what;
        if (parts.empty()) what << Shape::kind << shape;
        _record(shape.bounds(), shape.reach(), what, [shape](const ShapeFill &f) { f._paint(shape); }, parts);
    }
    // Records a shape that lies within bounds (in the painter's coordinates)
    // grown by reach logical units, under what with the painter's transform
    // added, or in parts.
    void _record(const QRectF &bounds, double reach, Fingerprint what, std::function<void(const ShapeFill &)> fill,
                 std::span<const Part> parts) const;
    template <typename Shape>
    void _paint(const Shape &shape) const {
        shape.paint(*this);
    }
    void _paint(const Polygon &s) const { fill(s.contours, s.color, s.rule); }
    void _paint(const RoundedRect &s) const { fillRoundedRect(s.rect, s.radius, s.color); }
    void _paint(const RoundedOutline &s) const { strokeRoundedRect(s.rect, s.radius, s.width, s.color); }
    void _paint(const ArcBand &s) const { fillArc(s.center, s.radius, s.a0, s.a1, s.width, s.roundCaps, s.color); }
    void _paint(const Rings &s) const { fillRings(s.center, s.rings); }
    void _paint(const RouteStroke &s) const { strokeRoute(s.route, s.pens); }
    void _paint(const Polyline &s) const { strokePolyline(s.points, s.width, s.color); }

    void _fill(const QPolygonF *contours, qsizetype count, const QColor &color, Qt::FillRule rule) const;
    // The rounded rectangle's fill (width 0) or pen band; false when it must go as polygons.
    bool _roundedRect(const QRectF &rect, double radius, double width, const QColor &color) const;
    bool _arc(QPointF c, double r, double a0, double a1, double width, bool roundCaps, const QColor &color) const;
    bool _route(const Route &route, const QList<RoutePen> &pens) const;
    bool _rings(QPointF c, const QList<Ring> &rings) const;
    // The coverage of a shape over device rows top to bottom, with levels for
    // inks pens, as record finds it for the rows it is given. key is what
    // places the shape in device pixels: a shape painted again in the same
    // place is only blended again.
    const raster::RowRuns &_rowRuns(const QByteArray &key, int top, int bottom, int inks,
                                    const std::function<void(raster::RowRuns &)> &record) const;
    // Blends the runs within the clip, ink i in colors[i].
    void _blend(const raster::RowRuns &runs, const QColor *colors) const;
    // The device scale when the painter only scales alike both ways and
    // moves, straight into an image; else 0.
    double _uniformScale() const;

    ShapeFill(QPainter &painter, std::unique_ptr<RasterCache> own);

    std::unique_ptr<RasterCache> _own; // when it keeps nothing
    QPainter &_p;
    RasterCache &_cache;
    ShapeRecording *_recording;
    raster::Store &_store;
    uchar *_bits = nullptr; // the image's pixels, written directly when set
    qsizetype _stride = 0;
    int _width = 0; // pixels in a row
    int _height = 0;
    quint32 _opaqueBits = 0; // alpha forced on in an image without it
    QRect _clip;              // the device pixels a fill may change
    QRectF _visible;
    double _scale = 1;
    QTransform _made; // the painter's transform to the device when made
};

// Shapes as single polygons for ShapeFill, curves flattened to a tenth of a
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
// The unit normal on the left of the run from a to b, which with the runs'
// ends places a polyline's band.
QPointF leftNormal(QPointF a, QPointF b);
// The area a pen with flat caps covers along the segment from a to b.
QPolygonF segment(QPointF a, QPointF b, double width);
// The area a pen of the given width covers along the arc of radius r about c
// from angle a0 to a1 (degrees, 0° at twelve o'clock, clockwise; either
// way round), its ends round or flat.
QPolygonF arcBand(QPointF c, double r, double a0, double a1, double width, bool roundCaps, double scale);
// The smallest rectangle holding the arc (its centre line).
QRectF arcBounds(QPointF c, double r, double a0, double a1);
} // namespace shapes

} // namespace tamsel
