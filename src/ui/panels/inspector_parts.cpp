/*
 * Custom-painted parts of the inspector: a header for the selected action, a list of label/value
 * fields, a slider that reports a fraction, and a list of dependencies with remove buttons. Each
 * keeps the last values it was given, and its setter returns early when nothing changed, so
 * repeated refreshes cause no repaint. Setters that change the content also fix the widget's
 * height to fit it. Input leaves through callbacks given at construction: the slider reports a
 * position in [0, 1], and the dependency list reports the pair to remove.
 */
#include "ui/panels/inspector_parts.h"

#include "model/numbers.h"
#include "ui/controls/look.h"
#include "ui/icons.h"
#include "ui/panels/panel_parts.h"
#include "ui/theme.h"

#include <QMouseEvent>
#include <QPainter>

namespace tamsel {

// ---- SelectedHeader ----------------------------------------------------------------

SelectedHeader::SelectedHeader(QWidget *parent) : QWidget(parent) {
    setFixedHeight(60);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

// The subtitle is computed first so it can take part in the comparison; any difference stores
// every field and repaints.
void SelectedHeader::setAction(const Project &p, const Action &a) {
    const QString subtitle = _selectedSubtitle(p, a);
    if (a.id == _id && a.name == _name && subtitle == _subtitle && a.color == _color && a.wrap() == _wrap) return;
    _id = a.id;
    _name = a.name;
    _subtitle = subtitle;
    _color = a.color;
    _wrap = a.wrap();
    update();
}

void SelectedHeader::paintEvent(QPaintEvent *) {
    const Tokens &t = tok();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    paintCard(p, rect(), color(t.surfaceAlt), color(t.line));
    // A 34-pixel square badge, 12 from the left and centred vertically; the id inside is elided to
    // the badge width less 4.
    const QRectF badge(12, (height() - 34) / 2.0, 34, 34);
    p.setPen(Qt::NoPen);
    p.setBrush(color(_color, 0.9));
    p.drawRoundedRect(badge, 8, 8);
    p.setFont(panelFont(10, 700));
    p.setPen(color(t.onColor));
    p.drawText(badge.adjusted(2, 0, -2, 0), Qt::AlignCenter,
               p.fontMetrics().elidedText(_id, Qt::ElideRight, int(badge.width()) - 4));

    // The chip turns to the warning colour for a wrapping action. It is sized to its text plus 8
    // on each side and ends 12 pixels from the right edge.
    const QRgb chipColor = _wrap ? t.warn : t.accent;
    const QFont chipFont = panelFont(11, 600);
    const double chipWidth = QFontMetrics(chipFont).horizontalAdvance(chip()) + 16;
    const QRectF chipRect(width() - 12 - chipWidth, height() / 2.0 - 11, chipWidth, 22);
    paintCard(p, chipRect, color(chipColor, 0.14), color(chipColor), 1, 11);
    p.setFont(chipFont);
    p.setPen(color(chipColor));
    p.drawText(chipRect, Qt::AlignCenter, chip());

    // Name and subtitle start after the badge (12 + 34 + 10 = 56) and stop 8 pixels before the
    // chip, so a wider chip shortens them.
    const int x = 12 + 34 + 10;
    const int w = int(chipRect.left()) - 8 - x;
    p.setFont(panelFont(14, 600));
    p.setPen(color(t.text));
    p.drawText(QRect(x, height() / 2 - 20, w, 20), Qt::AlignLeft | Qt::AlignVCenter,
               p.fontMetrics().elidedText(_name, Qt::ElideRight, w));
    p.setFont(panelFont(11));
    p.setPen(color(t.faint));
    p.drawText(QRect(x, height() / 2 + 1, w, 17), Qt::AlignLeft | Qt::AlignVCenter,
               p.fontMetrics().elidedText(_subtitle, Qt::ElideRight, w));
}

// ---- PropertyList ------------------------------------------------------------------

namespace {
constexpr int kValueLine = 18;
constexpr int kSubLine = 14;
constexpr int kRowPad = 6;
} // namespace

PropertyList::PropertyList(QWidget *parent) : QWidget(parent) {
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void PropertyList::setFields(const QList<PropertyField> &fields) {
    if (fields == _fields) return;
    _fields = fields;
    int h = 0;
    // Each row is 6 + 18 + 6 = 30 high, plus 14 when it has a sub line: three fields with one sub
    // line give 104.
    for (const PropertyField &f : _fields) h += 2 * kRowPad + kValueLine + (f.sub.isEmpty() ? 0 : kSubLine);
    setFixedHeight(h);
    update();
}

void PropertyList::paintEvent(QPaintEvent *) {
    const Tokens &t = tok();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QFont labelFont = panelFont(11), valueFont = panelFont(12, 600), subFont = panelFont(10);
    int y = 0;
    for (int i = 0; i < _fields.size(); ++i) {
        const PropertyField &f = _fields[i];
        // The same per-row height as in setFields, so the painted rows fill exactly the fixed
        // height.
        const int h = 2 * kRowPad + kValueLine + (f.sub.isEmpty() ? 0 : kSubLine);
        // Even rows get a tinted band, shading every other row.
        if (i % 2 == 0) {
            p.setPen(Qt::NoPen);
            p.setBrush(color(t.surfaceAlt, 0.7));
            p.drawRoundedRect(QRectF(0, y, width(), h), 8, 8);
        }
        p.setFont(labelFont);
        p.setPen(color(t.muted));
        const int labelWidth = p.fontMetrics().horizontalAdvance(f.label);
        p.drawText(QRect(10, y + kRowPad, labelWidth, kValueLine), Qt::AlignLeft | Qt::AlignVCenter, f.label);
        // The label keeps its natural width; the value gets what remains after a 12-pixel gap,
        // right-aligned and elided.
        const QRect valueRect(10 + labelWidth + 12, y + kRowPad, width() - 20 - labelWidth - 12, kValueLine);
        p.setFont(valueFont);
        p.setPen(color(t.text));
        p.drawText(valueRect, Qt::AlignRight | Qt::AlignVCenter,
                   p.fontMetrics().elidedText(f.value, Qt::ElideRight, valueRect.width()));
        if (!f.sub.isEmpty()) {
            p.setFont(subFont);
            p.setPen(color(t.faint));
            p.drawText(QRect(10, y + kRowPad + kValueLine, width() - 20, kSubLine), Qt::AlignRight | Qt::AlignVCenter,
                       p.fontMetrics().elidedText(f.sub, Qt::ElideRight, width() - 20));
        }
        y += h;
    }
}

// ---- PhaseSlider -------------------------------------------------------------------

namespace {
constexpr int kHeaderLine = 18;
constexpr double kThumb = 7;
constexpr int kSliderHeight = kHeaderLine + 24;
} // namespace

PhaseSlider::PhaseSlider(const QString &label, std::function<void(double)> onMoved, QWidget *parent)
    : QWidget(parent), _label(label), _onMoved(std::move(onMoved)) {
    setFixedHeight(kSliderHeight);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setCursor(Qt::PointingHandCursor);
}

void PhaseSlider::setState(double position, const QString &valueText) {
    if (position == _position && valueText == _value) return;
    _position = position;
    _value = valueText;
    update();
}

// Maps 0..1 along the track, inset by the thumb radius so the thumb stays inside. In a 214-wide
// slider, 0.5 gives x = 7 + 0.5 * 200 = 107. y is the middle of the part below the header: 18 + 12
// = 30.
QPointF PhaseSlider::thumbAt(double position) const {
    return {kThumb + position * (width() - 2 * kThumb), kHeaderLine + (kSliderHeight - kHeaderLine) / 2.0};
}

// The inverse of thumbAt, clamped to [0, 1]; a widget no wider than two thumb radii reports 0. The
// slider never moves itself: _position changes only through setState.
void PhaseSlider::_report(double x) {
    const double span = width() - 2 * kThumb;
    _onMoved(span > 0 ? std::clamp((x - kThumb) / span, 0.0, 1.0) : 0.0);
}

// A press jumps to the pressed point, and moving with the left button held keeps reporting.
void PhaseSlider::mousePressEvent(QMouseEvent *e) {
    if (e->button() == Qt::LeftButton) _report(e->position().x());
}

void PhaseSlider::mouseMoveEvent(QMouseEvent *e) {
    if (e->buttons() & Qt::LeftButton) _report(e->position().x());
}

void PhaseSlider::paintEvent(QPaintEvent *) {
    const Tokens &t = tok();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setFont(panelFont(11));
    p.setPen(color(t.muted));
    p.drawText(QRect(0, 0, width() / 2, kHeaderLine), Qt::AlignLeft | Qt::AlignVCenter, _label);
    p.setFont(panelFont(11, 600));
    p.setPen(color(t.accent));
    p.drawText(QRect(width() / 2, 0, width() / 2, kHeaderLine), Qt::AlignRight | Qt::AlignVCenter, _value);
    const QPointF thumb = thumbAt(_position);
    const QRectF track(kThumb, thumb.y() - 2, width() - 2 * kThumb, 4);
    p.setPen(Qt::NoPen);
    p.setBrush(color(t.track));
    p.drawRoundedRect(track, 2, 2);
    p.setBrush(color(t.accent));
    // The accent fill runs from the start of the track to the thumb's centre.
    p.drawRoundedRect(QRectF(track.left(), track.top(), thumb.x() - track.left(), 4), 2, 2);
    p.setPen(QPen(color(t.surface), 2));
    p.drawEllipse(thumb, kThumb, kThumb);
}

// ---- DepList -----------------------------------------------------------------------

namespace {
constexpr int kDepRow = 30;
constexpr int kDepGap = 6;
constexpr int kEmptyLine = 22;
} // namespace

DepList::DepList(const QString &emptyText, std::function<void(const QString &, const QString &)> onRemove,
                 QWidget *parent)
    : QWidget(parent), _empty(emptyText), _onRemove(std::move(onRemove)) {
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setFixedHeight(kEmptyLine);
}

void DepList::setItems(const QList<Item> &items) {
    if (items == _items) return;
    _items = items;
    const int n = int(_items.size());
    // The rows with gaps only between them: three items give 3 * 30 + 2 * 6 = 102. No items keep
    // one line for the empty text.
    setFixedHeight(n ? n * kDepRow + (n - 1) * kDepGap : kEmptyLine);
    update();
}

QRect DepList::_rowRect(int i) const { return {0, i * (kDepRow + kDepGap), width(), kDepRow}; }

QRect DepList::removeRect(int i) const {
    const QRect row = _rowRect(i);
    // A 22-pixel square, 4 pixels in from the row's right edge and centred vertically.
    // QRect::right() is width - 1, hence the + 1.
    return {row.right() - 4 - 22 + 1, row.center().y() - 11, 22, 22};
}

void DepList::mousePressEvent(QMouseEvent *e) {
    if (e->button() != Qt::LeftButton) return;
    for (int i = 0; i < _items.size(); ++i) {
        if (!removeRect(i).contains(e->position().toPoint())) continue;
        // The list may be replaced while the controller notifies; keep the ids.
        const Item item = _items[i];
        // Returns right after the callback, whose effects may have replaced _items.
        _onRemove(item.dep.fromId, item.successor);
        return;
    }
}

void DepList::paintEvent(QPaintEvent *) {
    const Tokens &t = tok();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (_items.isEmpty()) {
        p.setFont(panelFont(11));
        p.setPen(color(t.faint));
        p.drawText(rect().adjusted(2, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, _empty);
        return;
    }
    p.setFont(panelFont(10));
    for (int i = 0; i < _items.size(); ++i) {
        const QRect row = _rowRect(i);
        paintCard(p, row, color(t.surfaceAlt), color(t.line), 1, 8);
        p.setPen(Qt::NoPen);
        // The dot's colour tells fs dependencies from the other type.
        p.setBrush(color(_items[i].dep.type == DepType::fs ? t.depFs : t.depSs));
        p.drawEllipse(QPointF(14, row.center().y() + 0.5), 4, 4);
        const QRect remove = removeRect(i);
        // The text runs from x = 26 to 4 pixels before the remove button.
        const QRect text(26, row.top(), remove.left() - 4 - 26, row.height());
        const Item &item = _items[i];
        QString line = _depRowText(item.dep, item.successor);
        // A positive shortfall adds the conflict amount to the line and turns it to the danger
        // colour.
        if (item.shortfall > 0) line += QStringLiteral("  冲突 ") + shortDegrees(item.shortfall);
        p.setPen(color(item.shortfall > 0 ? t.danger : t.muted));
        p.drawText(text, Qt::AlignLeft | Qt::AlignVCenter, p.fontMetrics().elidedText(line, Qt::ElideRight, text.width()));
        drawIcon(p, QStringLiteral("close"), t.faint, 14, QRectF(remove).center(), devicePixelRatioF());
    }
}

} // namespace tamsel
