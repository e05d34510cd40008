#pragma once

#include "theme/tokens.h"

#include <QWidget>

#include <optional>

namespace tamsel {

class AppController;

// The box every overlay card sits in: `surfaceAlt` at 96 % with a thin border,
// `line` unless the card says otherwise.
void paintCard(QPainter &p, const QRectF &box, const Tokens &t, std::optional<QRgb> border = std::nullopt);
// A card's heading, one line at the top of `box`'s content.
void paintCardHeading(QPainter &p, const QRectF &box, const QString &text, QRgb rgb);

constexpr int kCardPadding = 12;
constexpr int kCardHeadingHeight = 16;
constexpr int kCardBodyTop = kCardPadding + kCardHeadingHeight + 8; // where the content below a heading starts

// A short line as the views draw a link, w × h, along y = h / 2: solid or dashed,
// optionally with an arrow head or the critical-chain star at its end.
void paintSampleLine(QPainter &p, QSizeF size, QRgb rgb, bool dashed, bool arrowHead, bool starMarker);

// The two lines naming the current view, top left over the canvas.
class OverlayTitle : public QWidget {
public:
    OverlayTitle(AppController &controller, QWidget *parent);

protected:
    void paintEvent(QPaintEvent *) override;

private:
    AppController &_controller;
};

// A card per purpose in the circular view's side column. Each sizes itself to its
// content on refresh() and paints from the controller.
class OverlaySideCard : public QWidget {
public:
    static constexpr int kWidth = 268;
    OverlaySideCard(AppController &controller, QWidget *parent);
    // Sizes the card to its content and repaints what changed (all of it, here).
    virtual void refresh();

protected:
    virtual int contentHeight() const = 0;
    AppController &_controller;
};

// One row per action: colour, number, id and name, lane, span and duration.
class CircularLegend : public OverlaySideCard {
public:
    static constexpr int kRowPitch = 34;
    using OverlaySideCard::OverlaySideCard;
    // Only the rows that read differently are repainted: a drag changes one.
    void refresh() override;

protected:
    int contentHeight() const override;
    void paintEvent(QPaintEvent *) override;

private:
    struct Row {
        QRgb color;
        QString title, detail;
        bool operator==(const Row &) const = default;
    };
    Row _row(int index) const;

    // The rows in sight as last asked to be painted, from the row numbered
    // _first on, and the theme they were painted in.
    int _first = 0;
    QList<Row> _painted;
    std::optional<Brightness> _theme;
};

// The selected action's phases and duration, or a hint how to select one.
class SelectedCard : public OverlaySideCard {
public:
    using OverlaySideCard::OverlaySideCard;

protected:
    int contentHeight() const override;
    void paintEvent(QPaintEvent *) override;
};

// What the link lines of the views mean.
class DepTypeLegend : public OverlaySideCard {
public:
    using OverlaySideCard::OverlaySideCard;

protected:
    int contentHeight() const override;
    void paintEvent(QPaintEvent *) override;
};

} // namespace tamsel
