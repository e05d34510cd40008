#pragma once

#include "theme/tokens.h"

#include <QAbstractButton>
#include <QStringList>
#include <QWidget>

#include <optional>

namespace tamsel {

// A token named by its member, so a part keeps its colour across theme switches.
using TokenRole = QRgb Tokens::*;

// Shared pieces of the side panels, each painted from the current tokens.

// A full-width rounded card that opens something: icon, label, an optional
// count badge and a chevron. The whole card is the tap target.
class EditEntry : public QAbstractButton {
public:
    EditEntry(const QString &icon, const QString &label, QWidget *parent = nullptr);
    void setBadge(std::optional<int> count);
    QString badge() const { return _badge; }
    QSize sizeHint() const override { return {200, 44}; }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QString _icon;
    QString _badge;
};

// A small rounded pill with an icon and a bold label; at 40 % while disabled.
class PillButton : public QAbstractButton {
public:
    // A null `textRole` draws the label in white.
    PillButton(const QString &icon, const QString &label, TokenRole fill, TokenRole textRole,
               QWidget *parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QString _icon;
    TokenRole _fill;
    TokenRole _text;
};

// One of the two view-mode buttons, highlighted while its mode is current.
class ModeButton : public QAbstractButton {
public:
    explicit ModeButton(const QString &label, QWidget *parent = nullptr);
    void setCurrent(bool current);
    bool current() const { return _current; }
    QSize sizeHint() const override { return {120, 44}; }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    bool _current = false;
};

// A 16-px check box and its label. It is not checkable itself: a tap reports,
// and the box shows what the controller holds.
class CheckRow : public QAbstractButton {
public:
    explicit CheckRow(const QString &label, QWidget *parent = nullptr);
    void setOn(bool on);
    bool on() const { return _on; }
    QSize sizeHint() const override { return {200, 26}; }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    bool _on = false;
};

// A full-width outlined button with an icon, in `accent` on a `lineStrong` border.
class WideButton : public QAbstractButton {
public:
    WideButton(const QString &icon, const QString &label, QWidget *parent = nullptr);
    QSize sizeHint() const override { return {200, 34}; }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QString _icon;
};

// A rounded card of a title and a few lines of small text.
class InfoCard : public QWidget {
public:
    struct Look {
        TokenRole fill;
        TokenRole title;
        QString icon; // empty: no icon before the title
    };
    InfoCard(const Look &look, const QString &title, const QStringList &lines, QWidget *parent = nullptr);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    Look _look;
    QString _title;
    QStringList _lines;
};

// A one-pixel rule in `line`.
class Divider : public QWidget {
public:
    explicit Divider(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *) override;
};

QFont panelFont(double px, int weight = 400);

} // namespace tamsel
