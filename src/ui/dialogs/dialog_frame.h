#pragma once

#include <QDialog>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QSizeF>
#include <QString>
#include <QWidget>

class QFrame;
class QHBoxLayout;
class QVBoxLayout;

namespace tamsel {

// The frame, buttons, style and scaling every dialog shares. All dialogs are modal
// over `parent`'s window.

// How much large dialogs grow on big windows: min(w / 1920, h / 1080) in 1…1.75;
// 1 when the window has no size.
double dialogScale(QSizeF windowSize);
double dialogScale(const QWidget *caller);

// Puts `content` into a box of exactly the design size; when the caller's scale
// exceeds 1.0001 the box is drawn (and hit-tested) scaled, while the content keeps
// laying out at the design size. The returned widget owns `content`.
QWidget *scaledDialogBox(const QWidget *caller, QWidget *content, int designWidth, int designHeight);
// The same at a given scale. A scaled box takes the scaled size in its parent's layout.
QWidget *scaledDialogBox(double scale, QWidget *content, int designWidth, int designHeight);

enum class ButtonKind { text, tonal, filled };

// A push button in the dialogs' look.
QPushButton *dialogButton(const QString &text, ButtonKind kind, QWidget *parent = nullptr);

// The style of the controls inside a dialog (labels, fields, lists, buttons), from
// the current tokens. Content embedded in a scaled box does not inherit it from the
// dialog, so such content sets it on itself.
QString dialogStyleSheet();

// The frame every dialog shares: a frameless modal window laid over the caller's
// window, which it shows dimmed behind a rounded `dialogBg` card. Clicking the dimmed
// part or pressing Escape closes it with no result when `dismissible`; closing it
// through the window system always does. Enter clicks the focused button, else the
// default button.
class DialogFrame : public QDialog {
public:
    DialogFrame(QWidget *parent, const QString &title, bool dismissible = true);

    // The card's content; the frame owns it.
    void setBody(QWidget *body);
    void setDefaultButton(QPushButton *button) { _default = button; }
    // The widget that has the keyboard focus when the frame appears.
    void setInitialFocus(QWidget *widget) { _initialFocus = widget; }

protected:
    void showEvent(QShowEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void _coverHost();

    bool _dismissible;
    QPointer<QWidget> _host; // the window laid over, when there is a visible one
    QPixmap _backdrop;
    QFrame *_card;
    QPointer<QPushButton> _default;
    QPointer<QWidget> _initialFocus;
};

// An alert box: title, content and a right-aligned row of buttons, each of which
// closes it; clicked() tells which, none when the box was closed otherwise.
class AlertBox : public DialogFrame {
public:
    AlertBox(QWidget *parent, const QString &title, bool dismissible = true);

    // Where the content goes, between the title and the buttons.
    QVBoxLayout *content() const { return _content; }
    // The first filled button, else the last button added, is the default.
    QPushButton *addButton(const QString &text, ButtonKind kind);
    QPushButton *clicked() const { return _clicked; }

private:
    QVBoxLayout *_content;
    QHBoxLayout *_buttons;
    QPushButton *_clicked = nullptr;
    bool _hasFilled = false;
};

} // namespace tamsel
