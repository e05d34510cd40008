/*
 * Shows a fixed-size zoom control: a minus button, an empty slot and a plus button, with the
 * percentage painted into the slot over a themed frame. setZoom caches the formatted text and
 * repaints only when the rounded percentage actually changes.
 */
#include "ui/controls/zoom_box.h"

#include "ui/controls/buttons.h"
#include "ui/controls/look.h"
#include "ui/theme.h"

#include <QHBoxLayout>
#include <QPainter>

#include <cmath>

namespace tamsel {

namespace {
constexpr int kZoomSlot = 52;
}

ZoomBox::ZoomBox(QWidget *parent) : QWidget(parent) {
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(2, 1, 2, 1);
    row->setSpacing(0);
    _minus = new IconButton(QStringLiteral("remove"), {}, this, 16, {30, 30});
    _plus = new IconButton(QStringLiteral("add"), {}, this, 16, {30, 30});
    row->addWidget(_minus);
    row->addSpacing(kZoomSlot);
    row->addWidget(_plus);
    // The width is the margins plus both 30-pixel buttons plus the slot: 2 + 30 + 52 + 30 + 2 =
    // 116.
    setFixedSize(2 + 30 + kZoomSlot + 30 + 2, kItemHeight);
}

void ZoomBox::setZoom(double zoom) {
    // Halves round away from zero, as std::lround does.
    const QString text = QString::number(std::lround(zoom * 100)) + u'%';
    if (text == _text) return;
    _text = text;
    update();
}

void ZoomBox::paintEvent(QPaintEvent *) {
    const Tokens &t = tok();
    QPainter p(this);
    paintFrame(p, rect(), t);
    p.setFont(appFont(12, 600));
    p.setPen(color(t.text));
    p.drawText(QRect(_minus->geometry().right() + 1, 0, kZoomSlot, height()), Qt::AlignCenter, _text);
}

} // namespace tamsel
