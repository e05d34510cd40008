#pragma once

#include "render/paint_input.h"

#include <QColor>
#include <QList>
#include <QPointF>
#include <QSizeF>
#include <QString>

class QPainter;

namespace tamsel {

class CircularLayout;
class LinkEnds;
class ShapeFill;

// The circular view: one concentric ring per lane, every action an arc on its
// ring, 0° at twelve o'clock running clockwise. Paints in logical units.
class CircularPainter {
public:
    explicit CircularPainter(PaintInput input);

    // Paints through a fill of its own, which keeps nothing for the next paint.
    void paint(QPainter &painter, QSizeF size) const;
    // Paints through the frame's fill, with a layout built for the project
    // and size, shared by the strips of one frame.
    // links are kept by the strip, brought up to date here.
    void paint(const ShapeFill &fill, const CircularLayout &layout, LinkEnds &links) const;

private:
    struct Frame;

    void _dial(const Frame &f) const;
    void _phaseRing(const Frame &f) const;
    // The ring a dragged action would move to, in accent or, when refused, danger.
    void _dropRing(const Frame &f) const;
    void _grid(const Frame &f) const;
    void _ringLabels(const Frame &f) const;
    // The link drawn from the first action with its fromId to the first with its toId.
    void _connector(const Frame &f, const Dependency &dep, const Action &predecessor, const Action &successor) const;
    void _actionArcs(const Frame &f, const Action &action, int number) const;
    void _guide(const Frame &f, double angle) const;
    // Where the action being moved starts, just outside its ring.
    void _moveReadout(const Frame &f) const;
    void _startMarker(const Frame &f) const;
    void _directionArrow(const Frame &f) const;
    void _tickRing(const Frame &f) const;

    void _text(const Frame &f, const QString &text, QPointF point, const QColor &color, double size,
               int weight = 400) const;
    // A label along the circle; text() makes its text, only when it can show.
    template <typename Text>
    void _arcLabel(const Frame &f, QPointF c, const Text &text, const QColor &color, double radius, double angle,
                   double size, double maxWidth) const;
    void _dashed(const Frame &f, QPointF from, QPointF to, const QColor &color, double dash = 3) const;
    void _arrow(const Frame &f, QPointF tip, QPointF direction, const QColor &color, double headLength = 6,
                double halfWidth = 3) const;
    static double _freeAngle(const QList<const Action *> &lane);
    static bool _inArc(const Action &action, double angle);

    PaintInput _in;
};

} // namespace tamsel
