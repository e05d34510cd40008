/*
 * Paints two button kinds by hand on top of QAbstractButton. IconButton centres a named icon in a
 * fixed box and colours it by its enabled, active and quiet state; TextButton sizes itself to its
 * label and an optional leading icon and draws them in a filled or outlined rounded box. Both go
 * through makeTappable, so they take no keyboard focus and get hover events for the wash drawn
 * under the pointer. Every setter stores its flag and calls update, so the change shows at the
 * next paint.
 */
#include "ui/controls/buttons.h"

#include "ui/controls/look.h"
#include "ui/icons.h"
#include "ui/theme.h"

#include <QEvent>
#include <QPainter>

#include <algorithm>

namespace tamsel {

// ---- IconButton ----------------------------------------------------------------------

IconButton::IconButton(const QString &icon, const QString &tooltip, QWidget *parent, int iconSize, QSize box)
    : QAbstractButton(parent), _icon(icon), _iconSize(iconSize), _box(box) {
    // The box is fixed, so layouts never stretch the button past `box` or shrink it below.
    setToolTip(tooltip);
    setFixedSize(box);
    makeTappable(this);
}

void IconButton::setIconName(const QString &icon) {
    _icon = icon;
    update();
}

void IconButton::setActive(bool active) {
    _active = active;
    update();
}

void IconButton::setQuiet(bool quiet) {
    _quiet = quiet;
    update();
}

void IconButton::setMirrored(bool mirrored) {
    _mirrored = mirrored;
    update();
}

void IconButton::changeEvent(QEvent *e) {
    // The cursor follows the enabled state: a hand while enabled, an arrow while disabled,
    // overriding the hand makeTappable set.
    if (e->type() == QEvent::EnabledChange) setCursor(isEnabled() ? Qt::PointingHandCursor : Qt::ArrowCursor);
    QAbstractButton::changeEvent(e);
}

void IconButton::paintEvent(QPaintEvent *) {
    const Tokens &t = tok();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The wash is drawn only while enabled, and its corner is at most 8 and at most a third of the
    // height: a 34-high box gets min(8, 11) = 8, an 18-high one gets 6.
    if (isEnabled() && (underMouse() || isDown())) paintHover(p, rect(), isDown(), std::min(8, height() / 3));
    // Disabled wins over active, and active over quiet: a disabled active button is still drawn
    // faint.
    const QRgb c = !isEnabled() ? t.faint : _active ? t.accent : _quiet ? t.faint : t.text;
    // Translating by the width and then scaling x by -1 flips about the vertical centre line, so
    // the icon's centre maps onto itself and only its drawing is reversed.
    if (_mirrored) {
        p.translate(width(), 0);
        p.scale(-1, 1);
    }
    drawIcon(p, _icon, c, _iconSize, QRectF(rect()).center(), devicePixelRatioF());
}

// ---- TextButton ----------------------------------------------------------------------

TextButton::TextButton(const QString &text, QWidget *parent, const QString &icon, int fontPx, int weight)
    : QAbstractButton(parent), _icon(icon) {
    setText(text);
    // The font is set before the size is fixed, because sizeHint measures the text with font(); a
    // later setText or setFont does not resize the button.
    setFont(appFont(fontPx, weight));
    makeTappable(this);
    setFixedSize(sizeHint());
}

void TextButton::setFilled(bool filled) {
    _filled = filled;
    update();
}

QSize TextButton::sizeHint() const {
    // A 16-pixel icon plus a 6-pixel gap, then 16 pixels of padding on each side: a 60-pixel label
    // with an icon gives 60 + 22 + 32 = 114 by 34.
    const int iconPart = _icon.isEmpty() ? 0 : 16 + 6;
    return {QFontMetrics(font()).horizontalAdvance(text()) + iconPart + 2 * 16, kItemHeight};
}

void TextButton::paintEvent(QPaintEvent *) {
    const Tokens &t = tok();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Inset by half a pixel so the 1-pixel outline falls on whole pixels inside the widget.
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const bool hot = underMouse() || isDown();
    if (_filled) {
        p.setPen(Qt::NoPen);
        p.setBrush(color(t.accent2));
        p.drawRoundedRect(r, kRadius, kRadius);
        if (hot) {
            // A white layer over the fill, at about 18% opacity while pressed and 10% while
            // hovered.
            p.setBrush(QColor(255, 255, 255, isDown() ? 46 : 26));
            p.drawRoundedRect(r, kRadius, kRadius);
        }
    } else {
        if (hot) paintHover(p, r, isDown());
        p.setPen(QPen(color(t.lineStrong), 1));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(r, kRadius, kRadius);
    }
    const QRgb fg = _filled ? 0xFFFFFFFF : t.text;
    const int textWidth = fontMetrics().horizontalAdvance(text());
    const int iconPart = _icon.isEmpty() ? 0 : 16 + 6;
    // Icon and text are centred as one block: width 114, text 60 and icon part 22 give x = 16, the
    // icon centred at 24 and the text starting at 38.
    double x = (width() - textWidth - iconPart) / 2.0;
    if (!_icon.isEmpty()) {
        drawIcon(p, _icon, fg, 16, QPointF(x + 8, height() / 2.0), devicePixelRatioF());
        x += iconPart;
    }
    p.setPen(color(fg));
    p.drawText(QRectF(x, 0, textWidth + 1, height()), Qt::AlignLeft | Qt::AlignVCenter, text());
}

} // namespace tamsel
