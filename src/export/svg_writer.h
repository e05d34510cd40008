#pragma once

#include "export/title_block.h"
#include "model/models.h"
#include "theme/tokens.h"

#include <QPointF>
#include <QRectF>
#include <QString>

namespace tamsel {

class BarLayout;
class CircularLayout;

// The chart of one view as a standalone SVG document for a fixed 2560 × 1440
// area: layered groups, with ids and data attributes on every action and
// dependency so that other tools can read the chart back out of the picture.
// The bar view shows the part of an action past 360° where the canvas does,
// from 0° in its row, marked with data-continuation.
class SvgWriter {
public:
    SvgWriter(const Project &project, const Tokens &tokens, ViewMode mode);

    // The document grows by the block's height and carries it, below the
    // chart, in a group of its own; the chart's elements stay as they are.
    void setTitleBlock(const TitleBlock &block) { _block = block; }

    // The document as one line of UTF-8 text; call once per writer.
    QString build();

private:
    void _barView();
    void _circularView();
    void _marker(QStringView id, QRgb fill);
    void _zones(const BarLayout &layout);
    void _titleBlock();
    void _legendMark(LegendMark mark, double x, double y);
    void _actionGroup(const Action &a);
    void _depPath(const Dependency &d, const QString &path, QStringView dash);
    void _checks();
    static QString _barLinkPath(const QRectF &from, const QRectF &to, DepType type);
    static QString _circularLinkPath(const CircularLayout &layout, const Action &p, const Action &s);

    // continuationOf: the escaped id of the action whose part past 360° the rect is.
    void _rect(QRgb fill, double x, double y, double width, double height, double rx = 0, double opacity = 1,
               QStringView continuationOf = {});
    void _line(QRgb stroke, double x1, double y1, double x2, double y2);
    void _circle(QRgb stroke, double cx, double cy, double r, double width);
    void _disc(QRgb fill, double cx, double cy, double r);
    void _text(QStringView text, QRgb fill, double x, double y, double size,
               QStringView anchor = u"start", QStringView weight = u"400");
    static QString _arc(QPointF center, double r, double a0, double a1);
    static QString _esc(QStringView text);
    static QString _hex(QRgb color);

    void _attr(QStringView name, QStringView value);

    Project _project;
    Tokens _tokens;
    ViewMode _mode;
    std::optional<TitleBlock> _block;
    QString _out;
};

} // namespace tamsel
