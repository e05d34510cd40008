#pragma once

#include "theme/tokens.h"

#include <QAbstractButton>
#include <QWidget>

namespace tamsel {

class AppController;

// A tappable tile: an icon above a short label, filled in a token's colour, or
// neutral when `fill` is null. The token is looked up on every paint, so the tile
// follows theme switches.
class ToolTile : public QAbstractButton {
public:
    ToolTile(const QString &icon, const QString &label, QRgb Tokens::*fill, QSize size, QWidget *parent);

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QString _icon;
    QRgb Tokens::*_fill;
};

// The edit tools of the bar view: a card of five tiles.
class EditTools : public QWidget {
public:
    static constexpr int kWidth = 390;
    EditTools(AppController &controller, QWidget *parent);

protected:
    void paintEvent(QPaintEvent *) override;
};

// The circular view's column of seven tiles.
class FloatingToolbar : public QWidget {
public:
    FloatingToolbar(AppController &controller, QWidget *parent);

protected:
    void paintEvent(QPaintEvent *) override;
};

} // namespace tamsel
