#pragma once

#include "ui/panels/panel_rows.h"

#include <QFontMetrics>
#include <QWidget>

namespace tamsel {

class AppController;

// The lanes of the left panel as one painted widget: however many actions the
// project holds, a refresh recomputes the rows and repaints, it builds no widgets.
// A tap selects the row's action (Ctrl or Shift toggles it), a double tap or the
// pencil opens the action editor, the bin deletes.
class LaneList : public QWidget {
public:
    static constexpr int kGap = 6;

    explicit LaneList(AppController &controller, QWidget *parent = nullptr);
    void refresh();

    const QList<LaneRow> &rows() const { return _rows; }
    QRect rowRect(int i) const;
    QRect editRect(int i) const;
    // Empty for rows without a delete button.
    QRect deleteRect(int i) const;
    // The title as drawn: one line, or two for a long lane row.
    QStringList titleLines(int i) const { return _lines.value(i); }

protected:
    void paintEvent(QPaintEvent *e) override;
    void resizeEvent(QResizeEvent *) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseDoubleClickEvent(QMouseEvent *e) override;

private:
    void _layout(const QList<LaneRow> &old, int oldWidth);
    int _at(QPoint p) const;
    void _paintRow(QPainter &p, int i) const;
    int _figureWidth(const LaneRow &row) const;

    AppController &_controller;
    QList<LaneRow> _rows;
    QFontMetrics _figure1;
    QFontMetrics _figure2;
    QList<QStringList> _lines;
    QList<int> _textWidths;
    QList<int> _tops;
    int _laidOutWidth = -1;
};

} // namespace tamsel
