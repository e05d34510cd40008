#pragma once

#include "model/models.h"

#include <QLineF>
#include <QList>
#include <QPainterPath>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QVarLengthArray>

#include <optional>
#include <utility>
#include <vector>

namespace tamsel {

// Fixed geometry of the bar view in logical units. Painting, export, hit tests
// and fitting all read these, so what is drawn is what the pointer finds.
namespace barGeom {
constexpr double plotLeft = 210;        // x of 0°
constexpr double rightMargin = 56;      // from the right edge of the area to the x of 360°
constexpr double rowTop = 210;          // top of the first row; band and rulers live above it
constexpr double barHeight = 22;        // bars hang down from their row top
constexpr double minBarWidth = 3;       // keeps very short actions visible and grabbable
constexpr double minContinuationWidth = 2;
constexpr double hitMargin = 4;         // pointer slack on every side of a bar
constexpr double minPitch = 44;         // rows run off the bottom rather than squeeze below this
constexpr double maxPitch = 52;         // also the pitch of a project without actions
constexpr double reservedBelow = 350;   // room kept under the rows when choosing the pitch
constexpr double rowsBottomGap = 4;     // cycle boundaries and guide stop this far above yFor(lane count)

// Bands above the rows (y).
constexpr double guideLabelY = 74;      // centre of the drag guide's value
constexpr double guideTop = 84;         // upper end of the drag guide line
constexpr double zoneBandTop = 92;      // phase-zone band as drawn
constexpr double zoneBandBottom = 124;
constexpr double zoneNameY = 108;
constexpr double zoneHitTop = 86;       // the band's pointer target, a little taller than drawn
constexpr double zoneHitBottom = 132;
constexpr double zoneEdgeGrab = 9;      // a press this close to a zone boundary drags it
constexpr double phaseLabelY = 136;     // phase labels and their axis title
constexpr double timeLabelY = 150;      // time labels and their axis title
constexpr double rulerBaseline = 164;
constexpr double minorTickBottom = 178; // ticks every 15°
constexpr double majorTickBottom = 192; // ticks every 30°; the dashed cycle boundaries start here

// Lane rows and the header column left of the plot (x, or y relative to a row top).
constexpr double stripeLeft = 20;       // lane stripes and the drop-lane highlight
constexpr double stripeAbove = 8;       // a stripe spans row top − 8 …
constexpr double stripeBelow = 28;      // … row top + 28
constexpr double separatorBelow = 32;   // row separator and header sub-line
constexpr double swatchLeft = 32;       // lane number swatch
constexpr double swatchRight = 50;
constexpr double headerLeft = 60;       // lane header texts
constexpr double headerWidth = 142;
constexpr double axisTitleRight = 198;  // ruler axis titles end here

// Link routes between bars.
constexpr double endGap = 2;            // same-row links start and end this far off the bars
constexpr double tipInset = 14;         // arrow tips sit this far right of the successor's left edge …
constexpr double tipOff = 14;           // … and this far from its centre line, outside the bar
constexpr double startInset = 9;        // links leave just inside the predecessor's edge …
constexpr double startOff = 13;         // … from just outside the bar
constexpr double detourOut = 25;        // detours turn this far from the predecessor's centre …
constexpr double detourIn = 17;         // … and come back this far from the successor's
constexpr double detourGap = 28;        // beyond the furthest bar in between
constexpr double staggerStep = 16;      // successive detours keep this far apart …
constexpr int staggerCount = 3;         // … in turns of this many
constexpr double detourEdgeRoom = 16;   // detours closer to the plot end go left instead
constexpr double chipLift = 20;         // same-row chips sit this far above the bar centres
constexpr double chipBesideTip = 6;     // a chip that does not fit between the ends goes beside the tip
constexpr double chipFitSameRow = 8;    // room beyond the chip width needed between the ends
constexpr double chipFitNeighbour = 10;
constexpr double chipAboveDetour = 12;
} // namespace barGeom

// Fixed geometry of the circular view in logical units.
namespace circularGeom {
constexpr double innerRadius = 58;      // ring of lane 0, and rMax without lanes
constexpr double edgeRoom = 74;         // kept between the outermost ring and the shorter side, for the tick ring
constexpr double minPitch = 32;         // ring pitch limits with two lanes or more
constexpr double maxPitch = 52;
constexpr double singleLanePitch = 44;  // with one lane or none
constexpr double ringWidthFactor = 0.45; // ring stroke width per unit of pitch …
constexpr double minRingWidth = 15;     // … clamped to these
constexpr double maxRingWidth = 18;
constexpr double centerDrop = 18;       // the dial sits this far below the middle, under the start marker
constexpr double tickGap = 38;          // from the outermost ring's edge to tickR
constexpr double angleLabelGap = 34;    // angle labels of the tick ring, outside tickR
constexpr double startMarkerGap = 68;   // the start marker's tip above tickR …
constexpr double startLabelRise = 30;   // … and its label's centre above the tip
constexpr double routeGap = 24;         // connectors between far-apart lanes run this far outside rMax
constexpr double tipGap = 4;            // connector tips stop this far outside a ring's edge
constexpr double hitSlack = 3;          // radial pointer slack beyond half the ring width
constexpr double hitSlackDeg = 0.5;     // angular slack at both ends of an arc
constexpr double zoneRingInset = 16;    // the phase-zone ring's centre line inside tickR …
constexpr double zoneRingWidth = 16;    // … and its stroke width
constexpr double zoneRingSlack = 3;     // radial pointer slack beyond half the zone ring's width
constexpr double stubLength = 28;       // a link between touching actions is a radial stub this long
constexpr double nearLabelGap = 10;     // a short hop's label sits this far outside the successor's ring
constexpr double nearLabelSpan = 30;    // hops shorter than this (degrees) are short
constexpr double touchingSpan = 0.5;    // a successor starting this close to the predecessor's end touches it
} // namespace circularGeom

// Drawing order of the bar view: by layer, then start angle (-0.0 before 0.0,
// NaN last), then id by code units. The project's own list is untouched.
QList<Action> orderActions(const Project &p);
// The same order as places in the project's list.
std::vector<qsizetype> drawingOrder(const Project &p);

// A phase-zone boundary: the zone's index and which of its edges.
struct ZoneEdge {
    int index = -1;
    bool isStart = false;
    bool operator==(const ZoneEdge &) const = default;
};
// A lane's title in the bar view's header: "id name" of its actions in
// drawing order, joined by " ／ ".
QString laneTitle(const QList<Action> &laneActions);

// A link's route in the bar view: the line from the predecessor to the arrow's
// tip, the way the arrow points there, and the run its chip goes along.
struct BarRoute {
    QVarLengthArray<QPointF, 6> line;
    QPointF tip, direction;
    double chipY = 0;
    double chipFrom = 0, chipTo = 0, chipRoom = 0;
    // The chip's centre: midway along the run when it fits with chipRoom to
    // spare, else beside the tip.
    QPointF chipAt(double chipWidth) const;
};

// A link's route in the circular view: out from the predecessor's end along a
// radius, round the routing circle, and in to the successor's start; or, when
// the successor starts where the predecessor ends, a radial stub into the tip.
struct CircularRoute {
    double fromAngle = 0, toAngle = 0; // the predecessor's end (at most 360°), the successor's start
    double fromR = 0, toR = 0;         // the two rings
    double routeR = 0;                 // the routing circle
    double tipR = 0;
    bool stub = false;
    QPointF tip, direction;
    // The straight runs: out and in, or the stub alone; the arc lies between out and in.
    QVarLengthArray<QLineF, 2> runs;
    double labelR = 0, labelAngle = 0;
};

// A lane is a distinct layer value; lanes are ascending and numbered from 0.
// Layouts are immutable values built per paint and per pointer event.
class BarLayout {
public:
    BarLayout(const Project &project, QSizeF size);

    double pitch() const { return _pitch; }
    const QList<int> &lanes() const { return _lanes; }
    const QList<Action> &ordered() const { return _ordered; }
    // Where ordered()[i] is in the project's list.
    qsizetype sourceOf(qsizetype i) const { return _source[size_t(i)]; }
    QList<Action> actionsInLane(int lane) const;
    int laneIndexOf(int layer) const; // -1 when no action has that layer

    double yFor(double i) const { return barGeom::rowTop + i * _pitch; }
    double yForLane(int layer) const { return yFor(laneIndexOf(layer)); }
    double xFor(double angle) const;  // angles outside 0…360 pin to the plot ends
    double angleAt(double x) const;   // clamped to 0…360
    double phaseAt(double x) const;   // the same, unclamped: zone boundaries reach past 360°
    int laneAt(double y) const;       // always an existing layer; 0 without lanes
    // Where a bar dropped at y goes: laneAt(y), or a new lane one above the
    // highest layer when y is nearer the row after the last one.
    int dropLaneAt(double y) const;
    QRectF rectFor(const Action &a) const; // cut at 360°, at least minBarWidth wide
    // The part of a bar past 360°, drawn again from 0° in its row; none when
    // the action ends by 360° or the units do not split wrapping actions.
    std::optional<QRectF> continuationFor(const Action &a) const;
    // The lane index and the rectFor of the action at a place in the
    // project's list, looked up in a table of a few bytes a bar: painting
    // links looks up both ends of each.
    int laneIndexAt(qsizetype source) const { return _placed[size_t(source)].lane; }
    QRectF rectAt(qsizetype source) const {
        const Placed &p = _placed[size_t(source)];
        return {p.left, yFor(p.lane), p.width, barGeom::barHeight};
    }
    // The route of a link from the bar at place `from` in the project's list
    // to the one at `to`. It detours around the lanes strictly between
    // fromLane and toLane (indices) when they are not neighbours, the detour
    // staggered by the number of links routed before it.
    BarRoute linkRoute(qsizetype from, qsizetype to, int fromLane, int toLane, DepType type, int stagger) const;
    // The topmost bar under p, pointing into ordered(); null when none.
    const Action *hitTest(QPointF p) const;
    // The zone boundary within zoneEdgeGrab of p in the zone band, the nearest
    // of those no later zone covers; the later zone, then the start edge, wins a tie.
    std::optional<ZoneEdge> _hitZoneBoundary(QPointF p) const;
    // The zone drawn on top (the last in the list) of those in the zone band
    // containing p's phase; -1 when none.
    int _hitZoneAt(QPointF p) const;

    double plotLeft() const { return barGeom::plotLeft; }
    double plotRight() const { return _size.width() - barGeom::rightMargin; }
    double span() const { return plotRight() - plotLeft(); }
    QSizeF size() const { return _size; }
    const Project &project() const { return _project; }

private:
    Project _project;
    QSizeF _size;
    QList<Action> _ordered;
    std::vector<qsizetype> _source;
    struct Placed {
        double left, width;
        int lane;
    };
    std::vector<Placed> _placed; // by place in the project's list
    std::vector<std::pair<double, double>> _laneExtent; // left and right of each lane's bars, for detours
    QList<int> _lanes;
    QList<qsizetype> _laneStart; // where each lane begins in _ordered, plus the end
    double _pitch;
};

class CircularLayout {
public:
    CircularLayout(const Project &project, QSizeF size);

    QPointF center() const { return _center; }
    double pitch() const { return _pitch; }
    double ringWidth() const { return _ringWidth; }
    const QList<int> &lanes() const { return _lanes; }
    int laneIndexOf(int layer) const;
    double radiusFor(int layer) const; // unknown layers get the innermost ring
    double rMax() const;
    double tickR() const { return rMax() + _ringWidth / 2 + circularGeom::tickGap; }
    double th() const { return _ringWidth; }
    int laneAtRadius(double r) const;  // always an existing layer; 0 without lanes
    // The same, but one above the highest layer outside the outermost ring.
    int dropLaneAtRadius(double r) const;
    // The action whose ring is nearest p and whose arc covers p's angle, the
    // last in document order (the one drawn on top) on a tie; points into
    // project().actions.
    const Action *hitTest(QPointF p) const;
    // The route of a link from predecessor to successor.
    CircularRoute linkRoute(const Action &predecessor, const Action &successor) const;
    double zoneRingR() const { return tickR() - circularGeom::zoneRingInset; }
    // The zone drawn on top (the last in the list) of the non-empty ones on
    // the zone ring at p's angle; -1 when none or p is off the ring.
    int _hitZoneAt(QPointF p) const;

    QSizeF size() const { return _size; }
    const Project &project() const { return _project; }

private:
    Project _project;
    QSizeF _size;
    QList<int> _lanes;
    QPointF _center;
    double _pitch;
    double _ringWidth;
};

// The grid shown under a view: the snap angle, or the first of 2, 5, 10, 20,
// 50, … times it whose lines lie gridMinGap screen pixels apart where a degree
// is pixelsPerDegree long, so that it still falls on snapped angles. 0, no
// grid, when not even one step fits in a cycle.
constexpr double gridMinGap = 8;
double gridStep(double snapAngle, double pixelsPerDegree);

// Angles: degrees, 0° at twelve o'clock, growing clockwise on screen (y down).
QPointF polar(QPointF center, double r, double angle);
double angleOf(QPointF center, QPointF point); // in [0, 360)
// [a, b] as drawable ranges: split at 360° when b runs past the cycle end.
QList<std::pair<double, double>> splitArcs(double a, double b);
// The part of the circle an action occupies in every cycle: half-open arcs
// [from, to) within [0, 360], its start taken modulo 360 and the part past 360°
// folded back to 0°. A duration of 360° or more covers the whole circle;
// a duration of 0 or less, or an angle that is not a number, covers nothing.
QList<std::pair<double, double>> coveredArcs(double start, double duration);
// Open arc of radius r from a0 to a1, clockwise when a1 >= a0; the full circle
// for a sweep of 360° or more, else just a moveTo when both ends fall on the
// same point.
QPainterPath arcPath(QPointF center, double r, double a0, double a1);
// Whether [a0, a1] and [b0, b1] (ends may run past 360) share more than 0.001°
// of the circle; ranges that only touch do not.
bool angleRangesOverlap(double a0, double a1, double b0, double b1);

} // namespace tamsel
