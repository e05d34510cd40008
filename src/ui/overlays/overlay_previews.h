#pragma once

#include "model/models.h"
#include "theme/tokens.h"

#include <QImage>
#include <QWidget>

namespace tamsel {

class AppController;

// The miniatures of the other view mode, painted into an area of `size` at the origin.
// One bar per action in a row of its own. When the area holds fewer rows than there
// are actions, it shows as many as fit, the first selected action among them, and a
// line saying which these are.
void paintMiniBar(QPainter &p, QSizeF size, const Project &project, const Tokens &t);
double miniBarHeight(qsizetype actions);
// How many rows of `actions` an area `height` high shows.
qsizetype miniBarRows(double height, qsizetype actions);
// One ring per action, innermost first, with the twelve o'clock marker.
void paintMiniCircular(QPainter &p, QSizeF size, const Project &project, const Tokens &t);

// The card with the live miniature of the view mode not shown: the bar view's
// rows in the circular view, the dial in the bar view.
class PreviewCard : public QWidget {
public:
    static constexpr int kWidth = 300;
    PreviewCard(AppController &controller, QWidget *parent);
    // Sizes the card for the current mode and project, never taller than maxHeight;
    // false when not even its smallest form fits.
    bool refresh(int maxHeight);

protected:
    void paintEvent(QPaintEvent *) override;

private:
    bool _barPreview() const;
    QRectF _area() const;

    AppController &_controller;
    QImage _buffer;     // the miniature's last picture
    bool _stale = true; // what it shows has changed since
};

} // namespace tamsel
