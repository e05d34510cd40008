#include "render/bar_painter.h"

#include "layout/layout.h"
#include "model/numbers.h"
#include "model/units.h"
#include "theme/tokens.h"

#include <QHash>
#include <QPaintDevice>
#include <QPainter>
#include <QPainterPath>
#include <QVarLengthArray>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <tuple>
#include <vector>

namespace tamsel {

namespace {

// Drawing details of the bar view that no hit test or export needs to share.
namespace look {
constexpr double zoneRadius = 6;
constexpr double zoneMinWidth = 2;
constexpr double zoneNameMinWidth = 26;  // narrower zones show no name
constexpr double zoneNamePadding = 10;
constexpr double stripeRadius = 10;
constexpr double highlightWidth = 1.4;
constexpr double dashedWidth = 1.4;      // cycle boundaries and the guide
constexpr double dash = 6;
constexpr double dashGap = 6;
constexpr double rowAbove = 8;           // a lane's drawing reaches this far above its row top …
constexpr double rowBelow = 44;          // … and this far below (the header's second line)
constexpr double swatchTop = 8;          // below the row top
constexpr double swatchBottom = 26;
constexpr double swatchRadius = 5;
constexpr double titleTop = 2;
constexpr int titleLines = 2;
constexpr double barRadius = 8;
constexpr double shadowDx = 1.5;
constexpr double shadowDy = 2;
constexpr double wrapMinWidth = 2;
constexpr double labelInset = 10;        // bar label from the bar's edge, inside or out
constexpr double labelFitPadding = 20;   // a bar holds its label when this much wider
constexpr double labelOutsideRoom = 190; // room needed right of a bar for its label
constexpr double wrapNoteGap = 18;

// Connectors.
constexpr double chipHeight = 15;
constexpr double chipRadius = 5;
constexpr double chipPadding = 14;
constexpr double chipStarRoom = 15;
constexpr double chipTextInset = 7;
constexpr double chipStarTextInset = 16;
constexpr double chipStarInset = 8;
constexpr double chipStarRadius = 6;
constexpr double chipLift = 20;          // same-row chips sit this far above the bar centres
constexpr double chipBesideTip = 6;      // a chip that does not fit between the ends goes beside the tip
constexpr double chipFitSameRow = 8;     // room beyond the chip width needed between the ends
constexpr double chipFitNeighbour = 10;
constexpr double chipAboveDetour = 12;
constexpr double endGap = 2;             // same-row connectors start and end this far off the bars
constexpr double tipInset = 14;          // arrow tips sit this far right of the successor's left edge …
constexpr double tipOff = 14;            // … and this far from its centre line, outside the bar
constexpr double startInset = 9;         // connectors leave just inside the predecessor's edge …
constexpr double startOff = 13;          // … from just outside the bar
constexpr double detourOut = 25;         // detours turn this far from the predecessor's centre …
constexpr double detourIn = 17;          // … and come back this far from the successor's
constexpr double detourGap = 28;         // beyond the furthest bar in between
constexpr double staggerStep = 16;
constexpr int staggerCount = 3;
constexpr double detourEdgeRoom = 16;    // detours closer to the plot end go left instead
constexpr double arrowLength = 6.5;
constexpr double arrowHalfWidth = 3.25;
constexpr double glowWidth = 5;

// Device rows per fill (see BandFill): as many as each kind of shape can have
// while staying below Qt's threshold for threaded fills (measured at zoom 1).
constexpr int fillRows = 18;    // rounded rectangles
constexpr int outlineRows = 12; // 1-unit outlines of bars and chips
constexpr int wideOutlineRows = 10;
constexpr int thinRows = 30;    // thin lines, dashes
constexpr int glowRows = 20;    // the wide glow under critical connectors
} // namespace look

QPen linePen(const QColor &c, double width) { return QPen(c, width, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin); }

// One device pixel at any zoom.
QPen hairline(const QColor &c) {
    QPen pen(c, 0);
    pen.setCosmetic(true);
    return pen;
}

// Keeps the part of a polygon between two horizontal lines. Concave input
// may leave edges there and back along a line; they cover nothing.
QPolygonF clipToRows(const QPolygonF &in, double y0, double y1) {
    auto clip = [](const QPolygonF &poly, double y, bool keepBelow) {
        QPolygonF out;
        out.reserve(poly.size() + 4);
        const qsizetype n = poly.size();
        for (qsizetype i = 0; i < n; ++i) {
            const QPointF a = poly[i], b = poly[(i + 1) % n];
            const bool inA = keepBelow ? a.y() >= y : a.y() <= y;
            const bool inB = keepBelow ? b.y() >= y : b.y() <= y;
            if (inA) out.append(a);
            if (inA != inB) out.append(QPointF(a.x() + (b.x() - a.x()) * (y - a.y()) / (b.y() - a.y()), y));
        }
        return out;
    };
    return clip(clip(in, y0, true), y1, false);
}

double signedArea(const QPolygonF &p) {
    double a = 0;
    for (qsizetype i = 0, n = p.size(); i < n; ++i) {
        const QPointF u = p[i], v = p[(i + 1) % n];
        a += u.x() * v.y() - v.x() * u.y();
    }
    return a / 2;
}

QPolygonF oriented(QPolygonF p) {
    if (signedArea(p) < 0) std::reverse(p.begin(), p.end());
    return p;
}

// Segments per quarter circle so that the chords stay within a tenth of a device pixel.
int quarterSegments(double radius, double scale) {
    const double r = radius * scale;
    if (r <= 0.1) return 1;
    return std::clamp(int(std::ceil(std::numbers::pi / 2 / std::acos(1 - 0.1 / r))), 1, 64);
}

// cos and sin of i/n of a quarter turn, i = 0…n.
const QList<QPointF> &quarterTable(int n) {
    static thread_local QList<QList<QPointF>> tables(65);
    QList<QPointF> &t = tables[n];
    if (t.isEmpty())
        for (int i = 0; i <= n; ++i) {
            const double a = std::numbers::pi / 2 * i / n;
            t.append(QPointF(std::cos(a), std::sin(a)));
        }
    return t;
}

// Quarter k (0: from +x towards +y, clockwise on screen) of the circle about c.
void appendQuarter(QPolygonF &out, QPointF c, double r, int k, int n) {
    for (const QPointF &v : quarterTable(n)) {
        switch (k & 3) {
        case 0: out.append(QPointF(c.x() + v.x() * r, c.y() + v.y() * r)); break;
        case 1: out.append(QPointF(c.x() - v.y() * r, c.y() + v.x() * r)); break;
        case 2: out.append(QPointF(c.x() - v.x() * r, c.y() - v.y() * r)); break;
        default: out.append(QPointF(c.x() + v.y() * r, c.y() - v.x() * r)); break;
        }
    }
}

// Half a turn about c starting from the unit vector `from`, counter-clockwise on screen.
void appendHalfTurn(QPolygonF &out, QPointF c, double r, QPointF from, int n) {
    for (int i = 0; i <= 2 * n; ++i) {
        const double a = -std::numbers::pi * i / (2 * n);
        const double ca = std::cos(a), sa = std::sin(a);
        out.append(c + QPointF(from.x() * ca - from.y() * sa, from.x() * sa + from.y() * ca) * r);
    }
}

} // namespace

// ---- Shapes ----

namespace barShapes {

QPolygonF roundedRect(const QRectF &rect, double radius, double scale) {
    const QRectF r = rect.normalized();
    const double rr = std::max(0.0, std::min({radius, r.width() / 2, r.height() / 2}));
    if (!(rr > 0)) return QPolygonF{r.topLeft(), r.topRight(), r.bottomRight(), r.bottomLeft()};
    const int n = quarterSegments(rr, scale);
    QPolygonF out;
    out.reserve(4 * (n + 1));
    appendQuarter(out, {r.left() + rr, r.top() + rr}, rr, 2, n);
    appendQuarter(out, {r.right() - rr, r.top() + rr}, rr, 3, n);
    appendQuarter(out, {r.right() - rr, r.bottom() - rr}, rr, 0, n);
    appendQuarter(out, {r.left() + rr, r.bottom() - rr}, rr, 1, n);
    return out;
}

QPolygonF roundedOutline(const QRectF &rect, double radius, double width, double scale) {
    const QRectF r = rect.normalized();
    const double rr = std::max(0.0, std::min({radius, r.width() / 2, r.height() / 2}));
    const double h = width / 2;
    QPolygonF out = roundedRect(r.adjusted(-h, -h, h, h), rr + h, scale);
    const QRectF inner = r.adjusted(h, h, -h, -h);
    if (inner.width() > 0 && inner.height() > 0) {
        // The hole, run the other way and reached over a bridge from the outer edge.
        const QPolygonF hole = roundedRect(inner, std::max(rr - h, 0.0), scale);
        out.append(out.first());
        out.append(hole.first());
        for (qsizetype i = hole.size() - 1; i >= 0; --i) out.append(hole[i]);
    }
    return out;
}

QPolygonF disc(QPointF center, double radius, double scale) {
    const int n = quarterSegments(radius, scale);
    QPolygonF out;
    out.reserve(4 * (n + 1));
    for (int k = 0; k < 4; ++k) appendQuarter(out, center, radius, k, n);
    return out;
}

QPolygonF polylineStroke(QList<QPointF> points, double width, double scale) {
    points.erase(std::unique(points.begin(), points.end()), points.end());
    const double h = width / 2;
    if (points.size() < 2) return points.isEmpty() ? QPolygonF() : disc(points.first(), h, scale);
    const qsizetype n = points.size();
    QList<QPointF> normals; // left of each segment
    normals.reserve(n - 1);
    for (qsizetype i = 0; i + 1 < n; ++i) {
        const QPointF d = points[i + 1] - points[i];
        const double len = std::hypot(d.x(), d.y());
        normals.append(QPointF(-d.y() / len, d.x() / len));
    }
    // Offset of vertex i on the left side: the mitre point of its two segments.
    auto offset = [&](qsizetype i) {
        if (i == 0) return normals.first() * h;
        if (i == n - 1) return normals.last() * h;
        const QPointF a = normals[i - 1], b = normals[i];
        const double dot = a.x() * b.x() + a.y() * b.y();
        return dot > -0.5 ? (a + b) * (h / (1 + dot)) : b * h;
    };
    const int segments = quarterSegments(h, scale);
    QPolygonF out;
    out.reserve(2 * n + 4 * segments + 2);
    for (qsizetype i = 0; i < n; ++i) out.append(points[i] + offset(i));
    appendHalfTurn(out, points.last(), h, normals.last(), segments);
    for (qsizetype i = n - 1; i >= 0; --i) out.append(points[i] - offset(i));
    appendHalfTurn(out, points.first(), h, -normals.first(), segments);
    return oriented(out);
}

QPolygonF joined(const QList<QPolygonF> &shapes) {
    QPolygonF out;
    for (const QPolygonF &s : shapes) {
        if (s.isEmpty()) continue;
        const bool first = out.isEmpty();
        const QPointF anchor = first ? s.first() : out.first();
        out += s;
        out.append(s.first());
        if (!first) out.append(anchor);
    }
    return out;
}

} // namespace barShapes

// ---- BandFill ----

BandFill::BandFill(QPainter &painter) : _p(painter), _t(painter.deviceTransform()) {
    constexpr double huge = 1e9;
    _device = _visible = QRectF(-huge, -huge, 2 * huge, 2 * huge);
    _banded = _t.type() <= QTransform::TxScale && _t.m11() > 0 && _t.m22() > 0;
    _scale = _banded ? _t.m22() : std::sqrt(std::abs(_t.determinant()));
    if (!(_scale > 0)) _scale = 1;
    const QPaintDevice *d = painter.device();
    // Images and pixmaps measure themselves in device pixels; for other
    // devices the extent is not worth guessing, so nothing is skipped.
    if (_banded && d && (d->devType() == QInternal::Image || d->devType() == QInternal::Pixmap)) {
        _device = QRectF(0, 0, d->width(), d->height());
        _visible = _t.inverted().mapRect(_device);
    }
    if (painter.hasClipping()) _visible &= painter.clipBoundingRect();
}

void BandFill::fill(const QPolygonF &shape, const QColor &color, int rows, Qt::FillRule rule) const {
    if (shape.size() < 3 || color.alpha() == 0) return;
    const QRectF dev = _t.mapRect(shape.boundingRect());
    // Not a number anywhere (a hand-edited file) leaves nothing to draw.
    if (!(std::isfinite(dev.left()) && std::isfinite(dev.right()) && std::isfinite(dev.top())
          && std::isfinite(dev.bottom())))
        return;
    if (dev.right() < _device.left() || dev.left() > _device.right() || dev.bottom() < _device.top()
        || dev.top() > _device.bottom())
        return;
    _p.setPen(Qt::NoPen);
    _p.setBrush(color);
    const int top = int(std::max(std::floor(dev.top()), _device.top()));
    const int bottom = int(std::min(std::ceil(dev.bottom()), _device.bottom()));
    // Opaque fills are written directly, without the threads.
    const bool opaque = color.alpha() == 255 && _p.opacity() >= 1
        && _p.compositionMode() == QPainter::CompositionMode_SourceOver;
    if (!_banded || opaque || bottom - top <= rows) {
        _p.drawPolygon(shape, rule);
        return;
    }
    // Bands of equal height, so that no thin sliver is left at the end.
    const int bands = (bottom - top + rows - 1) / rows;
    const int step = (bottom - top + bands - 1) / bands;
    for (int y = top; y < bottom; y += step) {
        const double y0 = (y - _t.dy()) / _t.m22();
        const double y1 = (std::min(y + step, bottom) - _t.dy()) / _t.m22();
        const QPolygonF part = clipToRows(shape, y0, y1);
        if (part.size() >= 3) _p.drawPolygon(part, rule);
    }
}

// ---- Frame ----

void BarPainter::paint(QPainter &painter, QSizeF size) const {
    const BarLayout layout(_in.project, size);
    const ViewState &view = _in.project.viewState;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const BandFill fill(painter);
    if (view.showPhaseBands) _phaseBand(fill, layout);
    if (_in.dropLane && layout.laneIndexOf(*_in.dropLane) >= 0) _dropLaneHighlight(fill, layout);
    if (view.showRuler) _ruler(painter, layout);
    _cycleBoundaries(fill, layout);
    _rows(fill, layout);
    if (view.showDeps) _deps(fill, layout);
    if (_in.guideAngle) _guide(fill, layout);
    painter.restore();
}

double BarPainter::_rowsBottom(const BarLayout &l) {
    return l.yFor(double(l.project().actions.size())) - barGeom::rowsBottomGap;
}

QList<PhaseZone> BarPainter::_phaseZones() const {
    QList<PhaseZone> out;
    for (const PhaseZone &z : _in.project.phaseZones)
        if (z.endAngle > z.startAngle) out.append(z);
    return out;
}

// ---- Band, ruler, boundaries ----

void BarPainter::_phaseBand(const BandFill &f, const BarLayout &l) const {
    using namespace barGeom;
    const Tokens &t = _in.tokens;
    const QColor fill = color(t.accent, 0.08);
    for (const PhaseZone &z : _phaseZones()) {
        const double x0 = l.xFor(z.startAngle);
        const double w = std::max(l.xFor(z.endAngle) - x0, look::zoneMinWidth);
        const QPolygonF band =
            barShapes::roundedRect(QRectF(QPointF(x0, zoneBandTop), QPointF(x0 + w, zoneBandBottom)), look::zoneRadius,
                                   f.scale());
        f.fill(band, fill, look::fillRows);
        f.painter().setPen(hairline(color(t.lineStrong)));
        f.painter().setBrush(Qt::NoBrush);
        f.painter().drawPolygon(band);
        if (w > look::zoneNameMinWidth)
            _textClipped(f.painter(), z.name, QPointF(x0 + w / 2, zoneNameY), color(t.muted),
                         w - look::zoneNamePadding);
        // The part past the cycle end shows again at the start, unnamed.
        if (z.endAngle > 360)
            f.fill(barShapes::roundedRect(QRectF(QPointF(plotLeft, zoneBandTop),
                                                 QPointF(l.xFor(z.endAngle - 360), zoneBandBottom)),
                                          look::zoneRadius, f.scale()),
                   fill, look::fillRows);
    }
}

void BarPainter::_dropLaneHighlight(const BandFill &f, const BarLayout &l) const {
    using namespace barGeom;
    const double y = l.yForLane(*_in.dropLane);
    const QRgb c = _in.dropAllowed ? _in.tokens.accent : _in.tokens.danger;
    const QRectF r(QPointF(stripeLeft, y - stripeAbove), QPointF(l.plotRight(), y + stripeBelow));
    f.fill(barShapes::roundedRect(r, look::stripeRadius, f.scale()), color(c, 0.12), look::fillRows);
    f.fill(barShapes::roundedOutline(r, look::stripeRadius, look::highlightWidth, f.scale()), color(c, 0.8),
           look::wideOutlineRows);
}

void BarPainter::_ruler(QPainter &p, const BarLayout &l) const {
    using namespace barGeom;
    const Tokens &t = _in.tokens;
    const UnitSettings &units = _in.project.units;
    const bool percent = units.phaseUnit == PhaseUnit::percent;

    // Opaque lines: Qt draws these directly, without the banding bars need.
    p.setPen(linePen(color(t.lineStrong), 1));
    p.drawLine(QPointF(plotLeft, rulerBaseline), QPointF(l.plotRight(), rulerBaseline));
    QVarLengthArray<QLineF, 25> major, minor;
    for (int a = 0; a <= 360; a += 15) {
        const double x = l.xFor(a);
        if (a % 30 == 0)
            major.append(QLineF(x, rulerBaseline, x, majorTickBottom));
        else
            minor.append(QLineF(x, rulerBaseline, x, minorTickBottom));
    }
    p.drawLines(major.data(), int(major.size()));
    p.setPen(linePen(color(t.line), 1));
    p.drawLines(minor.data(), int(minor.size()));

    const int timeDecimals = units.timeUnit == TimeUnit::ms ? 0 : 1;
    const double cycleMs = _in.project.cycle.durationMs;
    for (int a = 0; a <= 360; a += 60) {
        const double x = l.xFor(a);
        const QString phase = percent ? fixedC(a / 3.6, 2) + u'%' : fixedC(a, 0) + u'°';
        _text(p, phase, QPointF(x, phaseLabelY), color(t.accent), 10, TextAlign::center);
        const QString time = fixedC(timeValue(units.timeUnit, a / 360.0 * cycleMs), timeDecimals);
        _text(p, time, QPointF(x, timeLabelY), color(t.muted), 10, TextAlign::center);
    }
    _text(p, QStringLiteral("相位 / ") + (percent ? u'%' : u'°'), QPointF(axisTitleRight, phaseLabelY),
          color(t.accent), 10, TextAlign::right);
    _text(p, QStringLiteral("时间 / ") + unitSuffix(units.timeUnit), QPointF(axisTitleRight, timeLabelY),
          color(t.muted), 10, TextAlign::right);
}

void BarPainter::_cycleBoundaries(const BandFill &f, const BarLayout &l) const {
    const double bottom = _rowsBottom(l);
    const std::pair<double, QRgb> ends[] = {{0, _in.tokens.ok}, {360, _in.tokens.warn}};
    for (auto [a, c] : ends) {
        const double x = l.xFor(a);
        _dashedLine(f, QPointF(x, barGeom::majorTickBottom), QPointF(x, bottom), color(c, 0.7), look::dashedWidth);
    }
}

// ---- Rows ----

void BarPainter::_rows(const BandFill &f, const BarLayout &l) const {
    using namespace barGeom;
    const Tokens &t = _in.tokens;
    const QList<int> &lanes = l.lanes();
    for (int i = 0; i < int(lanes.size()); ++i) {
        const double y = l.yFor(i);
        if (!f.isVisible(QRectF(0, y - look::rowAbove, l.size().width(), look::rowAbove + look::rowBelow))) continue;
        const QList<Action> actions = l.actionsInLane(lanes[i]);
        if (i % 2 == 0)
            f.fill(barShapes::roundedRect(QRectF(QPointF(stripeLeft, y - stripeAbove),
                                                 QPointF(l.plotRight(), y + stripeBelow)),
                                          look::stripeRadius, f.scale()),
                   color(t.surfaceAlt, 0.5), look::fillRows);
        _laneHeader(f, i, actions, y);
        // A line of width 1, filled: Qt's own thin lines go pixel by pixel.
        f.fill(QPolygonF(QRectF(QPointF(plotLeft, y + separatorBelow - 0.5),
                                QPointF(l.plotRight(), y + separatorBelow + 0.5))),
               color(t.lineStrong, 0.6), look::thinRows);
        for (const Action &a : actions) _bar(f, l, a);
    }
}

void BarPainter::_laneHeader(const BandFill &f, int index, const QList<Action> &actions, double y) const {
    using namespace barGeom;
    const Tokens &t = _in.tokens;
    QPainter &p = f.painter();
    const QRgb swatch = actions.isEmpty() ? t.accent : actions.first().color;
    f.fill(barShapes::roundedRect(
               QRectF(QPointF(swatchLeft, y + look::swatchTop), QPointF(swatchRight, y + look::swatchBottom)),
               look::swatchRadius, f.scale()),
           color(swatch), look::fillRows);
    _text(p, QString::number(index + 1),
          QPointF((swatchLeft + swatchRight) / 2, y + (look::swatchTop + look::swatchBottom) / 2), color(t.onColor),
          10, TextAlign::center, 700);
    if (actions.isEmpty()) return;

    QStringList parts;
    parts.reserve(actions.size());
    for (const Action &a : actions) parts << a.id + u' ' + a.name;
    drawWrappedText(p, parts.join(QStringLiteral(" ／ ")), QPointF(headerLeft, y + look::titleTop), color(t.text),
                    11, 600, headerWidth, look::titleLines);

    const Action &first = actions.first();
    const Station *station = _in.project.stationById(first.stationId);
    QString sub = (station ? station->name : first.stationId) + QStringLiteral(" · ") + first.driver;
    if (actions.size() >= 2) sub += QStringLiteral(" · 共 ") + QString::number(actions.size()) + QStringLiteral(" 个");
    _textMax(p, sub, QPointF(headerLeft, y + separatorBelow), color(t.faint), headerWidth);
}

void BarPainter::_bar(const BandFill &f, const BarLayout &l, const Action &a) const {
    using namespace barGeom;
    const Tokens &t = _in.tokens;
    const UnitSettings &units = _in.project.units;
    QPainter &p = f.painter();
    const QRectF r = l.rectFor(a);
    const double s = f.scale();

    f.fill(barShapes::roundedRect(r.translated(look::shadowDx, look::shadowDy), look::barRadius, s),
           color(t.shadow, t.shadowOpacity), look::fillRows);
    f.fill(barShapes::roundedRect(r, look::barRadius, s), color(a.color, 0.92), look::fillRows);
    f.fill(barShapes::roundedOutline(r, look::barRadius, 1, s),
           color(t.barOutline, _in.selectedIds.contains(a.id) ? 0.9 : 0.25), look::outlineRows);
    if (_in.criticalIds.contains(a.id))
        f.fill(barShapes::roundedOutline(r, look::barRadius, 2, s), color(t.critical), look::wideOutlineRows);

    if (a.wrap() && units.autoSplitWrap) {
        const double tail = a.startAngle + a.durationAngle - 360;
        const double e = std::max(l.xFor(tail) - plotLeft, look::wrapMinWidth);
        f.fill(barShapes::roundedRect(QRectF(QPointF(plotLeft, r.top()), QPointF(plotLeft + e, r.bottom())),
                                      look::barRadius, s),
               color(a.color, t.wrapOpacity), look::fillRows);
        _text(p, QStringLiteral("跨循环延续 ") + fixedC(tail, 0) + u'°',
              QPointF(l.xFor(tail) + look::wrapNoteGap, r.center().y()), color(t.warn), 10);
    }

    const QString label =
        a.name + QStringLiteral("  ") + tfmt(units, a.durationAngle / 360 * _in.project.cycle.durationMs);
    const double labelWidth = textSize(p, label, 11, 700).width();
    const double cy = r.center().y();
    if (r.width() >= labelWidth + look::labelFitPadding)
        _text(p, label, QPointF(r.left() + look::labelInset, cy), color(t.onBar), 11, TextAlign::left, 700);
    else if (r.right() + look::labelOutsideRoom > l.plotRight())
        _text(p, label, QPointF(r.left() - look::labelInset, cy), color(a.color), 11, TextAlign::right, 600);
    else
        _text(p, label, QPointF(r.right() + look::labelInset, cy), color(a.color), 11, TextAlign::left, 600);

    _text(p, QStringLiteral("Δ") + fixedC(a.durationAngle, 0) + u'°',
          QPointF(l.plotRight() - durationMarkInset, cy), color(t.faint), 10, TextAlign::right);
}

// ---- Guide ----

void BarPainter::_guide(const BandFill &f, const BarLayout &l) const {
    using namespace barGeom;
    const double g = *_in.guideAngle;
    const double x = l.xFor(g);
    _dashedLine(f, QPointF(x, guideTop), QPointF(x, _rowsBottom(l)), color(_in.tokens.accent), look::dashedWidth);
    _text(f.painter(), fixedC(g, 1) + u'°', QPointF(x, guideLabelY), color(_in.tokens.accent), 11,
          TextAlign::center, 700);
}

// ---- Dependency connectors ----

void BarPainter::_deps(const BandFill &f, const BarLayout &l) const {
    const Project &project = _in.project;
    const Tokens &t = _in.tokens;
    QPainter &p = f.painter();
    const int laneCount = int(l.lanes().size());

    // Lane index by id (the last action with an id wins) and the first action per id.
    QHash<QString, int> laneOf;
    QHash<QString, const Action *> firstById;
    laneOf.reserve(project.actions.size());
    firstById.reserve(project.actions.size());
    for (const Action &a : project.actions) {
        laneOf.insert(a.id, l.laneIndexOf(a.layer));
        if (!firstById.contains(a.id)) firstById.insert(a.id, &a);
    }
    // The horizontal extent of each lane's bars, for detours around the lanes in between.
    std::vector<double> laneRight(size_t(laneCount), 0.0);
    std::vector<double> laneLeft(size_t(laneCount), std::numeric_limits<double>::infinity());
    for (const Action &a : l.ordered()) {
        const size_t i = size_t(l.laneIndexOf(a.layer));
        const QRectF r = l.rectFor(a);
        laneRight[i] = std::max(laneRight[i], r.right());
        laneLeft[i] = std::min(laneLeft[i], r.left());
    }

    const QString fsLabel = QStringLiteral("FS 顺序");
    int k = 0;
    for (const Action &succ : l.ordered()) {
        if (succ.deps.isEmpty()) continue;
        const QRectF sr = l.rectFor(succ);
        const double sL = sr.left(), sR = sr.right(), sY = sr.top() + barGeom::barHeight / 2;
        const int eS = laneOf.value(succ.id, 0);
        for (const Dependency &d : succ.deps) {
            const Action *pred = firstById.value(d.fromId, nullptr);
            if (!pred) continue;
            const QRectF pr = l.rectFor(*pred);
            const double pL = pr.left(), pR = pr.right(), pY = pr.top() + barGeom::barHeight / 2;
            const int eP = laneOf.value(d.fromId, 0);
            const bool ss = d.type != DepType::fs;
            const QRgb rgb = ss ? t.depSs : t.depFs;
            const bool critical = _in.criticalEdges.contains(d.fromId + QStringLiteral("->") + d.toId);
            const QString label = ss ? QStringLiteral("SS +") + fixedC(d.offsetAngle, 0) + u'°' : fsLabel;
            const double cw = textSize(p, label, 9.5, 600).width() + look::chipPadding
                + (critical ? look::chipStarRoom : 0);
            const double B = sY > pY ? 1 : -1;

            QList<QPointF> path;
            QPointF tip, dir, chip;
            if (std::abs(sY - pY) < 1) {
                const double x0 = ss ? pL - look::endGap : pR + look::endGap;
                double x1 = sL - look::endGap;
                if (x1 < x0) x1 = sR + look::endGap;
                path = {{x0, pY}, {x1, pY}};
                tip = QPointF(x1, pY);
                dir = QPointF(x1 >= x0 ? 1 : -1, 0);
                chip = QPointF(std::abs(x1 - x0) >= cw + look::chipFitSameRow ? (x0 + x1) / 2
                                                                              : x1 + cw / 2 + look::chipBesideTip,
                               pY - look::chipLift);
            } else {
                const double tipX = sL + look::tipInset, tipY = sY - look::tipOff * B;
                tip = QPointF(tipX, tipY);
                dir = QPointF(0, B);
                if (std::abs(eS - eP) <= 1) {
                    const double startX = ss ? pL + look::startInset : pR - look::startInset;
                    const double midY = (pY + sY) / 2;
                    path = {{startX, pY + look::startOff * B}, {startX, midY}, {tipX, midY}, tip};
                    chip = QPointF(std::abs(tipX - startX) >= cw + look::chipFitNeighbour
                                       ? (startX + tipX) / 2
                                       : tipX + cw / 2 + look::chipBesideTip,
                                   midY);
                } else {
                    const double x0 = ss ? pL : pR;
                    const double startX = ss ? x0 + look::startInset : x0 - look::startInset;
                    double maxRight = 0, minLeft = std::numeric_limits<double>::infinity();
                    for (int i = std::max(std::min(eP, eS) + 1, 0); i < std::min(std::max(eP, eS), laneCount); ++i) {
                        maxRight = std::max(maxRight, laneRight[size_t(i)]);
                        minLeft = std::min(minLeft, laneLeft[size_t(i)]);
                    }
                    const double stagger = (k % look::staggerCount) * look::staggerStep;
                    double X = std::max({x0, tipX, maxRight}) + look::detourGap + stagger;
                    if (X > l.plotRight() - look::detourEdgeRoom)
                        X = std::min({x0, tipX, minLeft}) - look::detourGap - stagger;
                    const double outY = pY + look::detourOut * B, inY = sY - look::detourIn * B;
                    path = {{startX, pY + look::startOff * B}, {startX, outY}, {X, outY}, {X, inY}, {tipX, inY}, tip};
                    chip = QPointF((X + tipX) / 2, inY - look::chipAboveDetour);
                }
            }

            ++k;
            // Off-screen connectors still count for the stagger, but nothing of them is built.
            QRectF bounds = QPolygonF(QList<QPointF>(path)).boundingRect();
            bounds |= QRectF(chip.x() - cw / 2, chip.y() - look::chipHeight / 2, cw, look::chipHeight);
            if (!f.isVisible(bounds.adjusted(-look::glowWidth, -look::glowWidth, look::glowWidth, look::glowWidth)))
                continue;
            if (critical)
                f.fill(barShapes::polylineStroke(path, look::glowWidth, f.scale()), color(rgb, 0.18), look::glowRows);
            f.fill(barShapes::polylineStroke(path, critical ? 1.1 : 0.85, f.scale()), color(rgb, 0.95),
                   look::thinRows);
            _arrow(p, tip, dir, color(rgb));
            _chip(f, chip, label, cw, color(rgb), critical);
        }
    }
}

void BarPainter::_arrow(QPainter &p, QPointF tip, QPointF direction, const QColor &c) const {
    const QPointF base = tip - look::arrowLength * direction;
    const QPointF side = QPointF(-direction.y(), direction.x()) * look::arrowHalfWidth;
    const QPointF tri[] = {tip, base + side, base - side};
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    p.drawPolygon(tri, 3);
}

void BarPainter::_chip(const BandFill &f, QPointF center, const QString &text, double width, const QColor &c,
                       bool critical) const {
    const Tokens &t = _in.tokens;
    QPainter &p = f.painter();
    const QRectF r(center.x() - width / 2, center.y() - look::chipHeight / 2, width, look::chipHeight);
    f.fill(barShapes::roundedRect(r, look::chipRadius, f.scale()), color(t.onColor), look::fillRows);
    f.fill(barShapes::roundedOutline(r, look::chipRadius, 1, f.scale()), c, look::outlineRows);
    double textLeft = r.left() + look::chipTextInset;
    if (critical) {
        const QPointF star(r.left() + look::chipStarInset, center.y());
        f.fill(barShapes::disc(star, look::chipStarRadius, f.scale()), color(t.critical), look::fillRows);
        _text(p, QStringLiteral("★"), star, color(t.onCritical), 9, TextAlign::center);
        textLeft = r.left() + look::chipStarTextInset;
    }
    _text(p, text, QPointF(textLeft, center.y()), c, 9.5, TextAlign::left, 600);
}

// ---- Text and lines ----

void BarPainter::_text(QPainter &p, const QString &text, QPointF point, const QColor &c, double size,
                       TextAlign align, int weight) const {
    drawText(p, text, point, c, size, weight, align);
}

void BarPainter::_textMax(QPainter &p, const QString &text, QPointF point, const QColor &c, double maxWidth) const {
    if (maxWidth <= 4) return;
    drawText(p, elided(p, text, 10, 400, maxWidth), point, c, 10, 400, TextAlign::left);
}

void BarPainter::_textClipped(QPainter &p, const QString &text, QPointF center, const QColor &c,
                              double maxWidth) const {
    if (maxWidth <= 4) return;
    drawText(p, elided(p, text, 11, 600, maxWidth), center, c, 11, 600, TextAlign::center);
}

void BarPainter::_dashedLine(const BandFill &f, QPointF from, QPointF to, const QColor &c, double width) {
    const QPointF d = to - from;
    const double length = std::hypot(d.x(), d.y());
    if (!(length > 0)) return;
    const QPointF u = d / length, n(-u.y() * width / 2, u.x() * width / 2);
    // Only the stretch inside the visible area (a long chart's boundaries run far below it).
    const QRectF v = f.visible().adjusted(-width, -width, width, width);
    double s0 = 0, s1 = length;
    for (auto [p0, dp, lo, hi] : {std::tuple{from.x(), u.x(), v.left(), v.right()},
                                  std::tuple{from.y(), u.y(), v.top(), v.bottom()}}) {
        if (dp == 0) {
            if (p0 < lo || p0 > hi) return;
            continue;
        }
        double a = (lo - p0) / dp, b = (hi - p0) / dp;
        if (a > b) std::swap(a, b);
        s0 = std::max(s0, a);
        s1 = std::min(s1, b);
    }
    if (s0 > s1) return;
    // Dashes go to the painter a few at a time: as many as fit in one band.
    constexpr double period = look::dash + look::dashGap;
    const int perFill = std::max(1, int(look::thinRows / f.scale() / period) - 1);
    QList<QPolygonF> dashes;
    for (double k = std::floor(s0 / period); k * period < std::min(s1, length); ++k) {
        const double a = k * period, b = std::min(a + look::dash, length);
        const QPointF pa = from + u * a, pb = from + u * b;
        dashes.append(oriented(QPolygonF{pa + n, pb + n, pb - n, pa - n}));
        if (dashes.size() == perFill) {
            f.fill(barShapes::joined(dashes), c, look::thinRows);
            dashes.clear();
        }
    }
    f.fill(barShapes::joined(dashes), c, look::thinRows);
}

} // namespace tamsel
