/*
 * Provides the shared dialog machinery: a style sheet built from the theme tokens and buttons
 * tagged with a kind property that the style sheet keys on. It also holds the DialogFrame window,
 * the AlertBox layout built on top of it, and helpers that scale fixed-size content. When its
 * parent window is visible and the platform is not Wayland, DialogFrame covers that window. It
 * paints a dimmed snapshot of the window with a shadowed card on top, and it follows the window's
 * moves and resizes through an event filter. AlertBox records which button closed it, and
 * scaledDialogBox enlarges content on large windows without changing its layout.
 */
#include "ui/dialogs/dialog_frame.h"

#include "ui/theme.h"

#include <QFrame>
#include <QGraphicsProxyWidget>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QGridLayout>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>
#include <QtMath>

#include <algorithm>

namespace tamsel {

namespace {

constexpr int cardRadius = 16;

} // namespace

// Each QString::arg call fills the lowest-numbered markers left, so the first call's ten values
// take %1 to %10 and the second call's five take %11 to %15. Dark themes lighten the accent for
// hover and press, while light themes darken it.
QString dialogStyleSheet() {
    const Tokens &t = tok();
    const bool dark = t.brightness == Brightness::dark;
    const QColor accent = color(t.accent);
    return QStringLiteral(
               "QFrame#dialogCard { background: %1; border: 1px solid %2; border-radius: %3px; }"
               "QLabel { color: %4; background: transparent; }"
               "QLabel#dialogTitle { color: %5; }"
               "QPushButton { border: none; border-radius: 17px; min-height: 34px; padding: 0 18px; }"
               "QPushButton:disabled { color: %6; }"
               "QPushButton[kind=\"text\"] { background: transparent; color: %7; }"
               "QPushButton[kind=\"text\"]:hover { background: %8; }"
               "QPushButton[kind=\"text\"]:pressed, QPushButton[kind=\"tonal\"]:hover { background: %9; }"
               "QPushButton[kind=\"tonal\"] { background: %8; color: %7; }"
               "QPushButton[kind=\"tonal\"]:pressed { background: %10; }"
               "QPushButton[kind=\"filled\"] { background: %7; color: %11; font-weight: 600; }"
               "QPushButton[kind=\"filled\"]:hover { background: %12; }"
               "QPushButton[kind=\"filled\"]:pressed { background: %13; }"
               "QPushButton:focus { border: 2px solid %14; }"
               "QPushButton[kind=\"filled\"]:focus { border: 2px solid %15; }")
        .arg(rgbaColor(t.dialogBg), rgbaColor(t.line), QString::number(cardRadius), rgbaColor(t.textSoft),
             rgbaColor(t.text), rgbaColor(t.faint), accent.name(), rgbaColor(t.accent, 0.10),
             rgbaColor(t.accent, 0.18), rgbaColor(t.accent, 0.26))
        .arg(rgbaColor(t.onColor), (dark ? accent.lighter(112) : accent.darker(110)).name(),
             (dark ? accent.lighter(124) : accent.darker(122)).name(), rgbaColor(t.accent, 0.45),
             rgbaColor(t.text, dark ? 0.55 : 0.35));
}

QPushButton *dialogButton(const QString &text, ButtonKind kind, QWidget *parent) {
    // Indexed by the enum's integer value, so the order must match ButtonKind: text, tonal,
    // filled.
    static constexpr const char *kinds[] = {"text", "tonal", "filled"};
    auto *button = new QPushButton(text, parent);
    // This property is what the QPushButton[kind=...] rules in dialogStyleSheet match on.
    button->setProperty("kind", QString::fromLatin1(kinds[int(kind)]));
    button->setFont(appFont(13, kind == ButtonKind::filled ? 600 : 500));
    button->setCursor(Qt::PointingHandCursor);
    // Enter on a focused button presses it, also inside a scaled box, which has no dialog parent.
    button->setAutoDefault(true);
    return button;
}

// ---- frame

DialogFrame::DialogFrame(QWidget *parent, const QString &title, bool dismissible)
    // Parented to the window, so style sheets of the caller's own widgets do not reach in.
    : QDialog(parent ? parent->window() : nullptr, Qt::Dialog | Qt::FramelessWindowHint), _dismissible(dismissible),
      _card(new QFrame(this)) {
    setWindowTitle(title);
    setModal(true);
    setStyleSheet(dialogStyleSheet());
    _card->setObjectName(QStringLiteral("dialogCard"));
    auto *cardLayout = new QVBoxLayout(_card);
    cardLayout->setContentsMargins(0, 0, 0, 0);
    // Laying the frame over the window needs a window system that lets a window place itself.
    QWidget *host = parentWidget();
    // A hidden host has no place on screen to cover. Without a host the frame is an ordinary
    // dialog window that the card fills.
    if (host && host->isVisible() && !QGuiApplication::platformName().startsWith(QLatin1String("wayland"))) {
        _host = host;
        // The filter lets eventFilter re-cover the host whenever it moves or resizes.
        host->installEventFilter(this);
    }
    auto *layout = new QGridLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // With a host, the card is centred in a window as large as the host; without one, the default
    // alignment lets the card fill the frame.
    layout->addWidget(_card, 0, 0, _host ? Qt::AlignCenter : Qt::Alignment());
}

void DialogFrame::setBody(QWidget *body) { _card->layout()->addWidget(body); }

void DialogFrame::_coverHost() {
    // mapToGlobal is needed because the frame is a top-level window placed in screen coordinates.
    // grab snapshots the host for paintEvent, so the backdrop changes only on the next cover, at
    // show, move or resize.
    setGeometry(QRect(_host->mapToGlobal(QPoint(0, 0)), _host->size()));
    _backdrop = _host->grab();
}

void DialogFrame::showEvent(QShowEvent *event) {
    // Covering before the base show makes the frame appear already at the window's size.
    if (_host) _coverHost();
    if (_initialFocus) _initialFocus->setFocus();
    QDialog::showEvent(event);
}

bool DialogFrame::eventFilter(QObject *watched, QEvent *event) {
    // Events that arrive while the frame is hidden are ignored; the next showEvent covers the host
    // again anyway.
    if (watched == _host && isVisible() && (event->type() == QEvent::Move || event->type() == QEvent::Resize))
        _coverHost();
    return QDialog::eventFilter(watched, event);
}

void DialogFrame::paintEvent(QPaintEvent *) {
    if (!_host) return; // the card fills the window
    QPainter p(this);
    p.drawPixmap(0, 0, _backdrop);
    // The dimming alpha is 140 on dark themes and 100 on light ones.
    p.fillRect(rect(), QColor(0, 0, 0, tok().brightness == Brightness::dark ? 140 : 100));
    // A soft shadow under the card, a little below it.
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 6));
    const QRectF card = QRectF(_card->geometry()).translated(0, 6);
    // Fourteen rounded rectangles, each at alpha 6 and one pixel larger than the last, overlap
    // most near the card. A point within one pixel of the card's edge gets all 14 layers, while
    // one 14 pixels out gets just one, so the shadow fades outward.
    for (int i = 14; i > 0; --i) p.drawRoundedRect(card.adjusted(-i, -i, i, i), cardRadius + i, cardRadius + i);
}

void DialogFrame::mousePressEvent(QMouseEvent *event) {
    // Only a frame with a host has a dimmed area outside the card. The click position and the card
    // geometry are both in the frame's coordinates, since the card is a direct child.
    if (_dismissible && _host && !_card->geometry().contains(event->position().toPoint())) {
        reject();
        return;
    }
    QDialog::mousePressEvent(event);
}

void DialogFrame::keyPressEvent(QKeyEvent *event) {
    switch (event->key()) {
    case Qt::Key_Escape:
        // A frame that is not dismissible swallows Escape instead of passing it on, because
        // QDialog would reject on it.
        if (_dismissible) reject();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Only unmodified Enter reaches here with no focused button to take it.
        if ((event->modifiers() & ~Qt::KeypadModifier) == 0) {
            // _default is a QPointer, so a deleted button reads as null here; a disabled default
            // makes Enter do nothing.
            if (_default && _default->isEnabled()) _default->click();
            return;
        }
        break;
    default:
        break;
    }
    QDialog::keyPressEvent(event);
}

// ---- alert box

AlertBox::AlertBox(QWidget *parent, const QString &title, bool dismissible)
    : DialogFrame(parent, title, dismissible), _content(new QVBoxLayout), _buttons(new QHBoxLayout) {
    auto *body = new QWidget;
    auto *layout = new QVBoxLayout(body);
    layout->setContentsMargins(24, 20, 24, 18);
    layout->setSpacing(0);
    auto *heading = new QLabel(title);
    heading->setObjectName(QStringLiteral("dialogTitle"));
    heading->setFont(appFont(18, 600));
    layout->addWidget(heading);
    layout->addSpacing(14);
    _content->setSpacing(8);
    layout->addLayout(_content);
    layout->addSpacing(22);
    _buttons->setSpacing(8);
    // The leading stretch pushes every button added later to the right edge.
    _buttons->addStretch();
    layout->addLayout(_buttons);
    setBody(body);
}

QPushButton *AlertBox::addButton(const QString &text, ButtonKind kind) {
    QPushButton *button = dialogButton(text, kind);
    // Every button accepts, so exec reports Accepted even for 取消; callers tell the buttons apart
    // only through clicked().
    connect(button, &QPushButton::clicked, this, [this, button] {
        _clicked = button;
        accept();
    });
    _buttons->addWidget(button);
    // Until a filled button arrives, each new button becomes default and initial focus, and the
    // first filled one fixes both. Adding 取消 then 添加 gives 添加; a filled button followed by a text
    // button keeps the filled one.
    if (!_hasFilled) {
        setDefaultButton(button);
        setInitialFocus(button);
        _hasFilled = kind == ButtonKind::filled;
    }
    return button;
}

// ---- scaling

double dialogScale(QSizeF windowSize) {
    // A window with no width or height would otherwise give a scale of zero or less.
    if (windowSize.width() <= 0 || windowSize.height() <= 0) return 1;
    // A 2560×1440 window gives min(1.333, 1.333) = 1.333, and 3840×1200 gives min(2, 1.111) =
    // 1.111. A 1280×720 window gives 0.667, which is raised to 1.
    return std::clamp(std::min(windowSize.width() / 1920, windowSize.height() / 1080), 1.0, 1.75);
}

// Uses the caller's top-level window, so every widget in the same window gets the same scale.
double dialogScale(const QWidget *caller) { return caller ? dialogScale(QSizeF(caller->window()->size())) : 1.0; }

QWidget *scaledDialogBox(const QWidget *caller, QWidget *content, int designWidth, int designHeight) {
    return scaledDialogBox(dialogScale(caller), content, designWidth, designHeight);
}

QWidget *scaledDialogBox(double scale, QWidget *content, int designWidth, int designHeight) {
    content->setFixedSize(designWidth, designHeight);
    // The small tolerance returns the content unwrapped at a scale of 1, such as the clamped value
    // dialogScale gives on small windows.
    if (scale <= 1.0001) return content;
    // The content stays a widget of the design size; the view only draws it scaled
    // and maps pointer positions back, so it lays out exactly as unscaled.
    auto *view = new QGraphicsView;
    // The scene is parented to the view and fixed at the design size, so the view owns it and
    // never scrolls.
    auto *scene = new QGraphicsScene(0, 0, designWidth, designHeight, view);
    content->setAttribute(Qt::WA_NoSystemBackground); // the card shows through
    // The scene wraps content in a proxy it owns, which makes the view the content's owner through
    // the scene.
    scene->addWidget(content);
    view->setScene(scene);
    view->setTransform(QTransform::fromScale(scale, scale));
    view->setFrameShape(QFrame::NoFrame);
    view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view->setStyleSheet(QStringLiteral("QGraphicsView { background: transparent; border: none; }"));
    view->setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
    // Rounding up keeps the scaled content from being clipped: 460 × 1.333 = 613.3 gives 614.
    view->setFixedSize(qCeil(designWidth * scale), qCeil(designHeight * scale));
    return view;
}

} // namespace tamsel
