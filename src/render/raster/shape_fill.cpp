#include "render/shape_fill.h"

#include "render/raster/blend.h"
#include "render/raster/coverage.h"
#include "render/raster/pixels.h"
#include "render/raster/store.h"

#include <QImage>
#include <QPaintDevice>
#include <QPainter>
#include <QPainterPath>
#include <QPainterPathStroker>
#include <QPen>
#include <QTransform>
#include <QVarLengthArray>
#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace tamsel {

using namespace raster;

ShapeFill::ShapeFill(QPainter &painter, RasterCache &cache, ShapeRecording *recording)
    : _p(painter), _cache(cache), _recording(recording), _store(*cache._store) {
    constexpr double huge = 1e9;
    const QTransform t = painter.deviceTransform();
    _made = t;
    _scale = t.type() <= QTransform::TxScale ? std::abs(t.m22()) : std::sqrt(std::abs(t.determinant()));
    if (!(_scale > 0)) _scale = 1;
    QPaintDevice *d = painter.device();
    QRectF device(-huge, -huge, 2 * huge, 2 * huge);
    // Images and pixmaps measure themselves in device pixels; for other
    // devices only a clip tells what can show.
    if (d && (d->devType() == QInternal::Image || d->devType() == QInternal::Pixmap))
        device = QRectF(0, 0, d->width(), d->height());
    const bool rectClip = !painter.hasClipping() || painter.clipRegion().rectCount() <= 1;
    if (painter.hasClipping()) device &= t.mapRect(painter.clipBoundingRect());
    bool invertible = false;
    const QTransform toLogical = t.inverted(&invertible);
    _visible = invertible && device.width() < huge ? toLogical.mapRect(device) : QRectF(-huge, -huge, 2 * huge, 2 * huge);
    if (painter.hasClipping()) _visible &= painter.clipBoundingRect();

    // Pixels are written directly into an image of one the blending
    // serves, unless a clip of several pieces or a copy of the image that
    // shares its pixels stands in the way.
    if (d && d->devType() == QInternal::Image && rectClip) {
        auto *image = static_cast<QImage *>(d);
        const QImage::Format f = image->format();
        if ((f == QImage::Format_ARGB32_Premultiplied || f == QImage::Format_RGB32) && image->isDetached()) {
            _bits = image->bits();
            _stride = image->bytesPerLine();
            _width = image->width();
            _height = image->height();
            _opaqueBits = f == QImage::Format_RGB32 ? 0xff000000u : 0;
            // A pixel counts as inside the clip when its centre is.
            const QRectF c = device & QRectF(image->rect());
            _clip = QRect(QPoint(int(std::lround(c.left())), int(std::lround(c.top()))),
                          QPoint(int(std::lround(c.right())) - 1, int(std::lround(c.bottom())) - 1));
        }
    }
}

ShapeFill::ShapeFill(QPainter &painter) : ShapeFill(painter, std::make_unique<RasterCache>(0)) {}

ShapeFill::ShapeFill(QPainter &painter, std::unique_ptr<RasterCache> own) : ShapeFill(painter, *own) {
    _own = std::move(own);
}

std::optional<ShapeFill::DeviceArea> ShapeFill::deviceArea() const {
    bool invertible = false;
    const QTransform toLogical = _p.worldTransform().inverted(&invertible);
    if (!invertible) return std::nullopt;
    const QPaintDevice *d = _p.device();
    const QSizeF size(d ? d->width() : 0, d ? d->height() : 0);
    const QRectF whole =
        size.isEmpty() ? QRectF(QPointF(-1e9, -1e9), QSizeF(2e9, 2e9)) : toLogical.mapRect(QRectF(QPointF(), size));
    return DeviceArea{whole, _p.hasClipping() ? whole & _p.clipBoundingRect() : whole};
}

ShapeFill::Turn::Turn(const ShapeFill &fill, QPointF at, double degrees) : _p(fill._p), _before(_p.worldTransform()) {
    _p.setWorldTransform(QTransform(_before).translate(at.x(), at.y()).rotate(degrees));
}

ShapeFill::Turn::~Turn() { _p.setWorldTransform(_before); }

bool ShapeFill::thinPen(double width) const {
    return !direct() && !_recording && width * _scale <= 1 && _p.deviceTransform().type() <= QTransform::TxTranslate;
}

void ShapeFill::stroke(const QPainterPath &path, const QPen &pen) const {
    if (thinPen(pen.widthF())) {
        _p.strokePath(path, pen);
        return;
    }
    QPainterPathStroker stroker(pen);
    fill(stroker.createStroke(path).toFillPolygons(), pen.color());
}

double ShapeFill::_uniformScale() const {
    const QTransform t = _p.deviceTransform();
    if (!direct() || t.type() > QTransform::TxScale || t.m11() != t.m22() || !(t.m11() > 0)) return 0;
    return t.m11();
}

const RowRuns &ShapeFill::_rowRuns(const QByteArray &key, int top, int bottom, int inks,
                                  const std::function<void(RowRuns &)> &record) const {
    const int from = std::max(top, _clip.top()), to = std::min(bottom, _clip.bottom() + 1);
    static const RowRuns none;
    if (from >= to) return none;
    // The columns recorded are the clip's, so they place the shape too.
    ShapeKey place;
    place << _clip.left() << _clip.right() << inks;
    const QByteArray k = key + place.bytes();
    if (const RowRuns *r = _store.runs.object(k); r && r->top <= from && to <= r->bottom) return *r;
    RowRuns &scratch = _store.scratch;
    const size_t hash = qHash(k);
    // A shape seen for the first time, as all are while the view zooms, is
    // recorded for this paint's rows only; the margin pays only for one kept.
    if (!_store.seen.contains(hash)) {
        if (_store.seen.size() >= Store::kSeenShapes) _store.seen.clear();
        _store.seen.insert(hash);
        scratch.reset(from, to, inks);
        record(scratch);
        scratch.startRow(scratch.bottom);
        return scratch;
    }
    scratch.reset(std::max({top, from - kRowRunMargin, 0}), std::min({bottom, to + kRowRunMargin, _height}), inks);
    record(scratch);
    scratch.startRow(scratch.bottom);
    const qsizetype cost = scratch.bytes();
    if (cost > _store.runs.maxCost()) return scratch;
    auto *runs = new RowRuns(scratch);
    _store.runs.insert(k, runs, cost);
    return *runs;
}

void ShapeFill::_blend(const RowRuns &runs, const QColor *colors) const {
    QVarLengthArray<Blender, 4> blenders;
    for (int i = 0; i < runs.inks; ++i) blenders.append(Blender::of(colors[i], _p.opacity(), _opaqueBits));
    const int top = std::max(runs.top, _clip.top()), bottom = std::min(runs.bottom, _clip.bottom() + 1);
    for (int y = top; y < bottom; ++y) {
        quint32 *line = reinterpret_cast<quint32 *>(_bits + y * _stride);
        const qsizetype first = runs.rows[size_t(y - runs.top)], last = runs.rows[size_t(y - runs.top + 1)];
        // Shapes run on into rows that the image's size keeps far from the
        // cache: they are fetched a few rows ahead.
        if (y + 8 < bottom)
            for (qsizetype k = first; k < last; ++k) prefetchForWrite(line + 8 * _stride / 4 + runs.runs[size_t(k)].x);
        for (qsizetype k = first; k < last; ++k) {
            const RowRuns::Run &run = runs.runs[size_t(k)];
            if (run.levels < 0) {
                for (const Blender &b : blenders) b.span(line + run.x, run.n, 255);
                continue;
            }
            const quint8 *levels = runs.levels.data() + run.levels;
            for (const Blender &b : blenders) {
                for (int x = 0; x < run.n; x += 4) {
                    quint32 l;
                    std::memcpy(&l, levels + x, 4);
                    if (l) b.quad(line + run.x + x, std::min(run.n - x, 4), l, run.x + x + 4 <= _width);
                }
                levels += RowRuns::padded(run.n);
            }
        }
    }
}

bool ShapeFill::direct() const {
    return _bits && !_clip.isEmpty() && _p.compositionMode() == QPainter::CompositionMode_SourceOver;
}

void ShapeFill::fill(const QPolygonF &shape, const QColor &color, Qt::FillRule rule) const {
    _fill(&shape, 1, color, rule);
}

void ShapeFill::fill(const QList<QPolygonF> &contours, const QColor &color, Qt::FillRule rule) const {
    _fill(contours.constData(), contours.size(), color, rule);
}

void ShapeFill::strokePolyline(const QList<QPointF> &points, double width, const QColor &color) const {
    if (_recording) {
        // Recorded by its points: the outline is made only where it is filled.
        QList<QPointF> line = points;
        line.erase(std::unique(line.begin(), line.end()), line.end());
        _record(Polyline{line, width, color});
        return;
    }
    fill(shapes::polylineStroke(points, width, _scale), color);
}

void ShapeFill::_fill(const QPolygonF *contours, qsizetype count, const QColor &color, Qt::FillRule rule) const {
    if (color.alpha() == 0) return;
    if (_recording) {
        _record(Polygon{QList<QPolygonF>(contours, contours + count), color, rule});
        return;
    }
    if (!direct()) {
        for (qsizetype k = 0; k < count; ++k)
            if (!std::all_of(contours[k].cbegin(), contours[k].cend(), finite)) return;
        _p.setPen(Qt::NoPen);
        _p.setBrush(color);
        if (count == 1) {
            _p.drawPolygon(contours[0], rule);
            return;
        }
        QPainterPath path;
        path.setFillRule(rule);
        for (qsizetype k = 0; k < count; ++k) path.addPolygon(contours[k]);
        _p.drawPath(path);
        return;
    }
    QList<QPolygonF> &device = _store.device;
    const QTransform t = _p.deviceTransform();
    device.resize(count);
    for (qsizetype k = 0; k < count; ++k) device[k] = t.map(contours[k]);
    const std::optional<QRectF> bounds = boundsOf(device);
    if (!bounds || !reaches(*bounds)) return;
    const Blender blender = Blender::of(color, _p.opacity(), _opaqueBits);
    // Swept across the image's every column and cut to the clip's after:
    // an edge cut at a side of the clip sums its coverage in another order,
    // and a pixel must not depend on which tiles are painted with it.
    const QRect across(0, _clip.top(), _width, _clip.height());
    const int left = _clip.left(), right = _clip.right() + 1;
    rasterise(_store.rows, device, {}, *bounds, across, rule, [&](int y, int x, int n, int c) {
        const int from = std::max(x, left), to = std::min(x + n, right);
        if (from >= to) return;
        quint32 *line = reinterpret_cast<quint32 *>(_bits + y * _stride);
        if (to - from == 1) blender.pixel(line[from], c);
        else blender.span(line + from, to - from, c);
    });
}

namespace {

// Where the mask of contours in device pixels lies: its first device pixel
// and its columns and rows; nothing when a point is not a number, or the
// shape is too large to keep.
struct MaskArea {
    QPoint origin;
    int width, height;
};

std::optional<MaskArea> maskArea(const QList<QPolygonF> &contours) {
    const std::optional<QRectF> bounds = boundsOf(contours);
    if (!bounds || bounds->isEmpty() || bounds->width() * bounds->height() > (1 << 22)) return std::nullopt;
    const QPoint origin(int(std::floor(bounds->left())), int(std::floor(bounds->top())));
    return MaskArea{origin, int(std::ceil(bounds->right())) - origin.x(), int(std::ceil(bounds->bottom())) - origin.y()};
}

} // namespace

CoverageMask ShapeFill::mask(const QList<QPolygonF> &deviceContours) const {
    const std::optional<MaskArea> area = maskArea(deviceContours);
    if (!area) return {};
    CoverageMask m{area->origin, area->width, area->height, QByteArray(qsizetype(area->width) * area->height, 0),
                   QList<QPair<int, int>>(area->height)};
    _store.maskRows.cover(deviceContours, -m.origin, m.width, m.height, reinterpret_cast<uchar *>(m.coverage.data()),
                          m.ink.data());
    return m;
}

bool ShapeFill::fillAsMask(const QList<QPolygonF> &deviceContours, QPoint offset, const QColor &color) const {
    const std::optional<MaskArea> area = maskArea(deviceContours);
    if (!area || !direct()) return false;
    if (color.alpha() == 0 || !reaches(QRectF(area->origin + offset, QSizeF(area->width, area->height)))) return true;
    // Made whole, whatever of it the clip shows, and blended as a kept mask
    // is: the pixels come out the same either way.
    CoverageMask &m = _store.mask;
    m.origin = area->origin;
    m.width = area->width;
    m.height = area->height;
    if (m.coverage.size() < qsizetype(m.width) * m.height) m.coverage.resize(qsizetype(m.width) * m.height);
    m.ink.resize(m.height);
    _store.maskRows.cover(deviceContours, -m.origin, m.width, m.height, reinterpret_cast<uchar *>(m.coverage.data()),
                          m.ink.data());
    fill(m, offset, color);
    return true;
}

void ShapeFill::fill(const CoverageMask &mask, QPoint offset, const QColor &color) const {
    if (!direct() || color.alpha() == 0) return;
    const Blender blender = Blender::of(color, _p.opacity(), _opaqueBits);
    const QPoint at = mask.origin + offset;
    const int top = std::max(at.y(), _clip.top()), bottom = std::min(at.y() + mask.height, _clip.bottom() + 1);
    for (int y = top; y < bottom; ++y) {
        const int row = y - at.y();
        const int from = std::max(mask.ink[row].first, _clip.left() - at.x());
        const int to = std::min(mask.ink[row].second, _clip.right() + 1 - at.x());
        const uchar *coverage = reinterpret_cast<const uchar *>(mask.coverage.constData()) + qsizetype(row) * mask.width;
        quint32 *line = reinterpret_cast<quint32 *>(_bits + y * _stride) + at.x();
        for (int x = from; x < to; x += 4) {
            const int n = std::min(to - x, 4);
            // Four at once where the row has them: quad() leaves out those past n.
            quint32 levels = 0;
            if (x + 4 <= mask.width) std::memcpy(&levels, coverage + x, 4);
            else std::memcpy(&levels, coverage + x, size_t(n));
            if (levels) blender.quad(line + x, n, qFromLittleEndian(levels), at.x() + x + 4 <= _width);
        }
    }
}

} // namespace tamsel
