#pragma once

#include "render/shape_fill.h"
#include "render/paint_input.h"
#include "render/paint_text.h"

#include <QColor>
#include <QList>
#include <QPointF>
#include <QSizeF>

class QPainter;

namespace tamsel {

class BarLayout;
class LinkEnds;

// What a lane's header says: every action's id and name, and the first
// action's station and driver with the count when the lane holds several.
struct LaneHeader {
    QString title;
    QString subLine;
};
LaneHeader laneHeader(const Project &project, const QList<Action> &actions);

// A text the bar view prints in a lane: where and how it is drawn, and the
// box it covers, so that the painter and its checks place it alike.
struct BarLabel {
    QString text;
    QPointF at;
    TextAlign align;
    double pixelSize;
    int weight;
    QColor color;
    QRectF box;
};
// The lane's bar labels, each cut to its bar, then its continuation notes and
// duration marks, each left out where it would touch a bar or a label before it.
QList<BarLabel> laneLabels(const ShapeFill &fill, const BarLayout &layout, const PaintInput &input,
                           const QList<Action> &actions);

// The readout of a moved action's start, on a paper of its own so that the
// lines it crosses do not garble it; both views show it beside the action.
void drawStartReadout(const ShapeFill &fill, const PaintInput &input, double start, QPointF anchor, TextAlign align);

// The bar view: phase-zone band, rulers, cycle boundaries, one row per lane
// with its header and bars, dependency connectors and the drag guide, all in
// logical units with every position read from a BarLayout.
class BarPainter {
public:
    explicit BarPainter(PaintInput input) : _in(std::move(input)) {}

    const PaintInput &input() const { return _in; }
    // A fresh painter may hold anything new, so the canvas repaints whenever it gets one.
    bool shouldRepaint(const BarPainter &) const { return true; }

    // Paints through a fill of its own, which keeps nothing for the next paint.
    void paint(QPainter &painter, QSizeF size) const;
    // Paints through the frame's fill, with a layout built for the project
    // and size, shared by the strips of one frame.
    // links are kept by the strip, brought up to date here.
    void paint(const ShapeFill &fill, const BarLayout &layout, LinkEnds &links) const;

private:
    void _phaseBand(const ShapeFill &f, const BarLayout &l) const;
    void _dropLaneHighlight(const ShapeFill &f, const BarLayout &l) const;
    void _ruler(const ShapeFill &f, const BarLayout &l) const;
    void _grid(const ShapeFill &f, const BarLayout &l) const;
    void _cycleBoundaries(const ShapeFill &f, const BarLayout &l) const;
    void _rows(const ShapeFill &f, const BarLayout &l) const;
    void _laneHeader(const ShapeFill &f, int index, const QList<Action> &actions, double y) const;
    void _bar(const ShapeFill &f, const BarLayout &l, const Action &a) const;
    void _guide(const ShapeFill &f, const BarLayout &l) const;
    // Where the action being moved starts, above its bar.
    void _moveReadout(const ShapeFill &f, const BarLayout &l) const;

    // Dependency connectors, drawn over the rows.
    void _deps(const ShapeFill &f, const BarLayout &l, const LinkEnds &ends) const;
    static void _arrow(const ShapeFill &f, QPointF tip, QPointF direction, const QColor &color);
    // What a connector's chip says besides its label.
    enum class LinkMark { none, critical, late };
    void _chip(const ShapeFill &f, QPointF center, const QString &text, double width, const QColor &color,
               LinkMark mark) const;

    void _text(const ShapeFill &f, const QString &text, QPointF point, const QColor &color, double size,
               TextAlign align = TextAlign::left, int weight = 400) const;
    void _textMax(const ShapeFill &f, const QString &text, QPointF point, const QColor &color, double maxWidth) const;
    void _textClipped(const ShapeFill &f, const QString &text, QPointF center, const QColor &color,
                      double maxWidth) const;
    // Dashes of 6 with gaps of 6 from `from`, the last one cut at `to`; only
    // those the device shows are built.
    static void _dashedLine(const ShapeFill &f, QPointF from, QPointF to, const QColor &color, double width);
    QList<PhaseZone> _phaseZones() const;

    // The bottom of the cycle boundaries and the guide: just above the row after the last lane.
    static double _rowsBottom(const BarLayout &l);

    PaintInput _in;
};

} // namespace tamsel
