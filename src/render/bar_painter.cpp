/*
 * Paints the bar view of a project: phase zones, a drop-lane highlight, the ruler, grid, cycle
 * boundaries, lane rows with their bars and labels, dependency connectors, a guide line and the
 * readout of an action being moved. paint(QPainter, size) builds a fresh RasterCache, LinkEnds,
 * ShapeFill and BarLayout for one frame, then hands them to the second paint, which calls the
 * private helpers in a fixed order so that later layers land over earlier ones. All drawing goes
 * through ShapeFill; BarShape and ChipShape bundle a bar or a chip with its colours so f.draw
 * receives each as one shape. laneHeader, laneLabels and drawStartReadout are free functions that
 * take the project or PaintInput as parameters.
 */
#include "render/bar_painter.h"

#include "layout/layout.h"
#include "model/numbers.h"
#include "model/units.h"
#include "render/link_ends.h"
#include "theme/tokens.h"

#include <QHash>
#include <QPainter>

#include <algorithm>
#include <bit>
#include <cmath>
#include <tuple>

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
constexpr double rowBelow = 56;          // … and this far below (a sub-line under a two-line title)
constexpr double swatchTop = 8;          // below the row top
constexpr double swatchBottom = 26;
constexpr double swatchRadius = 5;
constexpr double titleTop = 2;
constexpr int titleLines = 2;
constexpr double barRadius = 8;
constexpr double shadowDx = 1.5;
constexpr double shadowDy = 2;
constexpr double labelInset = 10;        // bar label from the bar's edges
constexpr double labelMinRoom = 4;       // narrower bars show no label
constexpr double markGap = 6;            // duration mark right of its bar's end
constexpr double wrapNoteGap = 18;
constexpr double gridOpacity = 0.6;
constexpr double readoutRise = 12;       // the move readout's centre above the bar's top
constexpr double readoutPadding = 4;
constexpr double readoutRadius = 4;

// Connectors; their routes come from the layout.
constexpr double chipHeight = 15;
constexpr double chipRadius = 5;
constexpr double chipPadding = 14;
constexpr double chipStarRoom = 15;
constexpr double chipTextInset = 7;
constexpr double chipStarTextInset = 16;
constexpr double chipStarInset = 8;
constexpr double chipStarRadius = 6;
// The arrowhead is a triangle 6.5 long and 6.5 wide at its base (twice the half width).
constexpr double arrowLength = 6.5;
constexpr double arrowHalfWidth = 3.25;
// Both the width of the halo under a critical connector and the margin added round a connector's
// bounds when testing whether it can show.
constexpr double glowWidth = 5;

} // namespace look

// A bar with its shadow and outlines, drawn and recorded as one shape.
struct BarShape {
    static constexpr ShapeKind kind = ShapeKind::bar;
    QRectF rect, shadow;
    QColor shade, fill, outline, selection, critical;
    bool selected;

    // The shadow is the bar moved 1.5 right and 2 down, so the union reaches that much past the
    // bar at its right and bottom.
    QRectF bounds() const { return rect | shadow; }
    double reach() const { return 1; }
    // Layers from the back: shadow, fill, then the plain outline (unselected bars only), the
    // critical stroke of width 2, and the selection outline last.
    void paint(const ShapeFill &g) const {
        g.fillRoundedRect(shadow, look::barRadius, shade);
        g.fillRoundedRect(rect, look::barRadius, fill);
        // The selection outline goes over the critical stroke, so a selected critical bar still shows it.
        if (!selected) g.strokeRoundedRect(rect, look::barRadius, 1, outline);
        // A transparent critical colour (neither conflict nor critical) has alpha zero and draws
        // no stroke.
        if (critical.alpha()) g.strokeRoundedRect(rect, look::barRadius, 2, critical);
        if (selected) g.strokeRoundedRect(rect, look::barRadius, 1, selection);
    }
};

// A connector's chip with its label, and a badge before it: the star of a
// critical link, or "!" for a link its successor starts too early for.
struct ChipShape {
    static constexpr ShapeKind kind = ShapeKind::chip;
    QRectF rect;
    QString text;
    QColor color;
    QString badge; // none, "★" or "!"
    QColor paper, badgeFill, onBadge;

    // The label and the star lie within the chip, which is as high as a line of them.
    QRectF bounds() const { return rect; }
    double reach() const { return 1; }
    // The paper background goes first, then a 1-unit outline in the link colour, so the outline is
    // not covered.
    void paint(const ShapeFill &g) const {
        g.fillRoundedRect(rect, look::chipRadius, paper);
        g.strokeRoundedRect(rect, look::chipRadius, 1, color);
        double textLeft = rect.left() + look::chipTextInset;
        // With a badge, a disc of radius 6 is centred 8 from the chip's left edge and the label
        // moves from 7 to 16 from that edge to clear it.
        if (!badge.isEmpty()) {
            const QPointF at(rect.left() + look::chipStarInset, rect.center().y());
            g.fill(shapes::disc(at, look::chipStarRadius, g.scale()), badgeFill);
            // The "!" of a late link is drawn bold; the star at normal weight.
            drawText(g, badge, at, onBadge, 9, badge == u'!' ? 700 : 400, TextAlign::center);
            textLeft = rect.left() + look::chipStarTextInset;
        }
        drawText(g, text, QPointF(textLeft, rect.center().y()), color, 9.5, 600, TextAlign::left);
    }
};

} // namespace

// ---- Frame ----

void BarPainter::paint(QPainter &painter, QSizeF size) const {
    // The cache and link ends live for this one call; nothing is kept between frames through them.
    RasterCache cache;
    LinkEnds links;
    // save and restore keep the antialiasing hint from staying on the caller's painter.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    paint(ShapeFill(painter, cache), BarLayout(_in.project, size), links);
    painter.restore();
}

// The order of the calls below is the stacking order: zones at the back, the guide and move
// readout on top.
void BarPainter::paint(const ShapeFill &fill, const BarLayout &layout, LinkEnds &links) const {
    const ViewState &view = _in.project.viewState;
    if (view.showPhaseBands) _phaseBand(fill, layout);
    // A drop lane the layout does not know (index below zero) gets no highlight.
    if (_in.dropLane && layout.laneIndexOf(*_in.dropLane) >= 0) _dropLaneHighlight(fill, layout);
    if (view.showRuler) _ruler(fill, layout);
    if (_in.project.units.showGrid) _grid(fill, layout);
    _cycleBoundaries(fill, layout);
    _rows(fill, layout);
    if (view.showDeps) {
        // Link ends are refreshed from the actions only when connectors are shown, just before
        // they are needed.
        links.update(_in.project.actions);
        _deps(fill, layout, links);
    }
    if (_in.guideAngle) _guide(fill, layout);
    if (!_in.movingId.isEmpty()) _moveReadout(fill, layout);
}

// yFor at the lane count is the top of the row after the last one; e.g. with three lanes yFor(3),
// less the gap, ends the rows.
double BarPainter::_rowsBottom(const BarLayout &l) {
    return l.yFor(double(l.lanes().size())) - barGeom::rowsBottomGap;
}

// Zones whose end does not lie past their start (empty or reversed) are dropped before any
// drawing.
QList<PhaseZone> BarPainter::_phaseZones() const {
    QList<PhaseZone> out;
    for (const PhaseZone &z : _in.project.phaseZones)
        if (z.endAngle > z.startAngle) out.append(z);
    return out;
}

// ---- Band, ruler, boundaries ----

void BarPainter::_phaseBand(const ShapeFill &f, const BarLayout &l) const {
    using namespace barGeom;
    const Tokens &t = _in.tokens;
    // One fill colour, accent at 8%, serves both the zone and its wrapped part.
    const QColor fill = color(t.accent, 0.08);
    for (const PhaseZone &z : _phaseZones()) {
        const double x0 = l.xFor(z.startAngle);
        // A zone narrower than 2 units is widened to 2, so even a very short one stays visible.
        const double w = std::max(l.xFor(z.endAngle) - x0, look::zoneMinWidth);
        const QRectF band(QPointF(x0, zoneBandTop), QPointF(x0 + w, zoneBandBottom));
        f.fillRoundedRect(band, look::zoneRadius, fill);
        // A hairline: one device pixel at any zoom.
        f.strokeRoundedRect(band, look::zoneRadius, 1 / f.scale(), color(t.lineStrong));
        // Only zones wider than 26 show a name, clipped to the width less 10 of padding.
        if (w > look::zoneNameMinWidth)
            _textClipped(f, z.name, QPointF(x0 + w / 2, zoneNameY), color(t.muted),
                         w - look::zoneNamePadding);
        // The part past the cycle end shows again at the start, unnamed.
        if (z.endAngle > 360)
            f.fillRoundedRect(QRectF(QPointF(plotLeft, zoneBandTop), QPointF(l.xFor(z.endAngle - 360), zoneBandBottom)),
                              look::zoneRadius, fill);
    }
}

void BarPainter::_dropLaneHighlight(const ShapeFill &f, const BarLayout &l) const {
    using namespace barGeom;
    const double y = l.yForLane(*_in.dropLane);
    // Accent when the drop is allowed, danger otherwise; the same colour fills at 12% and strokes
    // at 80%.
    const QRgb c = _in.dropAllowed ? _in.tokens.accent : _in.tokens.danger;
    const QRectF r(QPointF(stripeLeft, y - stripeAbove), QPointF(l.plotRight(), y + stripeBelow));
    f.fillRoundedRect(r, look::stripeRadius, color(c, 0.12));
    f.strokeRoundedRect(r, look::stripeRadius, look::highlightWidth, color(c, 0.8));
}

void BarPainter::_ruler(const ShapeFill &f, const BarLayout &l) const {
    using namespace barGeom;
    const Tokens &t = _in.tokens;
    const UnitSettings &units = _in.project.units;
    const bool percent = units.phaseUnit == PhaseUnit::percent;

    // The baseline with the major ticks, then the minor ticks: 1-unit lines with flat ends.
    QList<QPolygonF> major{shapes::segment(QPointF(plotLeft, rulerBaseline), QPointF(l.plotRight(), rulerBaseline), 1)};
    QList<QPolygonF> minor;
    // Ticks every 15°, 25 of them from 0 to 360: the 13 multiples of 30 go major and longer, the
    // other 12 minor.
    for (int a = 0; a <= 360; a += 15) {
        const double x = l.xFor(a);
        if (a % 30 == 0) major.append(shapes::segment(QPointF(x, rulerBaseline), QPointF(x, majorTickBottom), 1));
        else minor.append(shapes::segment(QPointF(x, rulerBaseline), QPointF(x, minorTickBottom), 1));
    }
    // All ticks of a kind are filled in one call.
    f.fill(major, color(t.lineStrong));
    f.fill(minor, color(t.line));

    const int timeDecimals = units.timeUnit == TimeUnit::ms ? 0 : 1;
    const double cycleMs = _in.project.cycle.durationMs;
    for (int a = 0; a <= 360; a += 60) {
        const double x = l.xFor(a);
        // In percent mode a/3.6 gives the label, e.g. 60° shows as 16.67%; otherwise whole
        // degrees.
        const QString phase = percent ? fixed(a / 3.6, 2) + u'%' : fixed(a, 0) + u'°';
        _text(f, phase, QPointF(x, phaseLabelY), color(t.accent), 10, TextAlign::center);
        // The time at angle a is a/360 of the cycle, e.g. 90° of a 2000 ms cycle gives 500 ms
        // before timeValue converts it; milliseconds show no decimals, other units one.
        const QString time = fixed(timeValue(units.timeUnit, a / 360.0 * cycleMs), timeDecimals);
        _text(f, time, QPointF(x, timeLabelY), color(t.muted), 10, TextAlign::center);
    }
    _text(f, QStringLiteral("相位 / ") + (percent ? u'%' : u'°'), QPointF(axisTitleRight, phaseLabelY),
          color(t.accent), 10, TextAlign::right);
    _text(f, QStringLiteral("时间 / ") + unitSuffix(units.timeUnit), QPointF(axisTitleRight, timeLabelY),
          color(t.muted), 10, TextAlign::right);
}

void BarPainter::_grid(const ShapeFill &f, const BarLayout &l) const {
    // The step depends on the snap angle and the pixels per degree, span/360 times the zoom.
    const double step = gridStep(_in.project.units.snapAngle, l.span() / 360 * _in.project.viewState.zoom);
    if (!(step > 0)) return;
    // Only the lines, and the stretch of them, that the device shows: a fine grid on a long chart is a lot of pixels.
    const QRectF v = f.visible().adjusted(-1, -1, 1, 1);
    const double top = std::max(barGeom::majorTickBottom, v.top()), bottom = std::min(_rowsBottom(l), v.bottom());
    if (!(top < bottom)) return;
    QList<QPolygonF> lines;
    // The epsilon keeps the line at 360° when 360/step falls a hair short of a whole number; a
    // step of 15 gives indices 0 to 24.
    const int last = int(std::floor(360 / step + 1e-9));
    // The first index is that of the leftmost visible angle rounded up, never below 0, so lines
    // left of the view are not built.
    for (int i = std::max(int(std::ceil(l.angleAt(v.left()) / step - 1e-9)), 0); i <= last; ++i) {
        const double x = l.xFor(i * step);
        // Lines run left to right, so the first one past the visible right edge ends the loop.
        if (x > v.right()) break;
        lines.append(shapes::segment(QPointF(x, top), QPointF(x, bottom), 1));
    }
    f.fill(lines, color(_in.tokens.line, look::gridOpacity));
}

void BarPainter::_cycleBoundaries(const ShapeFill &f, const BarLayout &l) const {
    const double bottom = _rowsBottom(l);
    // The cycle start is drawn in the ok colour, its end at 360° in the warn colour, both at 70%
    // opacity.
    const std::pair<double, QRgb> ends[] = {{0, _in.tokens.ok}, {360, _in.tokens.warn}};
    for (auto [a, c] : ends) {
        const double x = l.xFor(a);
        _dashedLine(f, QPointF(x, barGeom::majorTickBottom), QPointF(x, bottom), color(c, 0.7), look::dashedWidth);
    }
}

// ---- Rows ----

void BarPainter::_rows(const ShapeFill &f, const BarLayout &l) const {
    using namespace barGeom;
    const Tokens &t = _in.tokens;
    const QList<int> &lanes = l.lanes();
    for (int i = 0; i < int(lanes.size()); ++i) {
        const double y = l.yFor(i);
        // A row whose drawing (8 above its top to 56 below) misses the visible area is skipped
        // entirely, labels included.
        if (!f.isVisible(QRectF(0, y - look::rowAbove, l.size().width(), look::rowAbove + look::rowBelow))) continue;
        const QList<Action> actions = l.actionsInLane(lanes[i]);
        // Every other row, starting with the first, gets a background stripe.
        if (i % 2 == 0)
            f.fillRoundedRect(QRectF(QPointF(stripeLeft, y - stripeAbove), QPointF(l.plotRight(), y + stripeBelow)),
                              look::stripeRadius, color(t.surfaceAlt, 0.5));
        _laneHeader(f, i, actions, y);
        // A line of width 1, filled: Qt's own thin lines go pixel by pixel.
        f.fill(QPolygonF(QRectF(QPointF(plotLeft, y + separatorBelow - 0.5),
                                QPointF(l.plotRight(), y + separatorBelow + 0.5))),
               color(t.lineStrong, 0.6));
        // Bars go before the labels so that labels lie on top of them.
        for (const Action &a : actions) _bar(f, l, a);
        for (const BarLabel &b : laneLabels(f, l, _in, actions))
            drawText(f, b.text, b.at, b.color, b.pixelSize, b.weight, b.align);
    }
}

void BarPainter::_laneHeader(const ShapeFill &f, int index, const QList<Action> &actions, double y) const {
    using namespace barGeom;
    const Tokens &t = _in.tokens;
    // The swatch takes the first action's colour, or the accent for an empty lane, and shows the
    // lane's number counted from 1.
    const QRgb swatch = actions.isEmpty() ? t.accent : actions.first().color;
    f.fillRoundedRect(QRectF(QPointF(swatchLeft, y + look::swatchTop), QPointF(swatchRight, y + look::swatchBottom)),
                      look::swatchRadius, color(swatch));
    _text(f, QString::number(index + 1),
          QPointF((swatchLeft + swatchRight) / 2, y + (look::swatchTop + look::swatchBottom) / 2), color(t.onColor),
          10, TextAlign::center, 700);
    // An empty lane shows only its swatch and number.
    if (actions.isEmpty()) return;

    const LaneHeader header = laneHeader(_in.project, actions);
    drawWrappedText(f, header.title, QPointF(headerLeft, y + look::titleTop), color(t.text), 11, 600, headerWidth,
                    look::titleLines);
    // A title too wide for one line takes two, and the sub-line moves below them.
    double subY = y + separatorBelow;
    // The title's unwrapped width decides whether it wraps; only then can the sub-line drop below
    // the bottom of two title lines.
    if (const QSizeF title = textSize(f, header.title, 11, 600); title.width() > headerWidth) {
        const double titleBottom = y + look::titleTop + look::titleLines * title.height();
        subY = std::max(subY, titleBottom + textSize(f, header.subLine, 10).height() / 2);
    }
    _textMax(f, header.subLine, QPointF(headerLeft, subY), color(t.faint), headerWidth);
}

LaneHeader laneHeader(const Project &project, const QList<Action> &actions) {
    if (actions.isEmpty()) return {};
    const Action &first = actions.first();
    const Station *station = project.stationById(first.stationId);
    // An unknown station shows its id in place of a name, followed by the first action's driver.
    QString sub = (station ? station->name : first.stationId) + QStringLiteral(" · ") + first.driver;
    // A count is appended only for two or more actions, e.g. three give " · 共 3 个".
    if (actions.size() >= 2) sub += QStringLiteral(" · 共 ") + QString::number(actions.size()) + QStringLiteral(" 个");
    return {laneTitle(actions), sub};
}

void BarPainter::_bar(const ShapeFill &f, const BarLayout &l, const Action &a) const {
    const Tokens &t = _in.tokens;
    const QRectF r = l.rectFor(a);

    // The bar with its shadow and outlines, as one shape to record.
    const QRectF shadow = r.translated(look::shadowDx, look::shadowDy);
    // The bar fill is the action colour at 92%; outline and selection share one colour at 25% and
    // 90%.
    const QColor shade = color(t.shadow, t.shadowOpacity), fill = color(a.color, 0.92);
    const QColor outline = color(t.barOutline, 0.25), selection = color(t.barOutline, 0.9);
    // One actuator twice at once, or an interlock broken, outweighs the chain.
    const QColor critical = _in.conflictIds.contains(a.id)  ? color(t.danger)
                            : _in.criticalIds.contains(a.id) ? color(t.critical)
                                                             : Qt::transparent;
    // BarShape draws the selection outline in place of the plain one.
    const bool selected = _in.selectedIds.contains(a.id);
    f.draw(BarShape{r, shadow, shade, fill, outline, selection, critical, selected});

    // The part of a bar that runs past the cycle end, drawn fainter at the wrap opacity.
    if (const std::optional<QRectF> continuation = l.continuationFor(a))
        f.fillRoundedRect(*continuation, look::barRadius, color(a.color, t.wrapOpacity));
}

// Places the lane's labels in three passes, earlier ones taking priority: names inside bars, then
// wrap notes, then duration marks. Each label is kept only if it stays left of plotRight and
// touches no label kept before it; notes and marks must also miss every bar and continuation of
// the lane.
QList<BarLabel> laneLabels(const ShapeFill &f, const BarLayout &l, const PaintInput &in, const QList<Action> &actions) {
    const Tokens &t = in.tokens;
    QList<QRectF> bars;
    for (const Action &a : actions) {
        bars.append(l.rectFor(a));
        if (const std::optional<QRectF> continuation = l.continuationFor(a)) bars.append(*continuation);
    }
    QList<BarLabel> out;
    const auto touches = [&](const QRectF &box, bool barsToo) {
        const auto hits = [&](const QRectF &r) { return r.intersects(box); };
        return std::ranges::any_of(out, hits, &BarLabel::box) || (barsToo && std::ranges::any_of(bars, hits));
    };
    // Left out where it would touch a label placed before it, and with barsToo any bar of the lane.
    const auto place = [&](const QString &text, QPointF at, const QColor &c, double size, int weight, bool barsToo) {
        if (text.isEmpty()) return;
        const QSizeF s = textSize(f, text, size, weight);
        // The box is left aligned at at.x and centred on at.y, matching how the label is drawn.
        const QRectF box(at.x(), at.y() - s.height() / 2, s.width(), s.height());
        if (box.right() > l.plotRight() || touches(box, barsToo)) return;
        out.append({text, at, TextAlign::left, size, weight, c, box});
    };

    for (const Action &a : actions) {
        const QRectF r = l.rectFor(a);
        const QString label =
            a.name + QStringLiteral("  ") + tfmt(in.project.units, a.durationAngle / 360 * in.project.cycle.durationMs);
        // 10 of inset on each side: a bar narrower than 24 leaves no more than 4 and shows no
        // name.
        const double room = r.width() - 2 * look::labelInset;
        if (room > look::labelMinRoom)
            place(elided(f, label, 11, 700, room), QPointF(r.left() + look::labelInset, r.center().y()),
                  readableInk(color(a.color), color(t.onBar)), 11, 700, false);
    }
    for (const Action &a : actions)
        if (l.continuationFor(a)) {
            // The tail is how far the action reaches past 360°, e.g. start 300° and duration 100°
            // give 40°, noted 18 right of that angle's x.
            const double tail = a.startAngle + a.durationAngle - 360;
            place(QStringLiteral("跨循环延续 ") + fixed(tail, 0) + u'°',
                  QPointF(l.xFor(tail) + look::wrapNoteGap, l.rectFor(a).center().y()), color(t.warn), 10, 400, true);
        }
    for (const Action &a : actions) {
        const QRectF r = l.rectFor(a);
        place(QStringLiteral("Δ") + fixed(a.durationAngle, 0) + u'°', QPointF(r.right() + look::markGap, r.center().y()),
              color(t.faint), 10, 400, true);
    }
    return out;
}

// ---- Guide ----

void BarPainter::_guide(const ShapeFill &f, const BarLayout &l) const {
    using namespace barGeom;
    const double g = *_in.guideAngle;
    // The line runs from guideTop to the bottom of the rows; its label gives the angle to one
    // decimal.
    const double x = l.xFor(g);
    _dashedLine(f, QPointF(x, guideTop), QPointF(x, _rowsBottom(l)), color(_in.tokens.accent), look::dashedWidth);
    _text(f, fixed(g, 1) + u'°', QPointF(x, guideLabelY), color(_in.tokens.accent), 11,
          TextAlign::center, 700);
}

void BarPainter::_moveReadout(const ShapeFill &f, const BarLayout &l) const {
    // An action id that no longer exists shows no readout.
    const Action *a = _in.project.actionById(_in.movingId);
    if (!a) return;
    const QRectF r = l.rectFor(*a);
    // Anchored at the bar's left edge, 12 above its top.
    drawStartReadout(f, _in, a->startAngle, QPointF(r.left(), r.top() - look::readoutRise), TextAlign::left);
}

void drawStartReadout(const ShapeFill &f, const PaintInput &input, double start, QPointF anchor, TextAlign align) {
    const QString text = startReadout(input.project, start);
    const QSizeF size = textSize(f, text, 11, 700);
    // Left alignment starts at the anchor; any other alignment centres the text on it.
    const double left = align == TextAlign::left ? anchor.x() : anchor.x() - size.width() / 2;
    // The backing is 4 wider than the text on each side and as high as the text.
    const QRectF paper(left - look::readoutPadding, anchor.y() - size.height() / 2,
                       size.width() + 2 * look::readoutPadding, size.height());
    f.fillRoundedRect(paper, look::readoutRadius, color(input.tokens.onColor, 0.92));
    drawText(f, text, anchor, color(input.tokens.accent), 11, 700, align);
}

// ---- Dependency connectors ----

void BarPainter::_deps(const ShapeFill &f, const BarLayout &l, const LinkEnds &ends) const {
    const Tokens &t = _in.tokens;

    // Chip labels and their widths by kind and offset: a chart has few
    // distinct labels, and measuring one is shaping it.
    struct Label {
        QString text;
        double width;
    };
    QHash<std::pair<bool, quint64>, Label> labels;
    const auto labelFor = [&](bool ss, double offset) -> const Label & {
        // Finish-to-start labels do not depend on the offset, so all of them share the key with 0;
        // start-to-start labels key on the offset's exact bits.
        const std::pair key(ss, ss ? std::bit_cast<quint64>(offset) : 0);
        if (const auto it = labels.constFind(key); it != labels.cend()) return *it;
        const QString text = ss ? QStringLiteral("SS +") + fixed(offset, 0) + u'°' : QStringLiteral("FS 顺序");
        return *labels.insert(key, {text, textSize(f, text, 9.5, 600).width()});
    };
    const QRectF visible = f.visible();
    int k = 0;
    // A link leaves the first action with its predecessor's id; each end is
    // in the lane of the last action with its id.
    for (qsizetype j = 0; j < l.ordered().size(); ++j) {
        const Action &succ = l.ordered()[j];
        if (succ.deps.isEmpty()) continue;
        // The connector starts from the source action and its lane comes from the last action
        // sharing the source's id.
        const qsizetype source = l.sourceOf(j);
        const int eS = l.laneIndexAt(ends.of(source).last);
        for (qsizetype n = 0; n < succ.deps.size(); ++n) {
            const Dependency &d = succ.deps[n];
            const LinkEnds::Ends from = ends.from(source, n);
            // A predecessor with no action found (first below zero) is skipped before it takes a
            // stagger slot.
            if (from.first < 0) continue;
            const BarRoute route = l.linkRoute(from.first, source, l.laneIndexAt(from.last), eS, d.type, k);
            ++k;
            // Off-screen connectors still count for the stagger, but nothing of them is built.
            // Rows above or below the visible area rule most out before the chip is measured.
            const auto [top, bottom] = std::minmax_element(route.line.cbegin(), route.line.cend(),
                                                           [](QPointF a, QPointF b) { return a.y() < b.y(); });
            // The vertical reach covers both the line and the chip, widened by the glow, so this
            // cheap test can rule out a connector before its label is measured.
            const double reachTop = std::min(top->y(), route.chipY - look::chipHeight / 2) - look::glowWidth;
            const double reachBottom = std::max(bottom->y(), route.chipY + look::chipHeight / 2) + look::glowWidth;
            if (reachBottom < visible.top() || reachTop > visible.bottom()) continue;
            const QList<QPointF> line(route.line.cbegin(), route.line.cend());
            QRectF bounds = QPolygonF(line).boundingRect();
            const bool ss = d.type != DepType::fs;
            const bool critical = _in.criticalEdge(d.fromId, d.toId);
            const bool late = _in.lateLink(d.fromId, d.toId);
            const Label &label = labelFor(ss, d.offsetAngle);
            // The chip is the label width plus 14 of padding, plus 15 more for a star or "!"
            // badge.
            const double cw = label.width + look::chipPadding + (critical || late ? look::chipStarRoom : 0);
            const QPointF chip = route.chipAt(cw);
            // A late link shows in danger colour whatever its type; otherwise start-to-start and
            // finish-to-start have their own colours.
            const QRgb rgb = late ? t.danger : ss ? t.depSs : t.depFs;
            bounds |= QRectF(chip.x() - cw / 2, chip.y() - look::chipHeight / 2, cw, look::chipHeight);
            // The full test, with the chip placed, catches connectors whose rows reach the view
            // but whose line and chip do not.
            if (!f.isVisible(bounds.adjusted(-look::glowWidth, -look::glowWidth, look::glowWidth, look::glowWidth)))
                continue;
            // The glow sits under the line at 18%, so it is drawn first.
            if (critical) f.strokePolyline(line, look::glowWidth, color(rgb, 0.18));
            f.strokePolyline(line, critical ? 1.1 : 0.85, color(rgb, 0.95));
            _arrow(f, route.tip, route.direction, color(rgb));
            _chip(f, chip, label.text, cw, color(rgb), late ? LinkMark::late : critical ? LinkMark::critical : LinkMark::none);
        }
    }
}

void BarPainter::_arrow(const ShapeFill &f, QPointF tip, QPointF direction, const QColor &c) {
    // The base lies 6.5 back from the tip along the direction, and the two other corners 3.25
    // either side of it.
    const QPointF base = tip - look::arrowLength * direction;
    const QPointF side = QPointF(-direction.y(), direction.x()) * look::arrowHalfWidth;
    f.fill(QPolygonF{tip, base + side, base - side}, c);
}

void BarPainter::_chip(const ShapeFill &f, QPointF center, const QString &text, double width, const QColor &c,
                       LinkMark mark) const {
    const Tokens &t = _in.tokens;
    const QRectF r(center.x() - width / 2, center.y() - look::chipHeight / 2, width, look::chipHeight);
    const QColor paper = color(t.onColor);
    // Each case returns the draw call; the badge and its colours follow the mark, late using
    // danger and critical its own colours.
    switch (mark) {
    case LinkMark::none: return f.draw(ChipShape{r, text, c, {}, paper, {}, {}});
    case LinkMark::critical:
        return f.draw(ChipShape{r, text, c, QStringLiteral("★"), paper, color(t.critical), color(t.onCritical)});
    case LinkMark::late: return f.draw(ChipShape{r, text, c, QStringLiteral("!"), paper, color(t.danger), color(t.onColor)});
    }
}

// ---- Text and lines ----

void BarPainter::_text(const ShapeFill &f, const QString &text, QPointF point, const QColor &c, double size,
                       TextAlign align, int weight) const {
    drawText(f, text, point, c, size, weight, align);
}

void BarPainter::_textMax(const ShapeFill &f, const QString &text, QPointF point, const QColor &c,
                          double maxWidth) const {
    // Widths of 4 or less leave no room for text and draw nothing.
    if (maxWidth <= 4) return;
    drawText(f, elided(f, text, 10, 400, maxWidth), point, c, 10, 400, TextAlign::left);
}

void BarPainter::_textClipped(const ShapeFill &f, const QString &text, QPointF center, const QColor &c,
                              double maxWidth) const {
    // Widths of 4 or less leave no room for text and draw nothing.
    if (maxWidth <= 4) return;
    drawText(f, elided(f, text, 11, 600, maxWidth), center, c, 11, 600, TextAlign::center);
}

void BarPainter::_dashedLine(const ShapeFill &f, QPointF from, QPointF to, const QColor &c, double width) {
    const QPointF d = to - from;
    const double length = std::hypot(d.x(), d.y());
    if (!(length > 0)) return;
    const QPointF u = d / length;
    // Only the stretch inside the visible area (a long chart's boundaries run far below it).
    const QRectF v = f.visible().adjusted(-width, -width, width, width);
    // s0 and s1 bound the distances along the line that fall inside the visible area, widened by
    // the line width.
    double s0 = 0, s1 = length;
    for (auto [p0, dp, lo, hi] : {std::tuple{from.x(), u.x(), v.left(), v.right()},
                                  std::tuple{from.y(), u.y(), v.top(), v.bottom()}}) {
        // A line parallel to an axis is either wholly inside that axis's range or wholly outside,
        // in which case nothing is drawn.
        if (dp == 0) {
            if (p0 < lo || p0 > hi) return;
            continue;
        }
        // Distances at which the line meets the two sides of the range, ordered since the line may
        // run either way.
        double a = (lo - p0) / dp, b = (hi - p0) / dp;
        if (a > b) std::swap(a, b);
        s0 = std::max(s0, a);
        s1 = std::min(s1, b);
    }
    if (s0 > s1) return;
    QList<QPolygonF> dashes;
    constexpr double period = look::dash + look::dashGap;
    // Dashes start at whole periods of 12 from `from`, so the pattern does not shift as the view
    // scrolls; e.g. s0 = 30 starts at k = 2, the dash from 24 to 30.
    for (double k = std::floor(s0 / period); k * period < std::min(s1, length); ++k) {
        const double a = k * period;
        // The last dash is cut at the line's end.
        dashes.append(shapes::segment(from + u * a, from + u * std::min(a + look::dash, length), width));
    }
    f.fill(dashes, c);
}

} // namespace tamsel
