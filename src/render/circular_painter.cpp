#include "render/circular_painter.h"

#include "layout/layout.h"
#include "model/numbers.h"
#include "model/units.h"
#include "render/bar_painter.h"
#include "render/link_ends.h"
#include "render/paint_text.h"
#include "render/shape_fill.h"

#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QPolygonF>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace tamsel {

namespace {

// Radii and lengths of the dial's furniture, in logical units; the rings
// themselves come from CircularLayout.
namespace dial {
constexpr double discGap = 10;          // dial disc radius beyond tickR
constexpr double minHub = 8;            // hub radius when wide rings eat the centre
constexpr double dropPad = 6;           // the drop ring's band beyond the ring's edges
constexpr double dropEdge = 1.4;        // and the width of its outlines
constexpr double gridGap = 4;           // grid ticks start this far outside the outermost ring's edge …
constexpr double gridTick = 6;          // … and are this long, clear of the zone ring
constexpr double gridOpacity = 0.8;
constexpr double readoutGap = 16;       // the move readout's centre outside the ring's edge
constexpr double phaseMarkHalf = 13;    // zone boundary marks reach this far either side
constexpr double majorTick = 20;        // every 30°
constexpr double midTick = 13;          // every 10°
constexpr double minorTick = 7;         // every 5°
constexpr double guideInner = 34;
constexpr double guideOverrun = 6;      // guide ends just past tickR
constexpr double guideLabelGap = 22;
constexpr double guideDash = 6;
constexpr double selectionGap = 8;      // selection line outside the ring edge
constexpr double badgeShift = 46;       // critical star left of the connector label
constexpr double arrowRadiusGap = 72;   // direction arrow outside tickR
constexpr double arrowLabelGap = 20;    // its label further out
constexpr double markerHeight = 15;
constexpr double markerHalfWidth = 9;
} // namespace dial

constexpr QRgb zoneColors[] = {0xFF4CC9F0, 0xFF7C5CFF, 0xFF34D399, 0xFFFFD166, 0xFFF472B6};
constexpr double degToRad = std::numbers::pi / 180;

using Spans = QList<std::pair<double, double>>;

double mod360(double a) {
    const double m = std::fmod(a, 360);
    return m < 0 ? m + 360 : m;
}

double length(QPointF v) { return std::hypot(v.x(), v.y()); }

// Round caps come with round joins, so a path's corners match its ends.
QPen pen(const QColor &color, double width, bool roundCaps) {
    return QPen(color, width, Qt::SolidLine, roundCaps ? Qt::RoundCap : Qt::FlatCap,
                roundCaps ? Qt::RoundJoin : Qt::BevelJoin);
}

// Whether an arc's ends fall on one point short of a whole turn, leaving no arc (see arcPath).
bool closesOnItself(QPointF c, double r, double a0, double a1) {
    return std::abs(a1 - a0) < 360 && length(polar(c, r, a1) - polar(c, r, a0)) <= 1e-9 * r;
}

double distanceTo(const QRectF &rect, QPointF p) {
    const double dx = std::max({rect.left() - p.x(), 0.0, p.x() - rect.right()});
    const double dy = std::max({rect.top() - p.y(), 0.0, p.y() - rect.bottom()});
    return std::hypot(dx, dy);
}

// The pieces of the arc from a0 to a1 (either direction) that lie inside rect, in
// drawing order; bounds are the arc's. Rings of many lanes reach far beyond
// the canvas, and the rasteriser pays for every unit of a stroke, seen or not.
Spans visibleSpans(QPointF c, double r, double a0, double a1, const QRectF &rect, const QRectF &bounds) {
    // More than a whole turn covers nothing more (and a huge one would never end).
    const double lo = std::min(a0, a1), hi = std::min(std::max(a0, a1), lo + 360);
    // An arc wholly inside is one piece, which no side can cut.
    if (std::isfinite(lo) && std::isfinite(hi) && hi > lo && rect.left() < bounds.left()
        && bounds.right() < rect.right() && rect.top() < bounds.top() && bounds.bottom() < rect.bottom())
        return a1 < a0 ? Spans{{hi, lo}} : Spans{{lo, hi}};
    QList<double> cuts{lo, hi};
    const auto cut = [&](double a) {
        for (double x = a + 360 * std::ceil((lo - a) / 360); x < hi; x += 360)
            if (x > lo) cuts << x;
    };
    // Where the circle crosses the lines of the rectangle's sides (x = cx + r sin a, y = cy − r cos a).
    for (double x : {rect.left(), rect.right()}) {
        const double s = (x - c.x()) / r;
        if (std::abs(s) < 1) {
            cut(std::asin(s) / degToRad);
            cut(180 - std::asin(s) / degToRad);
        }
    }
    for (double y : {rect.top(), rect.bottom()}) {
        const double k = (c.y() - y) / r;
        if (std::abs(k) < 1) {
            cut(std::acos(k) / degToRad);
            cut(-std::acos(k) / degToRad);
        }
    }
    std::sort(cuts.begin(), cuts.end());
    Spans spans;
    for (qsizetype i = 1; i < cuts.size(); ++i) {
        const double u = cuts[i - 1], v = cuts[i];
        if (v <= u || !rect.contains(polar(c, r, (u + v) / 2))) continue;
        if (!spans.isEmpty() && spans.last().second == u) spans.last().second = v;
        else spans.append({u, v});
    }
    if (a1 < a0) {
        std::reverse(spans.begin(), spans.end());
        for (auto &[u, v] : spans) std::swap(u, v);
    }
    return spans;
}

QString depLabel(const Dependency &d) {
    const QString head = d.fromId + u'→' + d.toId + u' ';
    switch (d.type) {
    case DepType::sf: return head + QStringLiteral("SF");
    case DepType::ff: return head + QStringLiteral("FF");
    case DepType::ss: return head + QStringLiteral("SS+") + fixed(d.offsetAngle, 0) + u'°';
    case DepType::fs: break;
    }
    return head + QStringLiteral("FS");
}

} // namespace

// One paint: the fill that draws everything, the layout built for it and
// the logical rectangle that can show on the device.
struct CircularPainter::Frame {
    const ShapeFill &fill;
    const CircularLayout &layout;
    QRectF area;   // what the clip lets show
    QRectF device; // the whole device, of which the clip may show a strip

    QPointF c() const { return layout.center(); }

    QRectF around(double margin) const { return area.adjusted(-margin, -margin, margin, margin); }
    bool shows(QPointF p, double reach) const { return distanceTo(area, p) <= reach; }

    // The pieces of an arc on the device drawn with a pen of the given width;
    // cut ends lie beyond the pen's reach of it. They are cut the same for
    // every strip of the canvas: Qt's thin lines come out a little differently
    // for each piece of a curve, and the fill keeps what it drew of a shape
    // for the next paint.
    Spans spans(double r, double a0, double a1, double width) const {
        const double margin = width / 2 + 2;
        // An arc wholly beyond what the clip shows (another strip) has nothing to draw here.
        const QRectF bounds = shapes::arcBounds(c(), r, a0, a1);
        if (!bounds.adjusted(-margin, -margin, margin, margin).intersects(area)) return {};
        return visibleSpans(c(), r, a0, a1, device.adjusted(-margin, -margin, margin, margin), bounds);
    }

    // Off an image's pixels, Qt draws pens of at most one device pixel
    // straight onto the device, far faster than any polygon.
    bool thin(double width) const { return fill.thinPen(width); }

    void strokeArc(double r, double a0, double a1, const QColor &color, double width, bool roundCaps = false) const {
        if (closesOnItself(c(), r, a0, a1)) return;
        strokeSpans(r, spans(r, a0, a1, width), color, width, roundCaps);
    }

    void strokeCircle(double r, const QColor &color, double width) const {
        Spans s = spans(r, 0, 360, width);
        // A piece running through 0° is one arc, not two butting ends.
        if (s.size() > 1 && s.first().first == 0 && s.last().second == 360) {
            s.last().second = 360 + s.first().second;
            s.removeFirst();
        }
        strokeSpans(r, s, color, width, false);
    }

    // All pieces go into one stroke, so that nothing is blended twice.
    void strokeSpans(double r, const Spans &s, const QColor &color, double width, bool roundCaps) const {
        if (!thin(width)) {
            // The pieces lie apart, their ends beyond what shows.
            for (const auto &[u, v] : s) fill.fillArc(c(), r, u, v, width, roundCaps, color);
            return;
        }
        QPainterPath path;
        for (const auto &[u, v] : s) path.addPath(arcPath(c(), r, u, v));
        fill.stroke(path, pen(color, width, roundCaps));
    }
};


CircularPainter::CircularPainter(PaintInput input) : _in(std::move(input)) {}

void CircularPainter::paint(QPainter &painter, QSizeF size) const {
    RasterCache cache;
    LinkEnds links;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    paint(ShapeFill(painter, cache), CircularLayout(_in.project, size), links);
    painter.restore();
}

void CircularPainter::paint(const ShapeFill &fill, const CircularLayout &layout, LinkEnds &links) const {
    const std::optional<ShapeFill::DeviceArea> device = fill.deviceArea();
    if (!device) return;
    Frame f{fill, layout, device->shown, device->whole};
    const ViewState &view = _in.project.viewState;

    _dial(f);
    if (_in.dropLane && layout.laneIndexOf(*_in.dropLane) >= 0) _dropRing(f);
    if (view.showPhaseBands) _phaseRing(f);
    if (_in.project.units.showGrid) _grid(f);
    if (view.showLayerLabels) _ringLabels(f);
    if (view.showDeps) {
        // First match in list order, as every id lookup of the document.
        const ActionList &actions = _in.project.actions;
        links.update(actions);
        const LinkEnds &ends = links;
        for (qsizetype i = 0; i < actions.size(); ++i)
            for (qsizetype k = 0; k < actions[i].deps.size(); ++k) {
                const qsizetype from = ends.from(i, k).first, to = ends.to(i, k).first;
                if (from >= 0 && to >= 0) _connector(f, actions[i].deps[k], actions[from], actions[to]);
            }
    }
    int number = 0;
    for (const Action &a : _in.project.actions) _actionArcs(f, a, ++number);
    if (_in.guideAngle) _guide(f, *_in.guideAngle);
    if (!_in.movingId.isEmpty()) _moveReadout(f);
    _startMarker(f);
    _directionArrow(f);
    if (view.showRuler) _tickRing(f);
}

// The disc with its edge, the lanes' rings with theirs, and the hub: all
// circles about the centre, filled in one pass.
void CircularPainter::_dial(const Frame &f) const {
    const Tokens &t = _in.tokens;
    const double r = f.layout.tickR() + dial::discGap;
    constexpr double edgeWidth = 1.2;
    QList<Ring> rings{{0, r, color(t.dialBg)}, {r - edgeWidth / 2, r + edgeWidth / 2, color(t.lineStrong)}};
    const double w = f.layout.ringWidth();
    const QList<int> &lanes = f.layout.lanes();
    if (_in.project.viewState.showRingBg)
        for (qsizetype k = 0; k < lanes.size(); ++k) {
            const double R = f.layout.radiusFor(lanes[k]);
            rings.append({R - w / 2, R + w / 2, color(k % 2 ? t.ringOdd : t.ringEven)});
            for (const double edge : {R - w / 2, R + w / 2}) rings.append({edge - 0.5, edge + 0.5, color(t.ringEdge)});
        }
    rings.append({0, std::max(circularGeom::innerRadius - w / 2, dial::minHub), color(t.dialBg)});
    f.fill.fillRings(f.c(), rings);
}

void CircularPainter::_dropRing(const Frame &f) const {
    const double R = f.layout.radiusFor(*_in.dropLane);
    const double inner = R - f.layout.ringWidth() / 2 - dial::dropPad, outer = R + f.layout.ringWidth() / 2 + dial::dropPad;
    const QRgb c = _in.dropAllowed ? _in.tokens.accent : _in.tokens.danger;
    constexpr double e = dial::dropEdge / 2;
    f.fill.fillRings(f.c(), {{inner, outer, color(c, 0.12)},
                             {inner - e, inner + e, color(c, 0.8)},
                             {outer - e, outer + e, color(c, 0.8)}});
}

void CircularPainter::_grid(const Frame &f) const {
    const double r0 = f.layout.rMax() + f.layout.ringWidth() / 2 + dial::gridGap, r1 = r0 + dial::gridTick;
    const double step = gridStep(_in.project.units.snapAngle, r1 * degToRad * _in.project.viewState.zoom);
    if (!(step > 0)) return;
    QList<QPolygonF> ticks;
    // 360° is 0° again on the dial.
    for (int i = 0; i * step < 360 - 1e-9; ++i) {
        const double a = i * step;
        const QPointF outer = polar(f.c(), r1, a);
        if (f.shows(outer, dial::gridTick + 1)) ticks.append(shapes::segment(polar(f.c(), r0, a), outer, 1));
    }
    f.fill.fill(ticks, color(_in.tokens.line, dial::gridOpacity));
}

void CircularPainter::_phaseRing(const Frame &f) const {
    const double R = f.layout.zoneRingR();
    bool trackDrawn = false;
    int i = 0;
    for (const PhaseZone &z : _in.project.phaseZones) {
        if (!(z.endAngle > z.startAngle)) continue;
        if (!trackDrawn) {
            f.strokeCircle(R, color(_in.tokens.track), circularGeom::zoneRingWidth);
            trackDrawn = true;
        }
        const QRgb zc = zoneColors[i++ % std::size(zoneColors)];
        for (const auto &[from, to] : splitArcs(z.startAngle, z.endAngle))
            f.strokeArc(R, from, to, color(zc, 0.85), circularGeom::zoneRingWidth);
        const double span = std::clamp(z.endAngle - z.startAngle, 0.0, 360.0);
        _arcLabel(f, f.c(), [&] { return z.name; }, color(_in.tokens.onBar), R, mod360((z.startAngle + z.endAngle) / 2), 11,
                  std::max(span / 360 * 2 * std::numbers::pi * R - 10, 22.0));
        for (double a : {z.startAngle, z.endAngle})
            _dashed(f, polar(f.c(), R - dial::phaseMarkHalf, a), polar(f.c(), R + dial::phaseMarkHalf, a),
                    color(zc, 0.9));
    }
}

void CircularPainter::_ringLabels(const Frame &f) const {
    const QList<int> &lanes = f.layout.lanes();
    QList<QList<const Action *>> byLane(lanes.size());
    for (const Action &a : _in.project.actions) {
        const int k = f.layout.laneIndexOf(a.layer);
        if (k >= 0) byLane[k].append(&a);
    }
    for (qsizetype k = 0; k < lanes.size(); ++k)
        _text(f, QStringLiteral("L%1").arg(k + 1), polar(f.c(), f.layout.radiusFor(lanes[k]), _freeAngle(byLane[k])),
              color(_in.tokens.ringLabel), 10, 700);
}

void CircularPainter::_connector(const Frame &f, const Dependency &dep, const Action &predecessor,
                                 const Action &successor) const {
    const QPointF c = f.c();
    const CircularRoute route = f.layout.linkRoute(predecessor, successor);
    const double e = route.fromAngle, s = route.toAngle, h = route.routeR;
    // All of it lies in the ring sector from e to s between the radii it
    // uses, its label and badge within reach: a link wholly beyond what
    // shows (another strip of the canvas) is left out before it is built.
    {
        const double spread = f.layout.ringWidth() / 2 + circularGeom::nearLabelGap + circularGeom::stubLength;
        const double inner = std::max(std::min({route.fromR, route.toR, h}) - spread, 0.0);
        const double outer = std::max({route.fromR, route.toR, h}) + spread;
        constexpr double reach = 200 / 2 + 10 + 6; // half the widest label, its size, the glow
        const QRectF a = shapes::arcBounds(c, inner, e, s), b = shapes::arcBounds(c, outer, e, s);
        const QRectF sector(QPointF(std::min(a.left(), b.left()), std::min(a.top(), b.top())),
                            QPointF(std::max(a.right(), b.right()), std::max(a.bottom(), b.bottom())));
        if (!sector.adjusted(-reach, -reach, reach, reach).intersects(f.area)) return;
    }
    constexpr double glowWidth = 5;

    Route path;
    path.runs = QList<QLineF>(route.runs.cbegin(), route.runs.cend());
    if (!route.stub && !closesOnItself(c, h, e, s))
        for (const auto &[u, v] : f.spans(h, e, s, glowWidth)) path.arcs.append({c, h, u, v});
    // A path wholly off the device (a strip of the canvas, say) is not drawn.
    const QRectF near = f.around(glowWidth);
    const bool routeShows =
        !path.arcs.isEmpty() || std::any_of(path.runs.cbegin(), path.runs.cend(), [&](const QLineF &run) {
            return near.intersects(QRectF(run.p1(), run.p2()).normalized().adjusted(-1, -1, 1, 1));
        });
    constexpr double badgeRadius = 7;
    const QPointF badge = polar(c, route.labelR, route.labelAngle) - QPointF(dial::badgeShift, 0);
    const bool badgeShows = f.shows(badge, badgeRadius + 1);
    // Asked only for what shows: the lookup hashes a string, for every link in every strip.
    const bool critical = (routeShows || badgeShows) && _in.criticalEdge(dep.fromId, dep.toId);
    const bool late = (routeShows || badgeShows) && _in.lateLink(dep.fromId, dep.toId);
    const QColor col = color(late ? _in.tokens.danger : dep.type == DepType::fs ? _in.tokens.depFs : _in.tokens.depSs);
    if (routeShows) {
        QList<RoutePen> pens;
        if (critical) pens.append({glowWidth, color(col.rgb(), 0.2)});
        pens.append({critical ? 1.2 : dep.type == DepType::fs ? 1.0 : 0.9, col});
        f.fill.strokeRoute(path, pens);
    }
    _arrow(f, route.tip, route.direction, col);
    _arcLabel(f, c, [&] { return depLabel(dep); }, col, route.labelR, route.labelAngle, 10,
              std::clamp(2 * std::numbers::pi * route.labelR * 0.9, 40.0, 200.0));
    // A link its successor starts too early for says so before it says it is critical.
    if (late && badgeShows) {
        f.fill.fill(shapes::disc(badge, badgeRadius, f.fill.scale()), color(_in.tokens.danger));
        _text(f, QStringLiteral("!"), badge, color(_in.tokens.onColor), 9, 700);
    } else if (critical && badgeShows) {
        f.fill.fill(shapes::disc(badge, badgeRadius, f.fill.scale()), color(_in.tokens.critical));
        _text(f, QStringLiteral("★"), badge, color(_in.tokens.onCritical), 9, 700);
    }
}

void CircularPainter::_actionArcs(const Frame &f, const Action &action, int number) const {
    const double r = f.layout.radiusFor(action.layer);
    const double w = f.layout.ringWidth();
    const bool wraps = action.wrap();
    const QRgb rgb = action.color;
    const auto ranges = splitArcs(action.startAngle, action.startAngle + action.durationAngle);

    for (qsizetype i = 0; i < ranges.size(); ++i) {
        const auto [from, to] = ranges[i];
        if (wraps && i == 1) {
            // The part beyond 360°: faded, then laid over again.
            f.strokeArc(r, from, to, color(rgb, _in.tokens.wrapOpacity), w);
            f.strokeArc(r, from, to, color(rgb, 0.9), w);
        } else {
            f.strokeArc(r, from, to, color(rgb), w, !wraps);
        }
    }
    if (_in.criticalIds.contains(action.id))
        for (const auto &[from, to] : ranges) f.strokeArc(r, from, to, color(_in.tokens.critical), 2);
    // One actuator twice at once, or an interlock broken: both edges of the arc in danger.
    if (_in.conflictIds.contains(action.id))
        for (const auto &[from, to] : ranges)
            for (const double edge : {r - w / 2, r + w / 2}) f.strokeArc(edge, from, to, color(_in.tokens.danger), 1.6);
    if (_in.selectedIds.contains(action.id))
        for (const auto &[from, to] : ranges)
            f.strokeArc(r + w / 2 + dial::selectionGap, from, to, color(_in.tokens.accent), 1.6);

    const double visible = std::clamp(wraps ? 360 - action.startAngle : action.durationAngle, 0.0, 360.0);
    _arcLabel(f, f.c(), [&] { return QStringLiteral("%1. %2 %3").arg(number).arg(action.id, action.name); },
              color(_in.tokens.onBar),
              r, action.startAngle + action.durationAngle / 2, 11,
              std::max(2 * std::numbers::pi * r * visible / 360 - 12, 20.0));
}

void CircularPainter::_guide(const Frame &f, double g) const {
    const QColor accent = color(_in.tokens.accent);
    const double tickR = f.layout.tickR();
    _dashed(f, polar(f.c(), dial::guideInner, g), polar(f.c(), tickR + dial::guideOverrun, g), accent, dial::guideDash);
    _text(f, fixed(g, 1) + u'°', polar(f.c(), tickR + dial::guideLabelGap, g), accent, 11, 700);
}

void CircularPainter::_moveReadout(const Frame &f) const {
    const Action *a = _in.project.actionById(_in.movingId);
    if (!a) return;
    const double r = f.layout.radiusFor(a->layer) + f.layout.ringWidth() / 2 + dial::readoutGap;
    drawStartReadout(f.fill, _in, a->startAngle, polar(f.c(), r, a->startAngle), TextAlign::center);
}

void CircularPainter::_startMarker(const Frame &f) const {
    const QPointF c = f.c();
    const double y0 = c.y() - f.layout.tickR() - circularGeom::startMarkerGap;
    const double top = y0 - dial::markerHeight;
    f.fill.fill(QPolygonF{{c.x(), y0}, {c.x() - dial::markerHalfWidth, top}, {c.x() + dial::markerHalfWidth, top}},
                color(_in.tokens.accent));
    _text(f, QStringLiteral("0° · 12 点钟"), {c.x(), y0 - circularGeom::startLabelRise}, color(_in.tokens.accent), 11,
          600);
}

void CircularPainter::_directionArrow(const Frame &f) const {
    const double A = f.layout.tickR() + dial::arrowRadiusGap;
    const QColor col = color(_in.tokens.accent2);
    f.strokeArc(A, 25, 60, col, 1.8, true);
    // Along the clockwise tangent at 60°.
    _arrow(f, polar(f.c(), A, 60), {std::cos(60 * degToRad), std::sin(60 * degToRad)}, col, 7, 3.5);
    _text(f, QStringLiteral("顺时针 CW"), polar(f.c(), A + dial::arrowLabelGap, 42), col, 10, 600);
}

void CircularPainter::_tickRing(const Frame &f) const {
    const QPointF c = f.c();
    const double R = f.layout.tickR();
    const TimeUnit unit = _in.project.units.timeUnit;
    const double cycleMs = _in.project.cycle.durationMs;
    for (int a = 0; a < 360; a += 5) {
        const bool isMajor = a % 30 == 0;
        const double len = isMajor ? dial::majorTick : a % 10 == 0 ? dial::midTick : dial::minorTick;
        f.fill.fill(shapes::segment(polar(c, R, a), polar(c, R + len, a), isMajor ? 1.4 : 1),
                    color(isMajor ? _in.tokens.lineStrong : _in.tokens.line));
        if (!isMajor) continue;
        const bool quarter = a % 90 == 0;
        const QPointF at = polar(c, R + circularGeom::angleLabelGap, a);
        _text(f, QString::number(a) + u'°', at, color(quarter ? _in.tokens.accent : _in.tokens.muted), 10,
              quarter ? 700 : 400);
        // The time goes a line further out: above the angle on the upper half, below it on the lower.
        const QString time = fixed(timeValue(unit, a / 360.0 * cycleMs), unit == TimeUnit::ms ? 0 : 1);
        const double line = textSize(f.fill, time, 10).height();
        _text(f, time, at + QPointF(0, a < 90 || a > 270 ? -line : line), color(_in.tokens.muted), 10);
    }
}

void CircularPainter::_text(const Frame &f, const QString &text, QPointF point, const QColor &color, double size,
                            int weight) const {
    drawText(f.fill, text, point, color, size, weight, TextAlign::center);
}

template <typename Text>
void CircularPainter::_arcLabel(const Frame &f, QPointF c, const Text &text, const QColor &color, double radius,
                                double angle, double size, double maxWidth) const {
    const QPointF p = polar(c, radius, angle);
    if (!f.shows(p, maxWidth / 2 + size)) return;
    // Upright on the lower half: turned half a turn so it reads counter-clockwise there.
    const double m = mod360(angle);
    const bool flipped = m > 90 && m < 270;
    const QString shown = elided(f.fill, text(), size, 700, maxWidth);
    const ShapeFill::Turn turn(f.fill, p, angle + (flipped ? 180 : 0));
    fillText(f.fill, shown, {0, 0}, color, size, 700, TextAlign::center);
}

void CircularPainter::_dashed(const Frame &f, QPointF from, QPointF to, const QColor &color, double dash) const {
    const QPointF d = to - from;
    const double len = length(d);
    if (len == 0) return;
    const QPointF u = d / len;
    QList<QPolygonF> dashes;
    // Dash and gap of equal length from the first point; the last dash stops at the second.
    for (double s = 0; s < len; s += 2 * dash)
        dashes.append(shapes::polylineStroke({from + u * s, from + u * std::min(s + dash, len)}, 1.4, f.fill.scale()));
    f.fill.fill(dashes, color);
}

void CircularPainter::_arrow(const Frame &f, QPointF tip, QPointF direction, const QColor &color, double headLength,
                             double halfWidth) const {
    const double n = length(direction);
    if (n < 0.001 || !f.shows(tip, headLength + halfWidth + 1)) return;
    const QPointF u = direction / n;
    const QPointF base = tip - u * headLength;
    const QPointF side = QPointF(-u.y(), u.x()) * halfWidth;
    f.fill.fill(QPolygonF{tip, base + side, base - side}, color);
}

double CircularPainter::_freeAngle(const QList<const Action *> &lane) {
    for (double a : {270, 278, 262, 286, 254, 294, 246, 302, 238, 310})
        if (std::none_of(lane.begin(), lane.end(), [a](const Action *x) { return _inArc(*x, a); })) return a;
    return 270;
}

bool CircularPainter::_inArc(const Action &action, double angle) {
    const double m = mod360(angle);
    const double s = action.startAngle, t = action.startAngle + action.durationAngle;
    if (t > 360) return m >= s - 0.5 || m <= t - 360 + 0.5;
    return s - 0.5 <= m && m <= t + 0.5;
}

} // namespace tamsel
