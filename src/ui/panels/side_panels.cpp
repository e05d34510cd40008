/*
 * Lays out a canvas region between a left and a right side panel, each of which is docked beside
 * the canvas, floating over it, or hidden. SidePanels owns one rail and one SidePanel per side,
 * routes their clicks and pointer entries and exits to that side's PanelFlags, and after each
 * change redoes all geometry in _arrange() and emits rearranged(). SidePanel gives each panel a
 * header row and a body slot and paints either an edge line or a floating border with a shadow.
 * SectionLabel draws the small captions used inside the panels.
 */
#include "ui/panels/side_panels.h"

#include "ui/icons.h"
#include "ui/theme.h"

#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace tamsel {

// ---- SectionLabel ------------------------------------------------------------------

SectionLabel::SectionLabel(const QString &text, QWidget *parent) : QWidget(parent), _text(text) {
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void SectionLabel::setText(const QString &text) {
    // Equal text returns early and spares a relayout and a repaint.
    if (text == _text) return;
    _text = text;
    updateGeometry();
    update();
}

QFont SectionLabel::_font() const {
    QFont f = appFont(12, 600);
    // Pixel sizes are whole numbers; 11.5 px is reached through the point size.
    f.setPointSizeF(11.5 * 72.0 / logicalDpiY());
    f.setLetterSpacing(QFont::AbsoluteSpacing, 1.2);
    return f;
}

QSize SectionLabel::sizeHint() const {
    const QFontMetrics fm(_font());
    // The hint is the full, unelided text width.
    return {fm.horizontalAdvance(_text), fm.height()};
}

// A zero minimum width lets layouts squeeze the label; paintEvent then elides the text with an
// ellipsis.
QSize SectionLabel::minimumSizeHint() const { return {0, sizeHint().height()}; }

void SectionLabel::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setFont(_font());
    p.setPen(color(tok().textSoft));
    p.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter, p.fontMetrics().elidedText(_text, Qt::ElideRight, width()));
}

// ---- SidePanel ---------------------------------------------------------------------

SidePanel::SidePanel(Side side, QWidget *parent) : QWidget(parent), _side(side) {
    auto *column = new QVBoxLayout(this);
    // One pixel all round for the edge line or the floating border.
    column->setContentsMargins(1, 1, 1, 1);
    column->setSpacing(0);
    _header = new QWidget(this);
    auto *row = new QHBoxLayout(_header);
    row->setContentsMargins(16, 10, 8, 8);
    row->setSpacing(8);
    _body = new QWidget(this);
    column->addWidget(_header);
    column->addWidget(_body, 1);
}

void SidePanel::setHeader(QWidget *caption, QWidget *controls) {
    // The constructor gave _header a QHBoxLayout, so the cast holds. The caption takes the stretch
    // and the controls keep their natural width.
    auto *row = static_cast<QHBoxLayout *>(_header->layout());
    row->addWidget(caption, 1, Qt::AlignVCenter);
    row->addWidget(controls, 0, Qt::AlignVCenter);
}

void SidePanel::setBody(QWidget *body) {
    // The body fills the slot edge to edge.
    auto *fill = new QVBoxLayout(_body);
    fill->setContentsMargins(0, 0, 0, 0);
    fill->addWidget(body);
}

void SidePanel::setFloating(bool floating) {
    if (floating == _floating) return;
    _floating = floating;
    if (floating) {
        auto *shadow = new QGraphicsDropShadowEffect(this);
        // Alpha 102 of 255 is black at about 40 %.
        shadow->setColor(QColor(0, 0, 0, 102));
        shadow->setBlurRadius(20);
        // Away from the edge the panel hangs on.
        shadow->setOffset(_side == Side::left ? 4 : -4, 0);
        setGraphicsEffect(shadow);
    } else {
        // Passing null makes Qt delete the installed shadow.
        setGraphicsEffect(nullptr);
    }
    update();
}

void SidePanel::paintEvent(QPaintEvent *) {
    const Tokens &t = tok();
    QPainter p(this);
    p.fillRect(rect(), color(t.surface));
    if (_floating) {
        p.setPen(QPen(color(t.lineStrong), 1));
        p.setBrush(Qt::NoBrush);
        // The half-pixel inset keeps the 1 px pen wholly inside the widget.
        p.drawRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
    } else {
        // A docked panel draws one line on the side facing the canvas: the right edge of the left
        // panel, the left edge of the right one.
        p.fillRect(_side == Side::left ? width() - 1 : 0, 0, 1, height(), color(t.line));
    }
}

void SidePanel::enterEvent(QEnterEvent *) { emit entered(); }
void SidePanel::leaveEvent(QEvent *) { emit left(); }

// ---- PanelRail ---------------------------------------------------------------------

PanelRail::PanelRail(Side side, QWidget *parent) : QWidget(parent), _side(side) {
    setCursor(Qt::PointingHandCursor);
}

void PanelRail::paintEvent(QPaintEvent *) {
    const Tokens &t = tok();
    QPainter p(this);
    p.fillRect(rect(), color(t.surface, 0.96));
    p.fillRect(_side == Side::left ? width() - 1 : 0, 0, 1, height(), color(t.line));
    // The chevron points into the window: right on the left rail, left on the right one.
    const QString chevron = _side == Side::left ? QStringLiteral("chevron_right") : QStringLiteral("chevron_left");
    // The icon is centred across the rail, 14 px from its top, and drawn at a pixel ratio of at
    // least 2.
    p.drawPixmap(QPointF((kWidth - 18) / 2.0, 14),
                 iconPixmap(chevron, color(t.muted), 18, std::max<qreal>(2, devicePixelRatioF())));
}

void PanelRail::enterEvent(QEnterEvent *) { emit entered(); }

void PanelRail::mouseReleaseEvent(QMouseEvent *e) {
    // A click counts only when the release lands inside the rail, so dragging off it cancels.
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint())) emit clicked();
}

// ---- SidePanels --------------------------------------------------------------------

SidePanels::SidePanels(QWidget *canvasRegion, QWidget *parent) : QWidget(parent), _region(canvasRegion) {
    // Reparenting lets _arrange() position the region among the rails and panels.
    _region->setParent(this);
    for (Side side : {Side::left, Side::right}) {
        // Slot 0 is always the left side and slot 1 the right.
        Parts &parts = _sides[side == Side::left ? 0 : 1];
        parts.rail = new PanelRail(side, this);
        parts.panel = new SidePanel(side, this);
        // The rail reacts once the pointer event is done: a panel shown from inside the
        // rail's handler would not be known as the widget under the pointer, and then
        // never hear the pointer leave.
        connect(parts.rail, &PanelRail::clicked, this, [this, side] { apply(side, &PanelFlags::railClicked); },
                Qt::QueuedConnection);
        connect(parts.rail, &PanelRail::entered, this, [this, side] { apply(side, &PanelFlags::railEntered); },
                Qt::QueuedConnection);
        // Entering and leaving matter only while the panel floats; a docked panel stays put.
        connect(parts.panel, &SidePanel::entered, this, [this, side] {
            if (presentation(side) == Presentation::floating) apply(side, &PanelFlags::panelEntered);
        });
        connect(parts.panel, &SidePanel::left, this, [this, side] {
            if (presentation(side) == Presentation::floating) apply(side, &PanelFlags::panelLeft);
        });
    }
    _arrange();
}

void SidePanels::apply(Side side, void (PanelFlags::*trigger)()) {
    Parts &parts = _sides[side == Side::left ? 0 : 1];
    (parts.flags.*trigger)();
    _arrange();
    emit rearranged(side);
}

void SidePanels::resizeEvent(QResizeEvent *) { _arrange(); }

void SidePanels::_arrange() {
    const int h = height();
    int x0 = 0;
    int x1 = width();
    const Parts &left = _sides[0];
    const Parts &right = _sides[1];
    // Only docked panels take width from the canvas; floating ones overlap it. With both docked
    // the region runs from kLeftWidth to width() − kRightWidth, and it never gets a negative
    // width.
    if (left.flags.presentation() == Presentation::docked) x0 = kLeftWidth;
    if (right.flags.presentation() == Presentation::docked) x1 -= kRightWidth;
    _region->setGeometry(x0, 0, std::max(0, x1 - x0), h);
    // The region goes to the bottom so rails and panels are drawn over it.
    _region->lower();

    const auto place = [&](const Parts &parts, QRect docked, QRect floating, QRect rail) {
        const Presentation shown = parts.flags.presentation();
        parts.rail->setGeometry(rail);
        parts.rail->setVisible(parts.flags.rail());
        // Each rail is raised above the region, and a floating panel is then raised above its
        // rail.
        parts.rail->raise();
        parts.panel->setFloating(shown == Presentation::floating);
        parts.panel->setGeometry(shown == Presentation::floating ? floating : docked);
        // Any presentation other than docked or floating hides the panel, leaving at most its
        // rail.
        parts.panel->setVisible(shown == Presentation::docked || shown == Presentation::floating);
        if (shown == Presentation::floating) parts.panel->raise();
    };
    place(left, {0, 0, kLeftWidth, h}, {x0, 0, kLeftWidth, h}, {x0, 0, PanelRail::kWidth, h});
    place(right, {x1, 0, kRightWidth, h}, {x1 - kRightWidth, 0, kRightWidth, h},
          {x1 - PanelRail::kWidth, 0, PanelRail::kWidth, h});
}

} // namespace tamsel
