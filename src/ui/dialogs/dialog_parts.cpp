/*
 * Supplies the form-building pieces that the dialogs share: number parsing, a form style sheet
 * layered on dialogStyleSheet, factories for labels, fields, dividers, headers and button rows,
 * and small painted controls. Several controls keep their look in dynamic properties (unreadable,
 * chip, selected) that formStyleSheet matches, and repolish makes a change to such a property
 * show. The factories create widgets without a parent, which become owned once they are added to a
 * layout or widget.
 */
#include "ui/dialogs/dialog_parts.h"

#include "ui/controls/look.h"
#include "ui/dialogs/dialog_frame.h"
#include "ui/icons.h"
#include "ui/panels/panel_parts.h"
#include "ui/theme.h"

#include <QDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QScrollArea>
#include <QStyle>
#include <QVBoxLayout>

#include <cmath>

namespace tamsel {

namespace {

// Dynamic properties only restyle a widget once it is polished again.
void repolish(QWidget *w) {
    // Unpolishing and polishing again makes the style sheet rules match the current property
    // values; update then repaints.
    w->style()->unpolish(w);
    w->style()->polish(w);
    w->update();
}

} // namespace

std::optional<double> parseNumber(const QString &text) {
    bool ok = false;
    // Surrounding spaces are trimmed before conversion, and infinities and NaN are turned away, so
    // callers only ever get finite values.
    const double v = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(v)) return std::nullopt;
    return v;
}

QString formStyleSheet() {
    const Tokens &t = tok();
    // Appended after dialogStyleSheet so these rules add to and refine it. The first arg call
    // fills %1 to %9, and the second fills %10 with the accent tint and %11 with the danger colour
    // of unreadable fields.
    return dialogStyleSheet() +
           QStringLiteral(
               "QLineEdit, QComboBox { background: %1; color: %2; border: 1px solid %3; border-radius: 8px;"
               " padding: 0 10px; min-height: 32px; selection-background-color: %4; }"
               "QLineEdit:focus, QComboBox:focus { border: 1.5px solid %4; }"
               "QLineEdit:read-only { color: %5; background: %6; }"
               "QLineEdit[unreadable=\"true\"], QLineEdit[unreadable=\"true\"]:focus { border: 1.5px solid %11; }"
               "QComboBox::drop-down { border: none; width: 30px; }"
               "QPushButton[kind=\"filled\"]:disabled { background: %6; color: %5; }"
               "QComboBox QAbstractItemView { background: %7; color: %2; border: 1px solid %3;"
               " selection-background-color: %8; selection-color: %2; outline: none; }"
               "QPushButton[chip=\"true\"] { background: %1; color: %9; border: 1px solid %3; border-radius: 14px;"
               " min-height: 28px; padding: 0 12px; font-weight: 500; }"
               "QPushButton[chip=\"true\"]:hover { border-color: %4; }"
               "QPushButton[chip=\"true\"][selected=\"true\"] { background: %10; color: %4; border: 1.5px solid %4; }"
               "QPushButton[chip=\"true\"]:focus { border: 2px solid %4; }"
               "QPushButton#outlined { background: transparent; color: %4; border: 1px solid %3; }"
               "QPushButton#outlined:hover { background: %10; }"
               "QScrollArea, QScrollArea > QWidget > QWidget#scrollBody { background: transparent; border: none; }"
               "QMenu { background: %7; color: %2; border: 1px solid %3; padding: 4px; }"
               "QMenu::item { padding: 5px 14px 5px 8px; border-radius: 6px; }"
               "QMenu::item:selected { background: %8; }")
               .arg(hexColor(t.surfaceAlt), hexColor(t.text), hexColor(t.line), hexColor(t.accent), hexColor(t.faint),
                    hexColor(t.surfaceDim), hexColor(t.surface), hexColor(t.selectionBg), hexColor(t.muted))
               .arg(rgbaColor(t.accent, 0.12), hexColor(t.danger));
}

QLabel *styledLabel(const QString &text, double pixelSize, QRgb rgb, int weight) {
    auto *label = new QLabel(text);
    // Names typed by users or read from files are shown as they are, never as markup.
    label->setTextFormat(Qt::PlainText);
    label->setFont(appFont(pixelSize, weight));
    // The label's own style sheet sets its colour, which takes precedence over the QLabel colour
    // rule in dialogStyleSheet.
    label->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(hexColor(rgb)));
    return label;
}

QFrame *divider() {
    auto *line = new QFrame;
    line->setFixedHeight(1);
    // With no border, the frame shows only its one-pixel background.
    line->setStyleSheet(QStringLiteral("background: %1; border: none;").arg(hexColor(tok().line)));
    return line;
}

QWidget *labelled(const QString &caption, QWidget *field) {
    auto *box = new QWidget;
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(5);
    // The caption sits 5 px above the field, at 11 px in the muted colour.
    layout->addWidget(styledLabel(caption, 11, tok().muted));
    layout->addWidget(field);
    return box;
}

// The fixed-width body sets the form's width, for example 420 in the dependency editor; fields go
// into the returned layout 12 px apart.
QVBoxLayout *formColumn(QVBoxLayout *content, int width) {
    auto *body = new QWidget;
    body->setFixedWidth(width);
    auto *layout = new QVBoxLayout(body);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    content->addWidget(body);
    return layout;
}

QLineEdit *textField(const QString &text, const QString &hint) {
    auto *field = new QLineEdit(text);
    field->setFont(appFont(13));
    field->setPlaceholderText(hint);
    return field;
}

void markUnreadable(QLineEdit *field, bool unreadable) {
    // Returns early when nothing changes, so calling this on every keystroke does not repolish
    // each time.
    if (field->property("unreadable").toBool() == unreadable) return;
    field->setProperty("unreadable", unreadable);
    repolish(field);
}

QScrollArea *scrollingBody(QWidget *body) {
    auto *scroll = new QScrollArea;
    // A resizable widget lets the body follow the viewport's width, so turning horizontal
    // scrolling off hides no content.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // This object name matches the transparent-background rule in formStyleSheet.
    body->setObjectName(QStringLiteral("scrollBody"));
    scroll->setWidget(body);
    return scroll;
}

QPushButton *addRowButton(const QString &text) {
    QPushButton *add = dialogButton(text, ButtonKind::tonal);
    add->setIcon(icon(QStringLiteral("add"), color(tok().accent), 18));
    return add;
}

QPushButton *addCancelAndConfirm(QDialog *dialog, QHBoxLayout *row, const QString &confirmText) {
    QPushButton *cancel = dialogButton(QStringLiteral("取消"), ButtonKind::text);
    // Only cancel is wired; the confirm button is returned unconnected for the caller to connect.
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    row->addWidget(cancel);
    QPushButton *confirm = dialogButton(confirmText, ButtonKind::filled);
    row->addWidget(confirm);
    return confirm;
}

QWidget *dialogHeader(const QString &iconName, const QString &title, const QString &note) {
    const Tokens &t = tok();
    auto *header = new QWidget;
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    auto *badge = new QLabel;
    badge->setFixedSize(36, 36);
    badge->setAlignment(Qt::AlignCenter);
    badge->setPixmap(iconPixmap(iconName, color(t.accent), 20));
    badge->setStyleSheet(QStringLiteral("background: %1; border-radius: 10px;").arg(rgbaColor(t.accent, 0.12)));
    // Top alignment keeps the badge level with the title when the note wraps onto several lines.
    row->addWidget(badge, 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(3);
    QLabel *heading = styledLabel(title, 17, t.text, 700);
    heading->setObjectName(QStringLiteral("dialogTitle"));
    texts->addWidget(heading);
    QLabel *hint = styledLabel(note, 11, t.faint);
    hint->setWordWrap(true);
    texts->addWidget(hint);
    row->addLayout(texts, 1);
    return header;
}

DropDown::DropDown(QWidget *parent) : QComboBox(parent) { setFont(appFont(13)); }

void DropDown::paintEvent(QPaintEvent *event) {
    QComboBox::paintEvent(event);
    QPainter p(this);
    const int side = 18;
    // The arrow is drawn over the combo's own painting, 8 px from the right edge and centred
    // vertically. It is rendered at a pixel ratio of at least 2, so it stays sharp when drawn
    // enlarged.
    p.drawPixmap(QPointF(width() - side - 8, (height() - side) / 2.0),
                 iconPixmap(QStringLiteral("expand_more"), color(isEnabled() ? tok().muted : tok().faint), side,
                            std::max<qreal>(2, devicePixelRatioF())));
}

ChoiceChip::ChoiceChip(const QString &text, QWidget *parent) : QPushButton(text, parent) {
    setProperty("chip", true);
    setFont(appFont(12, 500));
    setCursor(Qt::PointingHandCursor);
    // Tab focus only: a click selects the chip without taking the keyboard focus.
    setFocusPolicy(Qt::TabFocus);
}

void ChoiceChip::setSelected(bool selected) {
    // Skips repolishing when nothing changes, but the first call always sets the property, because
    // a new chip has none.
    if (selected == _selected && property("selected").isValid()) return;
    _selected = selected;
    setProperty("selected", selected);
    repolish(this);
}

OptionCard::OptionCard(const QString &title, const QString &description, QWidget *parent)
    : QAbstractButton(parent), _description(description) {
    setText(title);
    setCursor(Qt::PointingHandCursor);
    setMinimumHeight(sizeHint().height());
}

void OptionCard::setExample(const QString &example) {
    _example = example;
    update();
}

void OptionCard::setSelected(bool selected) {
    _selected = selected;
    update();
}

void OptionCard::paintEvent(QPaintEvent *) {
    const Tokens &t = tok();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // A selected card gets a 1.5 px accent border, the others a 1 px line.
    const double border = _selected ? 1.5 : 1.0;
    paintCard(p, rect(), _selected ? color(t.accent, 0.12) : color(t.surfaceAlt), color(_selected ? t.accent : t.line),
              border, 10);
    // Inset by half the border width, so the content measures from the stroke's inner edge.
    const QRectF box = QRectF(rect()).adjusted(border / 2, border / 2, -border / 2, -border / 2);

    // The radio mark, level with the title.
    const QPointF mark(box.left() + 18, box.top() + 20);
    p.setPen(QPen(color(_selected ? t.accent : t.faint), 1.5));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(mark, 7, 7);
    if (_selected) {
        p.setPen(Qt::NoPen);
        p.setBrush(color(t.accent));
        p.drawEllipse(mark, 3.8, 3.8);
    }

    // The title begins 33 px in, clearing the 7 px radio mark centred at 18 px, whose edge is at
    // 25 px; it ends 10 px short of the right edge.
    const double left = box.left() + 33;
    const double width = box.right() - 10 - left;
    p.setPen(color(_selected ? t.text : t.muted));
    p.setFont(appFont(12, 600));
    p.drawText(QRectF(left, box.top() + 11, width, 18), Qt::AlignLeft | Qt::AlignVCenter, text());
    p.setFont(appFont(10));
    const QFontMetrics fm(p.font());
    p.setPen(color(t.faint));
    p.drawText(QRectF(box.left() + 14, box.top() + 34, box.width() - 24, 16), Qt::AlignLeft | Qt::AlignVCenter,
               fm.elidedText(_description, Qt::ElideRight, int(box.width() - 24)));
    p.setPen(color(_selected ? t.accent : t.faint));
    p.drawText(QRectF(box.left() + 14, box.top() + 52, box.width() - 24, 16), Qt::AlignLeft | Qt::AlignVCenter,
               fm.elidedText(_example, Qt::ElideRight, int(box.width() - 24)));
    // The ring shows only while the card has keyboard focus.
    if (hasFocus()) paintFocusRing(p, rect(), 10);
}

ColorSwatch::ColorSwatch(QRgb rgb, int side, QWidget *parent) : QAbstractButton(parent), _rgb(rgb) {
    setFixedSize(side, side);
    setCursor(Qt::PointingHandCursor);
}

void ColorSwatch::setRgb(QRgb rgb) {
    _rgb = rgb;
    update();
}

void ColorSwatch::setOutlined(bool outlined) {
    _outlined = outlined;
    update();
}

void ColorSwatch::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // An outlined swatch gets a 2 px pen, and the rectangle is inset by 1 px so the stroke stays
    // within the widget.
    p.setPen(_outlined ? QPen(color(tok().barOutline), 2) : Qt::NoPen);
    p.setBrush(color(_rgb));
    p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 7, 7);
    if (hasFocus()) paintFocusRing(p, rect(), 7);
}

} // namespace tamsel
