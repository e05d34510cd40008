/*
 * Two compact switches, each painted inside a thin frame. SegmentSwitch splits its width into
 * equal labelled segments, highlights the current one and the one under the pointer, and emits
 * picked with the index of the segment a left button is released over. ThemeSwitch shows a sun
 * half and a moon half and emits toggled when the half that is not in force is released on. A
 * click only emits: the highlighted segment or half changes only through setCurrent or setDark.
 */
#include "ui/controls/switches.h"

#include "ui/controls/look.h"
#include "ui/icons.h"
#include "ui/theme.h"

#include <QMouseEvent>
#include <QPainter>

namespace tamsel {

// ---- SegmentSwitch -------------------------------------------------------------------

SegmentSwitch::SegmentSwitch(const QStringList &labels, QWidget *parent) : QWidget(parent), _labels(labels) {
    // Tracking without a pressed button lets mouseMoveEvent follow the hover segment.
    setMouseTracking(true);
    setCursor(Qt::PointingHandCursor);
    // Runs after _labels is set, since the fixed width is the segment width times the label count.
    setSegmentWidth(140);
}

void SegmentSwitch::setCurrent(int index) {
    if (index == _current) return;
    _current = index;
    update();
}

// For example, 3 labels at 140 give a 420 by 34 switch.
void SegmentSwitch::setSegmentWidth(int width) { setFixedSize(width * int(_labels.size()), kItemHeight); }

QRect SegmentSwitch::segmentRect(int index) const {
    // Integer division: any pixels left over at the right belong to no segment, and _at returns -1
    // there.
    const int w = width() / int(_labels.size());
    return {index * w, 0, w, height()};
}

int SegmentSwitch::_at(QPoint p) const {
    for (int i = 0; i < _labels.size(); ++i)
        if (segmentRect(i).contains(p)) return i;
    return -1;
}

void SegmentSwitch::mouseReleaseEvent(QMouseEvent *e) {
    // Only the release decides: a press elsewhere released over a segment still picks it, while
    // other buttons and releases outside every segment pick nothing.
    const int i = e->button() == Qt::LeftButton ? _at(e->position().toPoint()) : -1;
    if (i >= 0) emit picked(i);
}

void SegmentSwitch::mouseMoveEvent(QMouseEvent *e) {
    const int i = _at(e->position().toPoint());
    // Repaints only when the pointer crosses into another segment or out of all of them.
    if (i == _hovered) return;
    _hovered = i;
    update();
}


void SegmentSwitch::leaveEvent(QEvent *) {
    // Clears the hover so no segment stays washed after the pointer leaves.
    _hovered = -1;
    update();
}

void SegmentSwitch::paintEvent(QPaintEvent *) {
    const Tokens &t = tok();
    QPainter p(this);
    paintFrame(p, rect(), t);
    for (int i = 0; i < _labels.size(); ++i) {
        const QRectF r = segmentRect(i);
        const bool on = i == _current;
        if (on) {
            // The current segment gets an accent card at 16% fill; a hovered one gets a wash inset
            // by 2 pixels, its corner reduced by 2 to match.
            paintCard(p, r, color(t.accent, 0.16), color(t.accent), 1.4, kRadius);
        } else if (i == _hovered) {
            paintHover(p, r.adjusted(2, 2, -2, -2), false, kRadius - 2);
        }
        p.setFont(appFont(12, on ? 600 : 400));
        p.setPen(color(on ? t.accent : t.muted));
        p.drawText(r, Qt::AlignCenter, _labels[i]);
    }
}

// ---- ThemeSwitch ---------------------------------------------------------------------

namespace {
// Each half is 32 by 26, with 3 pixels of padding around both and a 2-pixel gap between them.
constexpr QSize kHalf{32, 26};
constexpr int kSwitchPad = 3;
} // namespace

ThemeSwitch::ThemeSwitch(QWidget *parent) : QWidget(parent) {
    setCursor(Qt::PointingHandCursor);
    // That gives 2·32 + 2·3 + 2 = 72 wide and 26 + 6 = 32 high.
    setFixedSize(2 * kHalf.width() + 2 * kSwitchPad + 2, kHalf.height() + 2 * kSwitchPad);
}

void ThemeSwitch::setDark(bool dark) {
    if (dark == _dark) return;
    _dark = dark;
    update();
}

QRect ThemeSwitch::halfRect(bool moon) const {
    // The sun half starts at x = 3 and the moon half at 3 + 32 + 2 = 37.
    return {kSwitchPad + (moon ? kHalf.width() + 2 : 0), kSwitchPad, kHalf.width(), kHalf.height()};
}

void ThemeSwitch::mouseReleaseEvent(QMouseEvent *e) {
    // Only the half that is not in force switches; the highlighted one is inert.
    if (e->button() == Qt::LeftButton && halfRect(!_dark).contains(e->position().toPoint())) emit toggled();
}

void ThemeSwitch::paintEvent(QPaintEvent *) {
    const Tokens &t = tok();
    QPainter p(this);
    paintFrame(p, rect(), t);
    for (bool moon : {false, true}) {
        const QRectF r = halfRect(moon);
        // The moon half is the one in force when dark, the sun half otherwise; the other is drawn
        // with a faint icon and no card.
        const bool on = moon == _dark;
        if (on) {
            paintCard(p, r, color(t.accent, 0.18), color(t.accent), 1.2, 7);
        }
        drawIcon(p, moon ? QStringLiteral("dark_mode") : QStringLiteral("light_mode"), on ? t.accent : t.faint, 16,
                 r.center(), devicePixelRatioF());
    }
}

} // namespace tamsel
