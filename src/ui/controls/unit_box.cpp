#include "ui/controls/unit_box.h"

#include "model/units.h"
#include "ui/controls/look.h"
#include "ui/icons.h"
#include "ui/theme.h"

#include <QAbstractItemView>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QWheelEvent>

namespace tamsel {

UnitBox::UnitBox(QWidget *parent) : QComboBox(parent) {
    for (TimeUnit u : {TimeUnit::ms, TimeUnit::s, TimeUnit::min}) addItem(unitSuffix(u));
    // The default delegate draws menu items in the style's own colours; this one follows the style sheet.
    setItemDelegate(new QStyledItemDelegate(this));
    makeTappable(this);
    setFont(appFont(12, 600));
    setFixedSize(72, kItemHeight);
}

void UnitBox::showPopup() {
    // The list is styled from the tokens in force when it opens.
    const Tokens &t = tok();
    view()->parentWidget()->setStyleSheet(
        QStringLiteral("QFrame { background: %1; border: 1px solid %2; }"
                       "QListView { background: %1; color: %3; border: none; outline: 0; padding: 3px; }"
                       "QListView::item { min-height: 28px; padding: 0 11px; border-radius: 6px; }"
                       "QListView::item:hover { background: %4; }"
                       "QListView::item:selected { background: %5; color: %6; }")
            .arg(argbColor(t.surface), argbColor(t.lineStrong), argbColor(t.text), argbColor(t.text, 0.06),
                 argbColor(t.accent, 0.16), argbColor(t.accent)));
    QComboBox::showPopup();
}

void UnitBox::wheelEvent(QWheelEvent *e) {
    // The wheel scrolls the toolbar; only a deliberate choice changes the unit.
    e->ignore();
}

void UnitBox::paintEvent(QPaintEvent *) {
    const Tokens &t = tok();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect()).adjusted(0.6, 0.6, -0.6, -0.6);
    p.setPen(QPen(color(t.accent), 1.2));
    p.setBrush(underMouse() ? color(t.accent, 0.06) : QColor(Qt::transparent));
    p.drawRoundedRect(r, kRadius, kRadius);
    p.setPen(color(t.accent));
    p.drawText(rect().adjusted(14, 0, -28, 0), Qt::AlignLeft | Qt::AlignVCenter, currentText());
    drawIcon(p, QStringLiteral("expand_more"), t.accent, 18, QPointF(width() - 18, height() / 2.0),
             devicePixelRatioF());
}

} // namespace tamsel
