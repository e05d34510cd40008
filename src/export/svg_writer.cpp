/*
 * Turns a project into one SVG document as a string, for the fixed 2560 × 1440 chart area plus an
 * optional title block below it. build() writes the root and defs, then the bar view or the
 * circular view, then the checks overlay, a legend line and the block, in that order. Because
 * every emitter appends to the single _out buffer, call order is stacking order, so later groups
 * paint over earlier ones. All geometry comes from BarLayout or CircularLayout, and the writer
 * only formats it. Text passes through _esc, colours through _hex, and dependency ends are
 * resolved by id with the first action winning.
 */
#include "export/svg_writer.h"

#include "layout/layout.h"
#include "render/bar_painter.h"
#include "model/numbers.h"
#include "model/units.h"
#include "state/checks.h"

#include <QHash>

#include <algorithm>
#include <cmath>

namespace tamsel {

using namespace Qt::StringLiterals;

namespace {

// The chart's logical size; build() adds the title block's height below it, and the views lay out
// on exactly this size.
constexpr QSizeF kArea(2560, 1440);
// Written into every text element; the viewer uses the first installed family, ending at the
// generic sans-serif.
const QString kFont = QStringLiteral("'Microsoft YaHei','Noto Sans SC','Segoe UI',sans-serif");

// Bar view: the export has its own compact ruler above the rows.
constexpr double kBandTop = 148;
// kBandTop + kBandHeight = 174 = kTickTop, so the tinted band ends where the ticks start; time
// labels sit above the band at 138 and phase labels below the ticks at 206.
constexpr double kBandHeight = 26;
constexpr double kTickTop = 174;
constexpr double kTickBottom = 192;
constexpr double kTimeY = 138;
constexpr double kPhaseY = 206;
// Lane labels sit in the column left of the plot and are clipped short of it:
// the document cannot measure its text, and must not depend on fonts.
constexpr double kLabelX = 24;
// The clip rect spans x 0…204 over the full height, so a label starting at kLabelX = 24 has 180
// units before it is cut.
constexpr double kLabelClipRight = 204;
// Circular view: tick length outside tickR.
constexpr double kTickLength = 16;

// Indexed by int(d.type) in _depPath, so the order must follow the declaration order of DepType.
constexpr QStringView kDepTypeNames[] = {u"FS", u"SS", u"FF", u"SF"};

// One decimal for most geometry, two for the circular link paths built with point2.
QString d1(double v) { return fixed(v, 1); }
QString d2(double v) { return fixed(v, 2); }

QString point2(QPointF p) { return d2(p.x()) + u' ' + d2(p.y()); }
QString plainPoint(double x, double y) { return plainNumber(x) + u' ' + plainNumber(y); }

// Characters XML 1.0 forbids (most C0 controls, U+FFFE, U+FFFF); surrogates
// are judged in pairs by the caller.
bool xmlAllowed(char16_t c) {
    // A lone surrogate falls in 0xD800–0xDFFF and fails every range here, so _esc drops it; 0xFFFE
    // and 0xFFFF lie past 0xFFFD.
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c < 0xD800) || (c >= 0xE000 && c <= 0xFFFD);
}

// Dependencies look their ends up by id; the first action with an id wins.
QHash<QString, const Action *> firstById(const Project &p) {
    QHash<QString, const Action *> byId;
    byId.reserve(p.actions.size());
    // insert would replace an earlier entry, so the contains test keeps the first; the pointers
    // point into p.actions and hold only while that list is unchanged.
    for (const Action &a : p.actions)
        if (!byId.contains(a.id)) byId.insert(a.id, &a);
    return byId;
}

} // namespace

// Project and Tokens are held by value, so the document reflects the state at construction.
SvgWriter::SvgWriter(const Project &project, const Tokens &tokens, ViewMode mode)
    : _project(project), _tokens(tokens), _mode(mode) {}

QString SvgWriter::build() {
    // Only a capacity hint: 16384 plus about 1400 characters per action; a larger document simply
    // grows.
    _out.reserve(16384 + _project.actions.size() * 1400);
    // With a block the height becomes 1440 + 96 = 1536; width, height and viewBox match, so one
    // user unit is one output unit.
    const double height = kArea.height() + (_block ? titleGeom::height : 0);
    _out += u"<svg";
    _attr(u"xmlns", u"http://www.w3.org/2000/svg");
    _attr(u"width", plainNumber(kArea.width()));
    _attr(u"height", plainNumber(height));
    _attr(u"viewBox", u"0 0 "_s + plainNumber(kArea.width()) + u' ' + plainNumber(height));
    _out += u"><defs>";
    // Only two markers exist: _depPath uses arrow-fs for FS and arrow-ss for every other type.
    _marker(u"arrow-fs", _tokens.depFs);
    _marker(u"arrow-ss", _tokens.depSs);
    // Only the bar view has the lane-label column that this clip path is for.
    if (_mode == ViewMode::bar) {
        _out += u"<clipPath id=\"labels-clip\">";
        // Inside clipPath only the rect's geometry counts; its fill is not painted.
        _rect(_tokens.bg, 0, 0, kLabelClipRight, kArea.height());
        _out += u"</clipPath>";
    }
    _out += u"</defs><g id=\"background\">";
    _rect(_tokens.bg, 0, 0, kArea.width(), kArea.height());
    _out += u"</g>";
    if (_mode == ViewMode::bar) _barView();
    else _circularView();
    // After the view, so the danger strokes and outlines lie over the actions and links they mark.
    _checks();
    _out += u"<g id=\"legend\">";
    const QString cycle = tfmt(_project.units, _project.cycle.durationMs);
    // Placed at y 1412, inside the chart area near its bottom, not in the title block.
    _text(u"Tamsel · "_s + _project.name + u" · 循环 "_s + cycle + u" = 360°"_s, _tokens.muted, 24, 1412, 13);
    _out += u"</g>";
    // Last, so the block lies below y 1440 in the extra height added above.
    if (_block) _titleBlock();
    _out += u"</svg>";
    return _out;
}

// The triangle runs from 0,0 to the tip at 8,3; refX 8 and refY 3 put that tip on the path's end,
// and orient auto turns it along the path.
void SvgWriter::_marker(QStringView id, QRgb fill) {
    _out += u"<marker";
    _attr(u"id", id);
    _attr(u"markerWidth", u"10");
    _attr(u"markerHeight", u"10");
    _attr(u"refX", u"8");
    _attr(u"refY", u"3");
    _attr(u"orient", u"auto");
    _out += u"><path";
    _attr(u"d", u"M0,0 L8,3 L0,6 z");
    _attr(u"fill", _hex(fill));
    _out += u"/></marker>";
}

void SvgWriter::_barView() {
    const BarLayout layout(_project, kArea);
    const UnitSettings &units = _project.units;
    const double cycleMs = _project.cycle.durationMs;
    // Zones come first so that the ruler, bars and links are drawn over them.
    if (_project.viewState.showPhaseBands) _zones(layout);

    _out += u"<g id=\"ruler\" data-axis=\"angle\">";
    _rect(_tokens.accent, layout.plotLeft(), kBandTop, layout.span(), kBandHeight, 0, 0.07);
    // Thirteen ticks, 0 through 360 inclusive, so both ends of the axis carry labels.
    for (int a = 0; a <= 360; a += 30) {
        const double x = layout.xFor(a);
        _line(_tokens.lineStrong, x, kTickTop, x, kTickBottom);
        // Time at the tick is a/360 of the cycle: with a 2000 ms cycle, a = 90 gives 500 ms before
        // the unit conversion.
        _text(d1(timeValue(units.timeUnit, a / 360.0 * cycleMs)), _tokens.faint, x, kTimeY, 11, u"middle");
        // Percent is a/3.6, so 90° reads 25.00%; degrees are written with no decimals.
        const QString phase = units.phaseUnit == PhaseUnit::percent ? fixed(a / 3.6, 2) + u'%'
                                                                    : fixed(a, 0) + u'°';
        _text(phase, _tokens.accent, x, kPhaseY, 11, u"middle");
    }

    _out += u"</g><g id=\"actions\">";
    const QString unit = unitSuffix(units.timeUnit);
    // Grouped by layer, then by start angle, then by id, so a later bar in a lane overlaps an
    // earlier one.
    for (const Action &a : layout.ordered()) {
        const QRectF r = layout.rectFor(a);
        const double ms = a.durationAngle / 360 * cycleMs;
        // Opens the action's group; the bar, its continuation and its label go inside it, and the
        // group is closed after the label.
        _actionGroup(a);
        _rect(a.color, r.left(), r.top(), r.width(), barGeom::barHeight, 7, 0.92);
        if (const std::optional<QRectF> c = layout.continuationFor(a))
            _rect(a.color, c->left(), c->top(), c->width(), c->height(), 7, _tokens.wrapOpacity, _esc(a.id));
        // The label starts 8 units in from the bar's left, 15 below its top; _text escapes the
        // name.
        _text(a.name + u' ' + fixed(timeValue(units.timeUnit, ms), _dec(units)) + u' ' + unit,
              _tokens.onBar, r.left() + 8, r.top() + 15, 12, u"start", u"700");
        _out += u"</g>";
    }

    // One label pair per lane, beside its row, saying what the lane header says.
    _out += u"</g><g id=\"labels\" clip-path=\"url(#labels-clip)\">";
    // Lane i is the i-th distinct layer in ascending order, so y comes from the index and not from
    // the layer value.
    for (int i = 0; i < int(layout.lanes().size()); ++i) {
        const LaneHeader header = laneHeader(_project, layout.actionsInLane(layout.lanes()[i]));
        const double y = layout.yFor(i);
        _text(header.title, _tokens.text, kLabelX, y + 8, 13, u"start", u"600");
        _text(header.subLine, _tokens.faint, kLabelX, y + 24, 10.5);
    }
    _out += u"</g>";

    // With links hidden, neither the group nor any dependency element is written.
    if (!_project.viewState.showDeps) return;
    _out += u"<g id=\"dependencies\">";
    const auto byId = firstById(_project);
    // Dependencies live on the successor, so the holder s is the arrow's end and d.fromId names
    // where it starts; an unknown fromId is skipped.
    for (const Action &s : layout.ordered()) {
        const QRectF to = layout.rectFor(s);
        for (const Dependency &d : s.deps) {
            const Action *p = byId.value(d.fromId);
            if (!p) continue;
            _depPath(d, _barLinkPath(layout.rectFor(*p), to, d.type), u"6 4");
        }
    }
    _out += u"</g>";
}

// Down from the predecessor's middle, across halfway, down into the successor's top.
QString SvgWriter::_barLinkPath(const QRectF &from, const QRectF &to, DepType type) {
    // The type only picks the predecessor's edge: FS leaves from its right, every other type from
    // its left, and every arrow enters the successor's top 12 units from its left. With y0 at 314
    // and to.top() at 399, y1 is 400 and the horizontal run lies at 357. _checks calls this too,
    // so a late link is retraced on exactly this line.
    const double x0 = type == DepType::fs ? from.right() : from.left();
    const double y0 = from.top() + barGeom::barHeight / 2;
    const double y1 = to.top() + 1;
    const double ym = (y0 + y1) / 2;
    const double x1 = to.left() + 12;
    return u"M "_s + plainPoint(x0, y0) + u" L "_s + plainPoint(x0, ym) + u" L "_s + plainPoint(x1, ym) + u" L "_s
        + plainPoint(x1, y1);
}

// The phase zones where the canvas draws their band, above the ruler.
void SvgWriter::_zones(const BarLayout &layout) {
    using namespace barGeom;
    constexpr double radius = 6, minWidth = 2, nameMinWidth = 26, fillOpacity = 0.08;
    _out += u"<g id=\"zones\">";
    for (const PhaseZone &z : _project.phaseZones) {
        // A zone that does not end after it starts is skipped, including NaN angles, since the
        // comparison is then false.
        if (!(z.endAngle > z.startAngle)) continue;
        const double x0 = layout.xFor(z.startAngle);
        // xFor clamps at 360, so a zone from 300 to 400 draws 300→360 here and its 0→40 part
        // below; the width is at least 2 units.
        const double w = std::max(layout.xFor(z.endAngle) - x0, minWidth);
        _out += u"<rect";
        _attr(u"x", d1(x0));
        _attr(u"y", d1(zoneBandTop));
        _attr(u"width", d1(w));
        _attr(u"height", d1(zoneBandBottom - zoneBandTop));
        _attr(u"rx", plainNumber(radius));
        _attr(u"fill", _hex(_tokens.accent));
        _attr(u"fill-opacity", plainNumber(fillOpacity));
        _attr(u"stroke", _hex(_tokens.lineStrong));
        _attr(u"stroke-width", u"1");
        _attr(u"vector-effect", u"non-scaling-stroke");
        // _attr writes values raw, so the name is escaped here.
        _attr(u"data-zone", _esc(z.name));
        _attr(u"data-start", plainNumber(z.startAngle));
        _attr(u"data-end", plainNumber(z.endAngle));
        _out += u"/>";
        if (z.endAngle > 360)
            _rect(_tokens.accent, layout.plotLeft(), zoneBandTop, layout.xFor(z.endAngle - 360) - layout.plotLeft(),
                  zoneBandBottom - zoneBandTop, radius, fillOpacity);
        // The name is written only when the main band is wider than 26 units; the part past 360°
        // is not considered.
        if (w > nameMinWidth)
            _text(z.name, _tokens.muted, x0 + w / 2, zoneNameY, 11, u"middle", u"600");
    }
    _out += u"</g>";
}

// Below the chart's area: the project, its figures and what the marks mean.
void SvgWriter::_titleBlock() {
    using namespace titleGeom;
    // The block starts at y 1440, directly under the chart area.
    const double top = kArea.height();
    _out += u"<g id=\"title-block\">";
    _rect(_tokens.canvasBg, 0, top, kArea.width(), height);
    _rect(_tokens.lineStrong, 0, top, kArea.width(), 1);
    // SVG cannot measure text, so name and facts are not shortened and may run past the right
    // edge.
    _text(_block->name, _tokens.text, left, top + nameY, 18, u"start", u"700");
    _text(_block->facts.join(u" · "_s), _tokens.muted, left, top + factsY, 12);
    const QList<LegendItem> items = legend(*_block);
    for (qsizetype i = 0; i < items.size(); ++i) {
        // Items are 176 units apart from x 24: item 4 starts at 728, and its text at 762.
        const double x = left + double(i) * legendStep;
        _legendMark(items[i].mark, x, top + legendY);
        _text(items[i].text, _tokens.muted, x + legendTextX, top + legendY, 11);
    }
    _out += u"</g>";
}

// Mirrors paintMark in title_block.cpp, so the SVG and the painted block show the same marks. The
// arrow's line stops 7 short of markWidth and its head spans the last 8 units.
void SvgWriter::_legendMark(LegendMark mark, double x, double y) {
    using namespace titleGeom;
    switch (mark) {
    case LegendMark::fsLink:
    case LegendMark::otherLink: {
        const bool fs = mark == LegendMark::fsLink;
        const QString ink = _hex(fs ? _tokens.depFs : _tokens.depSs);
        _out += u"<path";
        _attr(u"d", u"M "_s + plainPoint(x, y) + u" L "_s + plainPoint(x + markWidth - 7, y));
        _attr(u"fill", u"none");
        _attr(u"stroke", ink);
        _attr(u"stroke-width", u"2");
        // The dash "6 4" in user units matches the painter's pen pattern {3, 2} at width 2.
        if (!fs) _attr(u"stroke-dasharray", u"6 4");
        _out += u"/><path";
        _attr(u"d", u"M "_s + plainPoint(x + markWidth - 8, y - 3) + u" L "_s + plainPoint(x + markWidth, y) + u" L "_s
                        + plainPoint(x + markWidth - 8, y + 3) + u" z"_s);
        _attr(u"fill", ink);
        _out += u"/>";
        break;
    }
    case LegendMark::critical:
        _disc(_tokens.critical, x + 8, y, 8);
        // Centred on the disc, since dominant-baseline is middle and the anchor is middle.
        _text(u"★", _tokens.onCritical, x + 8, y, 10, u"middle");
        break;
    case LegendMark::continuation:
        _rect(_tokens.accent, x, y - 7, markWidth, 14, 5, _tokens.wrapOpacity);
        break;
    case LegendMark::conflict:
        _disc(_tokens.danger, x + 8, y, 5);
        break;
    }
}

void SvgWriter::_circularView() {
    const CircularLayout layout(_project, kArea);
    const QPointF c = layout.center();
    const double th = layout.th();

    // Layers without actions still get a ring, at the innermost radius.
    _out += u"<g id=\"layers\">";
    // One circle per layer value from 0 up; a layer no action has gets the
    // innermost radius. Past the editor's own limit only the layers that exist
    // are written, so a hand-edited layer of 2^31 − 1 cannot explode the file.
    const auto ring = [&](int layer) {
        // Odd and even layers alternate colours.
        _circle(layer % 2 ? _tokens.ringOdd : _tokens.ringEven, c.x(), c.y(), layout.radiusFor(layer), th);
    };
    const int top = _project.maxLayer();
    // A layer with no action has laneIndexOf −1, which radiusFor raises to 0, so its ring lies at
    // the inner radius.
    for (int layer = 0; layer <= std::min(top, kMaxLayer); ++layer) ring(layer);
    // Only the layers above kMaxLayer that actions use get a ring, one each.
    for (const int lane : layout.lanes())
        if (lane > kMaxLayer) ring(lane);

    _out += u"</g><g id=\"ruler\" data-axis=\"angle\">";
    // Twelve ticks, 0 to 330; a tick at 360 would fall on the one at 0. polar counts from 12
    // o'clock, clockwise.
    for (int a = 0; a < 360; a += 30) {
        const QPointF inner = polar(c, layout.tickR(), a);
        const QPointF outer = polar(c, layout.tickR() + kTickLength, a);
        _line(_tokens.lineStrong, inner.x(), inner.y(), outer.x(), outer.y());
        const QPointF label = polar(c, layout.tickR() + circularGeom::angleLabelGap, a);
        _text(QString::number(a) + u'°', _tokens.muted, label.x(), label.y(), 11, u"middle");
    }

    _out += u"</g><g id=\"actions\">";
    const QString width = plainNumber(th);
    // Project order, not drawing order: a later action in the list paints over an earlier one, as
    // the circular hit test expects.
    for (const Action &a : _project.actions) {
        const double r = layout.radiusFor(a.layer);
        const double end = a.startAngle + a.durationAngle;
        _actionGroup(a);
        // splitArcs splits at 360, so 300 + 120 draws 300→360 and 0→60 as two round-capped paths.
        for (const auto &[from, to] : splitArcs(a.startAngle, end)) {
            _out += u"<path";
            _attr(u"d", _arc(c, r, from, to));
            _attr(u"fill", u"none");
            _attr(u"stroke", _hex(a.color));
            _attr(u"stroke-width", width);
            _attr(u"stroke-linecap", u"round");
            _out += u"/>";
        }
        // The middle may pass 360: start 300, end 420 gives 360, which polar places at the top,
        // the same point as 0.
        const QPointF mid = polar(c, r, (a.startAngle + end) / 2);
        _text(a.id + u' ' + a.name, _tokens.onBar, mid.x(), mid.y(), 12, u"middle", u"700");
        _out += u"</g>";
    }
    _out += u"</g>";

    if (!_project.viewState.showDeps) return;
    _out += u"<g id=\"dependencies\">";
    const auto byId = firstById(_project);
    // Unlike the bar view, both ends are looked up by id, so a link whose fromId or toId is
    // missing is skipped.
    for (const Action &holder : _project.actions) {
        for (const Dependency &d : holder.deps) {
            const Action *p = byId.value(d.fromId);
            const Action *s = byId.value(d.toId);
            if (!p || !s) continue;
            _depPath(d, _circularLinkPath(layout, *p, *s), u"7 5");
        }
    }
    _out += u"</g>";
}

// Round from the predecessor's angle to the successor's the way the canvas
// goes, clockwise when it lies ahead; the export goes round also where the
// canvas draws a stub.
QString SvgWriter::_circularLinkPath(const CircularLayout &layout, const Action &p, const Action &s) {
    const QPointF c = layout.center();
    const CircularRoute r = layout.linkRoute(p, s);
    const double e = r.fromAngle, f = r.toAngle;
    const QString radius = plainNumber(r.routeR);
    return u"M "_s + point2(polar(c, r.fromR, e)) + u" L "_s + point2(polar(c, r.routeR, e)) + u" A "_s + radius
        + u' ' + radius + u" 0 "_s + (std::abs(f - e) > 180 ? u'1' : u'0') + u' ' + (e <= f ? u'1' : u'0') + u' '
        + point2(polar(c, r.routeR, f)) + u" L "_s + point2(r.tip);
}

// What the checks found, over the chart and apart from it: each late link
// again in danger, each clashing action outlined in danger. Nothing when all is well.
void SvgWriter::_checks() {
    const Findings findings = checkProject(_project);
    const QSet<QString> clashing = conflictingIds(findings);
    // With no late links and no clashes, not even an empty checks group is written.
    if (findings.links.isEmpty() && clashing.isEmpty()) return;
    const auto byId = firstById(_project);
    const QString danger = _hex(_tokens.danger);
    _out += u"<g id=\"checks\">";
    // Only the layout for the current mode is built; the bar ? … : *dial choices below depend on
    // exactly one of the two being set.
    const std::optional<BarLayout> bar = _mode == ViewMode::bar ? std::optional(BarLayout(_project, kArea)) : std::nullopt;
    const std::optional<CircularLayout> dial =
        _mode == ViewMode::circular ? std::optional(CircularLayout(_project, kArea)) : std::nullopt;
    if (_project.viewState.showDeps)
        for (const LinkViolation &v : findings.links) {
            // The dependency is found on the successor by fromId; without a break, the last match
            // wins, and its type picks the bar path's start edge.
            const Action *p = byId.value(v.fromId), *s = byId.value(v.toId);
            const Dependency *d = nullptr;
            if (s)
                for (const Dependency &x : s->deps)
                    if (x.fromId == v.fromId) d = &x;
            if (!p || !s || !d) continue;
            _out += u"<path";
            _attr(u"data-check", u"link");
            _attr(u"data-link", _esc(v.fromId) + u"->"_s + _esc(v.toId));
            _attr(u"data-shortfall", plainNumber(v.shortfall));
            // The same path as the dependency, drawn at width 2.5 over its width 2, so the danger
            // stroke covers the link.
            _attr(u"d", bar ? _barLinkPath(bar->rectFor(*p), bar->rectFor(*s), d->type) : _circularLinkPath(*dial, *p, *s));
            _attr(u"fill", u"none");
            _attr(u"stroke", danger);
            _attr(u"stroke-width", u"2.5");
            _out += u"/>";
        }
    for (const Action &a : _project.actions) {
        if (!clashing.contains(a.id)) continue;
        // The bar view outlines the bar's rect; the circular view draws the action's arcs as a
        // halo 4 wider than the ring at 0.35 opacity.
        if (bar) {
            const QRectF r = bar->rectFor(a);
            _out += u"<rect";
            _attr(u"data-check", u"clash");
            _attr(u"data-action", _esc(a.id));
            _attr(u"x", plainNumber(r.left()));
            _attr(u"y", plainNumber(r.top()));
            _attr(u"width", plainNumber(r.width()));
            _attr(u"height", plainNumber(barGeom::barHeight));
            _attr(u"rx", u"7");
        } else {
            _out += u"<path";
            _attr(u"data-check", u"clash");
            _attr(u"data-action", _esc(a.id));
            QString d;
            for (const auto &[from, to] : splitArcs(a.startAngle, a.startAngle + a.durationAngle))
                d += _arc(dial->center(), dial->radiusFor(a.layer), from, to) + u' ';
            _attr(u"d", d.trimmed());
            _attr(u"stroke-width", plainNumber(dial->th() + 4));
            _attr(u"stroke-opacity", u"0.35");
        }
        // Attributes for both shapes are added to whichever element is still open.
        _attr(u"fill", u"none");
        _attr(u"stroke", danger);
        // The circular branch already set its own width.
        if (bar) _attr(u"stroke-width", u"2");
        _out += u"/>";
    }
    _out += u"</g>";
}

// Opens a group that the caller must close; the raw start, duration, layer and station let a
// reader rebuild the action from the picture.
void SvgWriter::_actionGroup(const Action &a) {
    const QString id = _esc(a.id);
    _out += u"<g";
    _attr(u"id", id);
    _attr(u"data-action", id);
    _attr(u"data-start", plainNumber(a.startAngle));
    _attr(u"data-duration", plainNumber(a.durationAngle));
    _attr(u"data-layer", QString::number(a.layer));
    _attr(u"data-station", _esc(a.stationId));
    _out += u'>';
}

// The id joins the escaped ends as dep-from-to; only FS is solid, and every other type takes the
// dash passed in.
void SvgWriter::_depPath(const Dependency &d, const QString &path, QStringView dash) {
    const bool fs = d.type == DepType::fs;
    _out += u"<path";
    _attr(u"id", u"dep-"_s + _esc(d.fromId) + u'-' + _esc(d.toId));
    _attr(u"data-type", kDepTypeNames[int(d.type)]);
    _attr(u"d", path);
    _attr(u"fill", u"none");
    _attr(u"stroke", _hex(fs ? _tokens.depFs : _tokens.depSs));
    _attr(u"stroke-width", u"2");
    if (!fs) _attr(u"stroke-dasharray", dash);
    _attr(u"marker-end", fs ? u"url(#arrow-fs)" : u"url(#arrow-ss)");
    _out += u"/>";
}

// Geometry is written to one decimal; data-continuation is written only when a view is passed.
void SvgWriter::_rect(QRgb fill, double x, double y, double width, double height, double rx, double opacity,
                      QStringView continuationOf) {
    _out += u"<rect";
    _attr(u"x", d1(x));
    _attr(u"y", d1(y));
    _attr(u"width", d1(width));
    _attr(u"height", d1(height));
    _attr(u"rx", plainNumber(rx));
    _attr(u"fill", _hex(fill));
    _attr(u"opacity", plainNumber(opacity));
    if (!continuationOf.isNull()) _attr(u"data-continuation", continuationOf);
    _out += u"/>";
}

void SvgWriter::_line(QRgb stroke, double x1, double y1, double x2, double y2) {
    _out += u"<line";
    _attr(u"x1", d1(x1));
    _attr(u"y1", d1(y1));
    _attr(u"x2", d1(x2));
    _attr(u"y2", d1(y2));
    _attr(u"stroke", _hex(stroke));
    _attr(u"stroke-width", u"1.0");
    _out += u"/>";
}

// A filled disc, unlike _circle, which strokes a ring with no fill.
void SvgWriter::_disc(QRgb fill, double cx, double cy, double r) {
    _out += u"<circle";
    _attr(u"cx", d1(cx));
    _attr(u"cy", d1(cy));
    _attr(u"r", d1(r));
    _attr(u"fill", _hex(fill));
    _out += u"/>";
}

void SvgWriter::_circle(QRgb stroke, double cx, double cy, double r, double width) {
    _out += u"<circle";
    _attr(u"cx", d1(cx));
    _attr(u"cy", d1(cy));
    _attr(u"r", d1(r));
    _attr(u"fill", u"none");
    _attr(u"stroke", _hex(stroke));
    _attr(u"stroke-width", plainNumber(width));
    _out += u"/>";
}

// Because dominant-baseline is middle, y is the text's vertical centre, not its baseline; anchor
// and weight are written raw.
void SvgWriter::_text(QStringView text, QRgb fill, double x, double y, double size, QStringView anchor,
                      QStringView weight) {
    _out += u"<text";
    _attr(u"x", d1(x));
    _attr(u"y", d1(y));
    _attr(u"font-family", kFont);
    _attr(u"font-size", plainNumber(size));
    _attr(u"fill", _hex(fill));
    _attr(u"text-anchor", anchor);
    _attr(u"font-weight", weight);
    _attr(u"dominant-baseline", u"middle");
    _out += u'>';
    _out += _esc(text);
    _out += u"</text>";
}

// The sweep flag is always 1, so arcs go clockwise from a0 to a1; 0 to 270 sets the large-arc flag
// because the span exceeds 180.
QString SvgWriter::_arc(QPointF center, double r, double a0, double a1) {
    const QString radius = d1(r);
    const auto to = [&](double a, bool large) {
        const QPointF p = polar(center, r, a);
        return u" A "_s + radius + u' ' + radius + u" 0 "_s + (large ? u'1' : u'0') + u" 1 "_s + d1(p.x()) + u' '
            + d1(p.y());
    };
    const QPointF p0 = polar(center, r, a0);
    const QString start = u"M "_s + d1(p0.x()) + u' ' + d1(p0.y());
    // An arc whose ends meet draws nothing in SVG, so a whole turn is two halves.
    if (a1 - a0 >= 360) return start + to(a0 + 180, false) + to(a0, false);
    return start + to(a1, a1 - a0 > 180);
}

// Escapes markup characters and drops what XML 1.0 cannot carry at all, so a
// name pasted with control characters still gives a readable document.
QString SvgWriter::_esc(QStringView text) {
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // A valid pair is copied whole and both units are consumed; a high surrogate without its
        // low half falls to the default and is dropped.
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            out += c;
            out += text[++i];
            continue;
        }
        // "a<b" becomes "a&lt;b"; the single quote is kept, because every attribute is written in
        // double quotes.
        switch (c.unicode()) {
        case u'&': out += u"&amp;"; break;
        case u'<': out += u"&lt;"; break;
        case u'>': out += u"&gt;"; break;
        case u'"': out += u"&quot;"; break;
        default:
            if (xmlAllowed(c.unicode())) out += c;
        }
    }
    return out;
}

// Alpha is dropped; opacity goes into its own attribute. qRgb(255, 16, 0) gives "#ff1000".
QString SvgWriter::_hex(QRgb color) {
    static constexpr char16_t digits[] = u"0123456789abcdef";
    QString out(7, u'#');
    const int channels[] = {qRed(color), qGreen(color), qBlue(color)};
    for (int i = 0; i < 3; ++i) {
        out[1 + 2 * i] = QChar(digits[channels[i] >> 4]);
        out[2 + 2 * i] = QChar(digits[channels[i] & 15]);
    }
    return out;
}

// The value is written raw, so any text a user can edit must be passed through _esc first.
void SvgWriter::_attr(QStringView name, QStringView value) {
    _out += u' ';
    _out += name;
    _out += u"=\"";
    _out += value;
    _out += u'"';
}

} // namespace tamsel
