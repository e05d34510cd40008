#include "layout/layout.h"

#include <QtMath>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <numeric>
#include <vector>

namespace tamsel {

namespace {

// A total order on start angles, so that sorting stays a strict weak order
// even with NaN in a hand-edited file.
int compareAngles(double a, double b) {
    if (std::isnan(a) || std::isnan(b)) return int(std::isnan(a)) - int(std::isnan(b));
    if (a != b) return a < b ? -1 : 1;
    return int(std::signbit(b)) - int(std::signbit(a));
}

QList<int> lanesOf(const Project &p) {
    std::vector<int> layers;
    layers.reserve(size_t(p.actions.size()));
    for (const Action &a : p.actions) layers.push_back(a.layer);
    std::sort(layers.begin(), layers.end());
    layers.erase(std::unique(layers.begin(), layers.end()), layers.end());
    return QList<int>(layers.begin(), layers.end());
}

int indexIn(const QList<int> &lanes, int layer) {
    const auto it = std::lower_bound(lanes.begin(), lanes.end(), layer);
    return it != lanes.end() && *it == layer ? int(it - lanes.begin()) : -1;
}

// The lane whose index is nearest k (already rounded), clamped to the lanes.
int laneNear(const QList<int> &lanes, double k) {
    if (lanes.isEmpty()) return 0;
    const qsizetype last = lanes.size() - 1;
    return lanes[k > 0 ? (k < double(last) ? qsizetype(k) : last) : 0];
}

// Like laneNear, but an index past the last lane is a new lane above the highest.
int dropLaneNear(const QList<int> &lanes, double k) {
    if (!lanes.isEmpty() && k > double(lanes.size() - 1)) return std::min(lanes.last() + 1, kMaxLayer);
    return laneNear(lanes, k);
}

// x mod 360 in [0, 360); tiny negatives would otherwise round up to 360.
double mod360(double x) {
    double m = std::fmod(x, 360.0);
    if (m < 0) m += 360;
    return m < 360 ? m : 0;
}

constexpr double degToRad = std::numbers::pi / 180;

} // namespace

std::vector<qsizetype> drawingOrder(const Project &p) {
    // Places are sorted, for moving whole records around is the slow part.
    std::vector<const Action *> at;
    at.reserve(size_t(p.actions.size()));
    for (const Action &a : p.actions) at.push_back(&a);
    std::vector<qsizetype> order(at.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](qsizetype i, qsizetype j) {
        const Action &a = *at[size_t(i)], &b = *at[size_t(j)];
        if (a.layer != b.layer) return a.layer < b.layer;
        if (const int c = compareAngles(a.startAngle, b.startAngle)) return c < 0;
        return a.id < b.id;
    });
    return order;
}

QList<Action> orderActions(const Project &p) {
    QList<Action> out;
    out.reserve(p.actions.size());
    for (const qsizetype i : drawingOrder(p)) out.append(p.actions[i]);
    return out;
}

QString laneTitle(const QList<Action> &laneActions) {
    QStringList parts;
    parts.reserve(laneActions.size());
    for (const Action &a : laneActions) parts << a.id + u' ' + a.name;
    return parts.join(QStringLiteral(" ／ "));
}

// ---- BarLayout ----

BarLayout::BarLayout(const Project &project, QSizeF size)
    : _project(project), _size(size), _source(drawingOrder(project)) {
    _ordered.reserve(qsizetype(_source.size()));
    for (const qsizetype i : _source) _ordered.append(project.actions[i]);
    // ordered() is grouped by layer, so the lanes and their ranges fall out of one pass.
    for (qsizetype i = 0; i < _ordered.size(); ++i) {
        if (i > 0 && _ordered[i].layer == _ordered[i - 1].layer) continue;
        _lanes.append(_ordered[i].layer);
        _laneStart.append(i);
    }
    _laneStart.append(_ordered.size());
    using namespace barGeom;
    _pitch = _lanes.isEmpty()
        ? maxPitch
        : std::clamp((size.height() - rowTop - reservedBelow) / double(_lanes.size()), minPitch, maxPitch);
    _placed.resize(_source.size());
    _laneExtent.assign(size_t(_lanes.size()), {std::numeric_limits<double>::infinity(), 0.0});
    for (int lane = 0; lane < _lanes.size(); ++lane)
        for (qsizetype i = _laneStart[lane]; i < _laneStart[lane + 1]; ++i) {
            const QRectF r = rectFor(_ordered[i]);
            _placed[size_t(_source[size_t(i)])] = {r.left(), r.width(), lane};
            auto &[left, right] = _laneExtent[size_t(lane)];
            left = std::min(left, r.left());
            right = std::max(right, r.right());
        }
}

QList<Action> BarLayout::actionsInLane(int lane) const {
    const int i = laneIndexOf(lane);
    if (i < 0) return {};
    return _ordered.mid(_laneStart[i], _laneStart[i + 1] - _laneStart[i]);
}

int BarLayout::laneIndexOf(int layer) const { return indexIn(_lanes, layer); }

double BarLayout::xFor(double angle) const {
    return plotLeft() + std::clamp(angle, 0.0, 360.0) / 360 * span();
}

double BarLayout::angleAt(double x) const {
    // A canvas narrower than its margins has no phase axis to invert.
    if (!(span() > 0)) return 0;
    return std::clamp((x - plotLeft()) / span() * 360, 0.0, 360.0);
}

double BarLayout::phaseAt(double x) const {
    if (!(span() > 0)) return 0;
    return (x - plotLeft()) / span() * 360;
}

int BarLayout::laneAt(double y) const {
    return laneNear(_lanes, std::round((y - barGeom::rowTop) / _pitch));
}

int BarLayout::dropLaneAt(double y) const {
    return dropLaneNear(_lanes, std::round((y - barGeom::rowTop) / _pitch));
}

QRectF BarLayout::rectFor(const Action &a) const {
    const double left = xFor(a.startAngle);
    const double right = xFor(std::min(a.startAngle + a.durationAngle, 360.0));
    return {left, yForLane(a.layer), std::max(right - left, barGeom::minBarWidth), barGeom::barHeight};
}

std::optional<QRectF> BarLayout::continuationFor(const Action &a) const {
    if (!a.wrap() || !_project.units.autoSplitWrap) return std::nullopt;
    const QRectF r = rectFor(a);
    const double width = std::max(xFor(a.startAngle + a.durationAngle - 360) - plotLeft(), barGeom::minContinuationWidth);
    return QRectF(plotLeft(), r.top(), width, r.height());
}

const Action *BarLayout::hitTest(QPointF p) const {
    using barGeom::hitMargin;
    // Reverse drawing order: the bar painted last is the one on top.
    for (qsizetype i = _ordered.size() - 1; i >= 0; --i) {
        const QRectF r = rectFor(_ordered[i]);
        if (r.left() - hitMargin <= p.x() && p.x() < r.right() + hitMargin
            && r.top() - hitMargin <= p.y() && p.y() < r.bottom() + hitMargin)
            return &_ordered[i];
    }
    return nullptr;
}

QPointF BarRoute::chipAt(double chipWidth) const {
    const double x = std::abs(chipTo - chipFrom) >= chipWidth + chipRoom
        ? (chipFrom + chipTo) / 2
        : chipTo + chipWidth / 2 + barGeom::chipBesideTip;
    return {x, chipY};
}

BarRoute BarLayout::linkRoute(qsizetype from, qsizetype to, int fromLane, int toLane, DepType type,
                              int stagger) const {
    using namespace barGeom;
    const QRectF pr = rectAt(from), sr = rectAt(to);
    const double pL = pr.left(), pR = pr.right(), pY = pr.top() + barHeight / 2;
    const double sL = sr.left(), sR = sr.right(), sY = sr.top() + barHeight / 2;
    const bool ss = type != DepType::fs;
    const double B = sY > pY ? 1 : -1;
    BarRoute route;
    if (std::abs(sY - pY) < 1) {
        const double edge = ss ? pL : pR;
        double x0 = ss ? edge - endGap : edge + endGap;
        double x1 = sL - endGap;
        if (x1 < x0) {
            // A successor that starts where the link leaves (bars that touch) still
            // gets the arrow at its start; only one that starts earlier gets it at its end.
            if (sL >= edge) x0 = edge, x1 = sL;
            else x1 = sR + endGap;
        }
        route.line = {{x0, pY}, {x1, pY}};
        route.tip = QPointF(x1, pY);
        route.direction = QPointF(x1 >= x0 ? 1 : -1, 0);
        route.chipY = pY - chipLift;
        route.chipFrom = x0, route.chipTo = x1, route.chipRoom = chipFitSameRow;
        return route;
    }
    const double tipX = sL + tipInset, tipY = sY - tipOff * B;
    route.tip = QPointF(tipX, tipY);
    route.direction = QPointF(0, B);
    if (std::abs(toLane - fromLane) <= 1) {
        const double startX = ss ? pL + startInset : pR - startInset;
        const double midY = (pY + sY) / 2;
        route.line = {{startX, pY + startOff * B}, {startX, midY}, {tipX, midY}, route.tip};
        route.chipY = midY;
        route.chipFrom = startX, route.chipTo = tipX, route.chipRoom = chipFitNeighbour;
        return route;
    }
    const double x0 = ss ? pL : pR;
    const double startX = ss ? x0 + startInset : x0 - startInset;
    double maxRight = 0, minLeft = std::numeric_limits<double>::infinity();
    const int laneCount = int(_lanes.size());
    for (int i = std::max(std::min(fromLane, toLane) + 1, 0); i < std::min(std::max(fromLane, toLane), laneCount); ++i) {
        minLeft = std::min(minLeft, _laneExtent[size_t(i)].first);
        maxRight = std::max(maxRight, _laneExtent[size_t(i)].second);
    }
    const double shift = (stagger % staggerCount) * staggerStep;
    double X = std::max({x0, tipX, maxRight}) + detourGap + shift;
    if (X > plotRight() - detourEdgeRoom) X = std::min({x0, tipX, minLeft}) - detourGap - shift;
    const double outY = pY + detourOut * B, inY = sY - detourIn * B;
    route.line = {{startX, pY + startOff * B}, {startX, outY}, {X, outY}, {X, inY}, {tipX, inY}, route.tip};
    route.chipY = inY - chipAboveDetour;
    // Along the detour's way back, the chip always goes midway.
    route.chipFrom = X, route.chipTo = tipX, route.chipRoom = -std::numeric_limits<double>::infinity();
    return route;
}

namespace {
bool inZoneBand(QPointF p) { return barGeom::zoneHitTop <= p.y() && p.y() <= barGeom::zoneHitBottom; }

// Whether the zone's band, with its part past the cycle end shown from 0°,
// lies over phase a (0…360); `slack` widens it, or narrows it when negative.
bool zoneOver(const PhaseZone &z, double a, double slack) {
    return z.endAngle > 360 ? a >= z.startAngle - slack || a <= z.endAngle - 360 + slack
                            : z.startAngle - slack <= a && a <= z.endAngle + slack;
}
} // namespace

std::optional<ZoneEdge> BarLayout::_hitZoneBoundary(QPointF p) const {
    if (!inZoneBand(p)) return std::nullopt;
    const QList<PhaseZone> &zones = _project.phaseZones;
    // A later zone is drawn over the earlier ones and hides the edges inside
    // it; an edge it only touches still shows.
    const auto covered = [&](int i, double angle) {
        const double a = std::clamp(angle, 0.0, 360.0);
        for (int j = i + 1; j < zones.size(); ++j)
            if (zoneOver(zones[j], a, -0.001)) return true;
        return false;
    };
    std::optional<ZoneEdge> hit;
    double best = barGeom::zoneEdgeGrab;
    // Topmost first, so a later zone wins a tie; within a zone the start edge does.
    for (int i = int(zones.size()) - 1; i >= 0; --i) {
        for (const bool isStart : {true, false}) {
            const double angle = isStart ? zones[i].startAngle : zones[i].endAngle;
            if (const double d = std::abs(p.x() - xFor(angle)); d < best && !covered(i, angle)) {
                hit = ZoneEdge{i, isStart};
                best = d;
            }
        }
    }
    return hit;
}

int BarLayout::_hitZoneAt(QPointF p) const {
    if (!inZoneBand(p)) return -1;
    const double a = mod360(phaseAt(p.x()));
    const QList<PhaseZone> &zones = _project.phaseZones;
    // Topmost first: a later zone is drawn over the earlier ones.
    for (int i = int(zones.size()) - 1; i >= 0; --i)
        if (zoneOver(zones[i], a, 0.001)) return i;
    return -1;
}

// ---- CircularLayout ----

CircularLayout::CircularLayout(const Project &project, QSizeF size)
    : _project(project), _size(size), _lanes(lanesOf(project)),
      _center(size.width() / 2, size.height() / 2 + circularGeom::centerDrop) {
    using namespace circularGeom;
    const qsizetype n = _lanes.size();
    const double room = std::min(size.width(), size.height()) / 2 - edgeRoom - innerRadius;
    _pitch = n > 1 ? std::clamp(room / double(n - 1), minPitch, maxPitch) : singleLanePitch;
    _ringWidth = std::clamp(_pitch * ringWidthFactor, minRingWidth, maxRingWidth);
}

int CircularLayout::laneIndexOf(int layer) const { return indexIn(_lanes, layer); }

double CircularLayout::radiusFor(int layer) const {
    return circularGeom::innerRadius + std::max(laneIndexOf(layer), 0) * _pitch;
}

double CircularLayout::rMax() const {
    return circularGeom::innerRadius + double(std::max<qsizetype>(_lanes.size() - 1, 0)) * _pitch;
}

int CircularLayout::laneAtRadius(double r) const {
    return laneNear(_lanes, std::round((r - circularGeom::innerRadius) / _pitch));
}

int CircularLayout::dropLaneAtRadius(double r) const {
    return dropLaneNear(_lanes, std::round((r - circularGeom::innerRadius) / _pitch));
}

const Action *CircularLayout::hitTest(QPointF p) const {
    using namespace circularGeom;
    const QPointF d = p - _center;
    const double dist = std::hypot(d.x(), d.y());
    const double a = angleOf(_center, p);
    const Action *best = nullptr;
    double bestMiss = 0;
    for (const Action &x : _project.actions) {
        const double miss = std::abs(dist - radiusFor(x.layer));
        if (miss > _ringWidth / 2 + hitSlack) continue;
        const double s = x.startAngle, t = x.startAngle + x.durationAngle;
        const bool covered = t > 360 ? a >= s - hitSlackDeg || a <= t - 360 + hitSlackDeg
                                     : s - hitSlackDeg <= a && a <= t + hitSlackDeg;
        // Later actions are drawn over earlier ones, so a tie goes to the later one.
        if (covered && (!best || miss <= bestMiss)) {
            best = &x;
            bestMiss = miss;
        }
    }
    return best;
}

CircularRoute CircularLayout::linkRoute(const Action &predecessor, const Action &successor) const {
    using namespace circularGeom;
    CircularRoute route;
    const double rP = radiusFor(predecessor.layer), rS = radiusFor(successor.layer);
    const double e = std::min(predecessor.startAngle + predecessor.durationAngle, 360.0);
    const double s = successor.startAngle;
    // Links that would cross a ring in between go round outside all rings.
    const bool far = std::abs(double(predecessor.layer) - double(successor.layer)) > 1;
    const double h = far ? rMax() + routeGap : (rP + rS) / 2;
    // The tip stops outside the successor's ring on the side the route comes from.
    const double o = h >= rS ? rS + _ringWidth / 2 + tipGap : rS - _ringWidth / 2 - tipGap;
    route.fromAngle = e, route.toAngle = s;
    route.fromR = rP, route.toR = rS, route.routeR = h, route.tipR = o;
    route.tip = polar(_center, o, s);
    route.stub = !(std::abs(s - e) >= touchingSpan); // angles that are not numbers too
    if (!route.stub) {
        route.runs = {{polar(_center, rP, e), polar(_center, h, e)}, {polar(_center, h, s), route.tip}};
        route.direction = route.tip - polar(_center, h, s);
        route.labelR = !far && std::abs(s - e) < nearLabelSpan ? rS + _ringWidth / 2 + nearLabelGap : h;
        route.labelAngle = (e + s) / 2;
    } else {
        const QPointF start = polar(_center, o > rS ? o + stubLength : o - stubLength, s);
        route.runs = {{start, route.tip}};
        route.direction = route.tip - start;
        route.labelR = (rP + rS) / 2;
        route.labelAngle = s;
    }
    return route;
}

int CircularLayout::_hitZoneAt(QPointF p) const {
    using namespace circularGeom;
    const QPointF d = p - _center;
    if (std::abs(std::hypot(d.x(), d.y()) - zoneRingR()) > zoneRingWidth / 2 + zoneRingSlack) return -1;
    const double a = angleOf(_center, p);
    const QList<PhaseZone> &zones = _project.phaseZones;
    // Topmost first; an empty zone is not drawn on the ring.
    for (int i = int(zones.size()) - 1; i >= 0; --i)
        if (zones[i].endAngle > zones[i].startAngle && zoneOver(zones[i], a, 0.001)) return i;
    return -1;
}

double gridStep(double snapAngle, double pixelsPerDegree) {
    if (!(snapAngle > 0) || !(pixelsPerDegree > 0)) return 0;
    constexpr double factors[] = {2, 2.5, 2};
    double step = snapAngle;
    for (int i = 0; step * pixelsPerDegree < gridMinGap; ++i) step *= factors[i % 3];
    return step <= 360 ? step : 0;
}

// ---- Angle functions ----

QPointF polar(QPointF center, double r, double angle) {
    const double phi = (angle - 90) * degToRad;
    return {center.x() + r * std::cos(phi), center.y() + r * std::sin(phi)};
}

double angleOf(QPointF center, QPointF point) {
    return mod360(std::atan2(point.y() - center.y(), point.x() - center.x()) / degToRad + 90);
}

QList<std::pair<double, double>> splitArcs(double a, double b) {
    if (b > 360) return {{a, 360.0}, {0.0, b - 360}};
    return {{a, b}};
}

QList<std::pair<double, double>> coveredArcs(double start, double duration) {
    if (!std::isfinite(start) || std::isnan(duration) || !(duration > 0)) return {};
    if (duration >= 360) return {{0.0, 360.0}};
    double from = std::fmod(start, 360.0);
    if (from < 0) from += 360;
    if (from >= 360) from = 0; // -1e-20 + 360 rounds to 360
    const double to = from + duration;
    if (to <= 360) return {{from, to}};
    return {{from, 360.0}, {0.0, to - 360}};
}

QPainterPath arcPath(QPointF center, double r, double a0, double a1) {
    const QPointF start = polar(center, r, a0);
    QPainterPath path(start);
    // A sweep of a whole turn or more is the full circle. Below that, ends that
    // differ by rounding only meet and leave no arc.
    if (std::abs(a1 - a0) >= 360) {
        a1 = a0 + std::copysign(360.0, a1 - a0);
    } else {
        const QPointF gap = polar(center, r, a1) - start;
        if (std::hypot(gap.x(), gap.y()) <= 1e-9 * r) return path;
    }
    // Cubic pieces of at most 90° that start and end exactly on polar():
    // Qt's arcTo starts a hair off and joins with a sliver of line, which a
    // wide stroke's cap shows as a notch.
    const int pieces = std::max(1, int(std::ceil(std::abs(a1 - a0) / 90 - 1e-9)));
    const double step = (a1 - a0) / pieces;
    const double k = 4.0 / 3 * std::tan(qDegreesToRadians(step) / 4) * r;
    for (int i = 0; i < pieces; ++i) {
        const double from = a0 + i * step, to = i + 1 == pieces ? a1 : from + step;
        // The tangent at angle a, in the direction of growing angles.
        const auto tangent = [](double a) {
            const double phi = qDegreesToRadians(a - 90);
            return QPointF(-std::sin(phi), std::cos(phi));
        };
        const QPointF p0 = polar(center, r, from), p3 = polar(center, r, to);
        path.cubicTo(p0 + tangent(from) * k, p3 - tangent(to) * k, p3);
    }
    return path;
}

bool angleRangesOverlap(double a0, double a1, double b0, double b1) {
    using Segments = QList<std::pair<double, double>>;
    const auto seg = [](double x, double y) -> Segments {
        if (y - x >= 360) return {{0.0, 360.0}};
        const double p = mod360(x), q = mod360(y);
        if (p <= q) return {{p, q}};
        return {{p, 360.0}, {0.0, q}};
    };
    const Segments first = seg(a0, a1), second = seg(b0, b1);
    for (const auto &[p0, p1] : first)
        for (const auto &[q0, q1] : second)
            if (p0 < q1 - 0.001 && q0 < p1 - 0.001) return true;
    return false;
}

} // namespace tamsel
