/*
 * The panels' painted controls: entry rows, pill and mode buttons, check rows, a wide button, info
 * cards and a divider. Each draws itself in paintEvent with colours read from tok() at paint time,
 * so a theme change shows on the next repaint. The button types derive from QAbstractButton and
 * are made tappable, and paintHot gives them a shared hover and press wash. setBadge, setCurrent
 * and setOn store the new value and repaint only when it changes. panelFont converts pixel sizes
 * for all of them.
 */
#include "ui/panels/panel_parts.h"

#include "ui/controls/look.h"
#include "ui/icons.h"
#include "ui/theme.h"

#include <QHash>
#include <QPainter>

#include <cmath>

namespace tamsel {

// Pixel sizes are turned into points at 0.75 pt per px: 12.5 px becomes 9.375 pt.
QFont panelFont(double px, int weight) {
    QFont f = appFont(12, weight);
    // Half pixels (12.5, 11.5) need the fractional size; pixel sizes are whole.
    f.setPointSizeF(px * 0.75);
    return f;
}

namespace {

// The light wash over a card under the pointer.
void paintHot(QPainter &p, const QAbstractButton *b, const QRectF &r, double radius) {
    // Disabled buttons get no wash; a pressed button is washed twice as strongly as a hovered one.
    if (!b->isEnabled() || !(b->underMouse() || b->isDown())) return;
    p.setPen(Qt::NoPen);
    p.setBrush(color(tok().text, b->isDown() ? 0.08 : 0.04));
    p.drawRoundedRect(r, radius, radius);
}

} // namespace

// ---- EditEntry ---------------------------------------------------------------------

EditEntry::EditEntry(const QString &icon, const QString &label, QWidget *parent)
    : QAbstractButton(parent), _icon(icon) {
    setText(label);
    makeTappable(this);
    setFixedHeight(44);
}

void EditEntry::setBadge(std::optional<int> count) {
    // No count gives an empty string, which hides the badge; comparing the text catches every
    // change of count.
    const QString text = count ? QString::number(*count) : QString();
    if (text == _badge) return;
    _badge = text;
    update();
}

void EditEntry::paintEvent(QPaintEvent *) {
    const Tokens &t = tok();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = rect();
    paintCard(p, r, color(t.surfaceAlt), color(t.line));
    paintHot(p, this, r.adjusted(1, 1, -1, -1), 9);
    drawIcon(p, _icon, t.accent, 18, {23, r.center().y()}, devicePixelRatioF());
    // The chevron is 18 px wide, centred 9 px in from the right margin; the badge and label then
    // keep 6 px clear of it.
    double right = width() - 12;
    drawIcon(p, QStringLiteral("chevron_right"), t.faint, 18, {right - 9, r.center().y()}, devicePixelRatioF());
    right -= 18 + 6;
    if (!_badge.isEmpty()) {
        const QFont f = panelFont(11, 700);
        // Text plus 7 px on each side, but never narrower than 22 px, so a single digit still gets
        // a round pill.
        const double w = std::max(22, QFontMetrics(f).horizontalAdvance(_badge) + 14);
        const QRectF pill(right - w, r.center().y() - 10, w, 20);
        p.setPen(Qt::NoPen);
        p.setBrush(color(t.accent, 0.14));
        p.drawRoundedRect(pill, 10, 10);
        p.setFont(f);
        p.setPen(color(t.accent));
        p.drawText(pill, Qt::AlignCenter, _badge);
        right = pill.left() - 6;
    }
    p.setFont(panelFont(12.5));
    p.setPen(color(t.textSoft));
    // The label starts at x 40, past the leading icon, and ends where the badge or chevron begins.
    const QRectF label(40, 0, right - 40, height());
    p.drawText(label, Qt::AlignLeft | Qt::AlignVCenter,
               p.fontMetrics().elidedText(text(), Qt::ElideRight, int(label.width())));
}

// ---- PillButton --------------------------------------------------------------------

PillButton::PillButton(const QString &icon, const QString &label, TokenRole fill, TokenRole textRole, QWidget *parent)
    : QAbstractButton(parent), _icon(icon), _fill(fill), _text(textRole) {
    setText(label);
    makeTappable(this);
    setFixedSize(sizeHint());
}

QSize PillButton::sizeHint() const {
    // Label plus 14 px icon, 4 px gap and 9 px padding on each side; the constructor fixes the
    // size to this.
    return {QFontMetrics(panelFont(11, 700)).horizontalAdvance(text()) + 14 + 4 + 2 * 9, 24};
}

void PillButton::paintEvent(QPaintEvent *) {
    const Tokens &t = tok();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // A disabled pill keeps its colours but is drawn at 40 % opacity.
    if (!isEnabled()) p.setOpacity(0.4);
    const QRectF r = rect();
    p.setPen(Qt::NoPen);
    // _fill names a Tokens member, read from the current theme's tokens on every paint.
    p.setBrush(color(t.*_fill));
    p.drawRoundedRect(r, 12, 12);
    if (isEnabled() && (underMouse() || isDown())) {
        p.setBrush(QColor(255, 255, 255, isDown() ? 46 : 26));
        p.drawRoundedRect(r, 12, 12);
    }
    // Without a text role the icon and label are white.
    const QRgb fg = _text ? t.*_text : 0xFFFFFFFF;
    drawIcon(p, _icon, fg, 14, {9 + 7, r.center().y()}, devicePixelRatioF());
    p.setFont(panelFont(11, 700));
    p.setPen(color(fg));
    // Text starts after the padding, icon and gap, matching the widths in sizeHint.
    p.drawText(r.adjusted(9 + 14 + 4, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, text());
}

// ---- ModeButton --------------------------------------------------------------------

ModeButton::ModeButton(const QString &label, QWidget *parent) : QAbstractButton(parent) {
    setText(label);
    makeTappable(this);
    setFixedHeight(44);
    // The horizontal size is ignored so the two mode buttons share their row by stretch, whatever
    // their labels; long labels are elided.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
}

void ModeButton::setCurrent(bool current) {
    if (current == _current) return;
    _current = current;
    update();
}

void ModeButton::paintEvent(QPaintEvent *) {
    const Tokens &t = tok();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = rect();
    if (_current) {
        paintCard(p, r, color(t.accent, 0.16), color(t.accent), 1.2);
    } else {
        paintCard(p, r, color(t.surfaceAlt), color(t.line), 1.2);
    }
    paintHot(p, this, r.adjusted(1, 1, -1, -1), 9);
    p.setFont(panelFont(12, _current ? 600 : 400));
    p.setPen(color(_current ? t.accent : t.muted));
    p.drawText(r.adjusted(4, 0, -4, 0), Qt::AlignCenter,
               p.fontMetrics().elidedText(text(), Qt::ElideRight, width() - 8));
}

// ---- CheckRow ----------------------------------------------------------------------

CheckRow::CheckRow(const QString &label, QWidget *parent) : QAbstractButton(parent) {
    setText(label);
    makeTappable(this);
    setFixedHeight(26);
}

void CheckRow::setOn(bool on) {
    if (on == _on) return;
    _on = on;
    update();
}

void CheckRow::paintEvent(QPaintEvent *) {
    const Tokens &t = tok();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // A 15 px box centred vertically; the half-pixel offset puts its 1 px stroke on whole pixels.
    const QRectF box(0.5, (height() - 16) / 2.0 + 0.5, 15, 15);
    p.setPen(QPen(color(_on ? t.accent : t.lineStrong), 1));
    p.setBrush(_on ? QBrush(color(t.accent, 0.22)) : QBrush(Qt::NoBrush));
    p.drawRoundedRect(box, 4, 4);
    if (_on) drawIcon(p, QStringLiteral("check"), t.accent, 14, box.center(), devicePixelRatioF());
    p.setFont(panelFont(11));
    p.setPen(color(t.muted));
    p.drawText(QRectF(26, 0, width() - 26, height()), Qt::AlignLeft | Qt::AlignVCenter,
               p.fontMetrics().elidedText(text(), Qt::ElideRight, width() - 26));
}

// ---- WideButton --------------------------------------------------------------------

WideButton::WideButton(const QString &icon, const QString &label, QWidget *parent)
    : QAbstractButton(parent), _icon(icon) {
    setText(label);
    makeTappable(this);
    setFixedHeight(34);
}

void WideButton::paintEvent(QPaintEvent *) {
    const Tokens &t = tok();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = rect();
    paintCard(p, r, Qt::NoBrush, color(t.lineStrong), 1, 9);
    paintHot(p, this, r.adjusted(1, 1, -1, -1), 8);
    const QFont f = panelFont(12, 600);
    // Icon (16) plus gap (6) plus text, centred as one group; the text starts 22 px after the
    // group's left edge.
    const double w = QFontMetrics(f).horizontalAdvance(text()) + 16 + 6;
    const double x = (width() - w) / 2;
    drawIcon(p, _icon, t.accent, 16, {x + 8, r.center().y()}, devicePixelRatioF());
    p.setFont(f);
    p.setPen(color(t.accent));
    p.drawText(QRectF(x + 22, 0, w, height()), Qt::AlignLeft | Qt::AlignVCenter, text());
}

// ---- InfoCard ----------------------------------------------------------------------

namespace {
constexpr int kCardPad = 12;
constexpr int kTitleLine = 20;
constexpr int kSmallLine = 17;
} // namespace

InfoCard::InfoCard(const Look &look, const QString &title, const QStringList &lines, QWidget *parent)
    : QWidget(parent), _look(look), _title(title), _lines(lines) {
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

// Padding top and bottom, a 20 px title, 4 px gap and 17 px per line: three lines give 24+20+4+51
// = 99.
QSize InfoCard::sizeHint() const { return {200, 2 * kCardPad + kTitleLine + 4 + int(_lines.size()) * kSmallLine}; }

void InfoCard::paintEvent(QPaintEvent *) {
    const Tokens &t = tok();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The Look's fill and title entries name Tokens members, read from the current theme when
    // painting.
    paintCard(p, rect(), color(t.*_look.fill), color(t.line));
    double x = kCardPad;
    // Without an icon the title starts at the card's padding.
    if (!_look.icon.isEmpty()) {
        drawIcon(p, _look.icon, t.*_look.title, 16, {x + 8, kCardPad + kTitleLine / 2.0}, devicePixelRatioF());
        x += 16 + 6;
    }
    p.setFont(panelFont(12, 700));
    p.setPen(color(t.*_look.title));
    p.drawText(QRectF(x, kCardPad, width() - x - kCardPad, kTitleLine), Qt::AlignLeft | Qt::AlignVCenter, _title);
    p.setFont(panelFont(11));
    p.setPen(color(t.muted));
    // Body lines start 4 px under the title and are each elided to the card's inner width.
    double y = kCardPad + kTitleLine + 4;
    for (const QString &line : _lines) {
        p.drawText(QRectF(kCardPad, y, width() - 2 * kCardPad, kSmallLine), Qt::AlignLeft | Qt::AlignVCenter,
                   p.fontMetrics().elidedText(line, Qt::ElideRight, width() - 2 * kCardPad));
        y += kSmallLine;
    }
}

// ---- Divider -----------------------------------------------------------------------

Divider::Divider(QWidget *parent) : QWidget(parent) { setFixedHeight(1); }

void Divider::paintEvent(QPaintEvent *) { QPainter(this).fillRect(rect(), color(tok().line)); }

} // namespace tamsel
