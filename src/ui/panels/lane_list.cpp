/*
 * LaneList paints one card per LaneRow taken from the controller's project; it creates no child
 * widgets. refresh() builds the new rows and compares them with the old ones. If they differ,
 * _layout() breaks each title into lines and stacks the rows, which sets the widget's fixed
 * height. The repaint then covers either the whole widget or only the rows that changed. rowRect,
 * editRect and deleteRect serve both painting and mouse handling, so the buttons drawn are exactly
 * the areas that react to presses. A press on a row selects it, the pencil opens the action
 * editor, and the bin deletes.
 */
#include "ui/panels/lane_list.h"

#include "state/app_controller.h"
#include "ui/controls/look.h"
#include "ui/dialogs/open_dialog.h"
#include "ui/icons.h"
#include "ui/panels/panel_parts.h"
#include "ui/theme.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QTextLayout>

namespace tamsel {

namespace {

constexpr int kPad = 10;
constexpr int kBadge = 22;
// The edit and delete buttons share this size, and textRect, editRect and deleteRect all place
// them from the card's right edge, so the three must agree.
constexpr QSize kButton{28, 24};
constexpr int kTitleLine = 16; // 12.5 px at line height 1.25
constexpr int kSubLine = 15;
constexpr int kVPad = 9;

QFont titleFont(bool selected) { return panelFont(12.5, selected ? 600 : 400); }
QFont subFont() { return panelFont(10.5); }
QFont figure1Font() { return panelFont(11); }
QFont figure2Font() { return panelFont(10); }

// The text block between the badge and the figures.
QRect textRect(const LaneRow &row, const QRect &card, int figureWidth) {
    // The edit button always takes space, and a deletable row adds its bin plus a 4 px gap.
    // Example: card 300 wide, not deletable, figures 40 wide: right = 299-10-28-8-40-8 = 205 and
    // left = 42, so the text block is 163 px.
    const int buttons = kButton.width() + (row.deletable ? kButton.width() + 4 : 0);
    const int right = card.right() - kPad - buttons - 8 - figureWidth - 8;
    const int left = card.left() + kPad + kBadge + 10;
    // On a very narrow card right falls below left; the width is clamped to 0 instead of going
    // negative.
    return {left, card.top(), std::max(0, right - left), card.height()};
}

// One line with an ellipsis, or for lane rows up to two: the first broken at a
// word (or anywhere), the second cut with an ellipsis.
QStringList splitTitle(const QString &title, const QFont &font, int width, bool twoLines) {
    const QFontMetrics fm(font);
    // Titles that fit, and all single-line rows, come back as one line; elidedText leaves a
    // fitting title unchanged.
    if (!twoLines || fm.horizontalAdvance(title) <= width) return {fm.elidedText(title, Qt::ElideRight, width)};
    QTextLayout layout(title, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    line.setLineWidth(width);
    // textLength is how many characters fit on the first line. At least one is taken, so the first
    // line is never empty even when the width fits none.
    const int n = std::max(1, line.textLength());
    layout.endLayout();
    // The remainder is trimmed so the space at the break does not start the second line, and it is
    // cut with an ellipsis if it still does not fit.
    return {title.left(n).trimmed(), fm.elidedText(title.mid(n).trimmed(), Qt::ElideRight, width)};
}

// Row height: padding above and below, the title lines, a 3 px gap and the subtitle line. One
// title line gives 18+16+3+15 = 52, two give 68.
int rowHeight(const QStringList &lines) { return 2 * kVPad + int(lines.size()) * kTitleLine + 3 + kSubLine; }

} // namespace

LaneList::LaneList(AppController &controller, QWidget *parent)
    : QWidget(parent), _controller(controller), _figure1(figure1Font()), _figure2(figure2Font()) {
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setCursor(Qt::PointingHandCursor);
    // _laidOutWidth starts at -1, so this first layout breaks every title.
    refresh();
}

void LaneList::refresh() {
    const Project &p = _controller.project();
    QList<LaneRow> rows = _laneRows(p, p.viewState.mode == ViewMode::bar);
    // Relies on LaneRow equality; identical rows need neither layout nor repaint.
    if (rows == _rows) return;
    // The previous rows are kept so _layout can reuse the title lines of rows whose text is
    // unchanged.
    const QList<LaneRow> old = std::exchange(_rows, std::move(rows));
    // Copied before _layout overwrites _tops, to tell a pure content change from a shift in
    // position.
    const QList<int> oldTops = _tops;
    // The last laid-out width is passed as the old width, so cached lines are reused only if the
    // widget has not been resized since.
    _layout(old, _laidOutWidth);
    if (old.size() != _rows.size() || oldTops != _tops) return update();
    // Same rows in the same places (a drag): repaint only the rows that changed.
    for (int i = 0; i < _rows.size(); ++i)
        if (!(old[i] == _rows[i])) update(rowRect(i));
}

void LaneList::resizeEvent(QResizeEvent *) {
    // Height changes made by setFixedHeight do not trigger a new layout; only a new width does.
    // oldWidth then differs from width(), so every title is broken again.
    if (width() != _laidOutWidth) _layout(_rows, _laidOutWidth);
}

void LaneList::_layout(const QList<LaneRow> &old, int oldWidth) {
    // Titles are broken again only for rows whose text or space changed: during a
    // drag one lane's figures change, the other titles stay.
    QList<QStringList> lines;
    QList<int> textWidths;
    lines.reserve(_rows.size());
    textWidths.reserve(_rows.size());
    _tops.clear();
    int y = 0;
    for (qsizetype i = 0; i < _rows.size(); ++i) {
        const LaneRow &row = _rows[i];
        // Only the width of the text block matters here, so a card at the origin with the widget's
        // width stands in for the real one.
        const int textWidth = textRect(row, {0, 0, width(), 0}, _figureWidth(row)).width();
        const bool same = oldWidth == width() && i < old.size() && i < _lines.size() && old[i].title == row.title &&
                          old[i].selected == row.selected && _textWidths[i] == textWidth;
        lines.append(same ? _lines[i] : splitTitle(row.title, titleFont(row.selected), textWidth, !row.single()));
        textWidths.append(textWidth);
        // kGap separates rows; the first row starts at y 0.
        if (i) y += kGap;
        _tops.append(y);
        y += rowHeight(lines.last());
    }
    _lines = std::move(lines);
    _textWidths = std::move(textWidths);
    _laidOutWidth = width();
    // Example: three one-line rows give 52*3 + 6*2 = 168.
    if (height() != y) setFixedHeight(y);
}

int LaneList::_figureWidth(const LaneRow &row) const {
    // The figure column is as wide as the wider of the two figure strings, measured with the
    // cached metrics.
    return std::max(_figure1.horizontalAdvance(row.figure1), _figure2.horizontalAdvance(row.figure2));
}

QRect LaneList::rowRect(int i) const {
    // Out of range gives a null rect, which editRect and deleteRect test to return empty.
    if (i < 0 || i >= _tops.size()) return {};
    return {0, _tops[i], width(), rowHeight(_lines[i])};
}

QRect LaneList::editRect(int i) const {
    const QRect card = rowRect(i);
    if (card.isNull()) return {};
    // When the bin is present the pencil moves left by one button plus 4 px. Card right 299,
    // deletable: the pencil spans x 230–257 and the bin spans 262–289.
    const int right = card.right() - kPad - (_rows[i].deletable ? kButton.width() + 4 : 0);
    return {QPoint(right - kButton.width() + 1, card.center().y() - kButton.height() / 2), kButton};
}

QRect LaneList::deleteRect(int i) const {
    const QRect card = rowRect(i);
    if (card.isNull() || !_rows[i].deletable) return {};
    return {QPoint(card.right() - kPad - kButton.width() + 1, card.center().y() - kButton.height() / 2), kButton};
}

int LaneList::_at(QPoint p) const {
    // Points in the gaps between rows match no row and give -1.
    for (int i = 0; i < _tops.size(); ++i)
        if (rowRect(i).contains(p)) return i;
    return -1;
}

void LaneList::mousePressEvent(QMouseEvent *e) {
    const int i = _at(e->position().toPoint());
    if (i < 0 || e->button() != Qt::LeftButton) return;
    const QString id = _rows[i].rep;
    if (editRect(i).contains(e->position().toPoint())) return openActionEditor(this, _controller, id);
    if (deleteRect(i).contains(e->position().toPoint())) return _controller.deleteAction(id);
    // Ctrl or Shift held passes a true flag, which toggles the action in the selection instead of
    // replacing it.
    _controller.select(id, e->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier));
}

void LaneList::mouseDoubleClickEvent(QMouseEvent *e) {
    const int i = _at(e->position().toPoint());
    if (i < 0 || e->button() != Qt::LeftButton) return;
    // The buttons took the first press; a quick second one on them is not a double tap on the row.
    if (editRect(i).contains(e->position().toPoint()) || deleteRect(i).contains(e->position().toPoint())) return;
    // The first press of the double click has already selected the row; the second opens its
    // editor.
    openActionEditor(this, _controller, _rows[i].rep);
}

void LaneList::paintEvent(QPaintEvent *e) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Inside the scrolling column only the visible rows are asked for.
    for (int i = 0; i < _rows.size(); ++i)
        if (rowRect(i).intersects(e->rect())) _paintRow(p, i);
}

void LaneList::_paintRow(QPainter &p, int i) const {
    const Tokens &t = tok();
    const LaneRow &row = _rows[i];
    const QRect card = rowRect(i);
    const qreal dpr = devicePixelRatioF();
    if (row.selected)
        paintCard(p, card, color(t.selectionBg), color(t.accent), 1.4);
    else
        paintCard(p, card, color(t.surfaceAlt), color(t.line), 1);

    // The badge is centred vertically and shows the lane number counted from 1.
    const QRectF badge(card.left() + kPad, card.center().y() - kBadge / 2.0 + 0.5, kBadge, kBadge);
    p.setPen(Qt::NoPen);
    p.setBrush(color(row.color, 0.9));
    p.drawRoundedRect(badge, 6, 6);
    p.setFont(panelFont(11, 700));
    p.setPen(color(t.onColor));
    p.drawText(badge, Qt::AlignCenter, QString::number(row.lane + 1));

    // Same geometry as in _layout, so the cached lines fit this block.
    const QRect text = textRect(row, card, _figureWidth(row));
    const QStringList &lines = _lines[i];
    // Title lines start kVPad below the top and the subtitle sits 3 px under the last line,
    // matching rowHeight.
    int y = card.top() + kVPad;
    p.setFont(titleFont(row.selected));
    p.setPen(color(row.selected ? t.text : t.textSoft));
    for (const QString &line : lines) {
        p.drawText(QRect(text.left(), y, text.width(), kTitleLine), Qt::AlignLeft | Qt::AlignVCenter, line);
        y += kTitleLine;
    }
    p.setFont(subFont());
    p.setPen(color(t.faint));
    p.drawText(QRect(text.left(), y + 3, text.width(), kSubLine), Qt::AlignLeft | Qt::AlignVCenter,
               p.fontMetrics().elidedText(row.subtitle, Qt::ElideRight, text.width()));

    const QRect edit = editRect(i);
    // The figures fill the space between the text block and the pencil, 8 px from each,
    // right-aligned; figure1 sits above the card's centre line and figure2 below it.
    const QRect figures(text.right() + 8, card.top(), edit.left() - 8 - text.right() - 8, card.height());
    const int mid = card.center().y();
    p.setFont(figure1Font());
    p.setPen(color(t.muted));
    p.drawText(QRect(figures.left(), mid - 16, figures.width(), 16), Qt::AlignRight | Qt::AlignVCenter, row.figure1);
    p.setFont(figure2Font());
    p.setPen(color(t.faint));
    p.drawText(QRect(figures.left(), mid + 1, figures.width(), 15), Qt::AlignRight | Qt::AlignVCenter, row.figure2);

    const QRgb pencil = row.selected ? t.accent : t.faint;
    paintCard(p, QRectF(edit), Qt::transparent, color(pencil, 0.5), 1, 7);
    drawIcon(p, QStringLiteral("edit"), pencil, 14, QRectF(edit).center(), dpr);
    // Only deletable rows paint a bin, matching the empty deleteRect of the others.
    if (row.deletable) {
        const QRect bin = deleteRect(i);
        paintCard(p, QRectF(bin), Qt::transparent, color(t.danger, 0.6), 1, 7);
        drawIcon(p, QStringLiteral("delete"), t.danger, 14, QRectF(bin).center(), dpr);
    }
}

} // namespace tamsel
