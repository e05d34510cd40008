/*
 * Shows the shared logo painting in a fixed square widget that fills its whole rect.
 */
#include "ui/app_logo.h"

#include "theme/tokens.h"

#include <QPainter>

namespace tamsel {

AppLogo::AppLogo(int size, QWidget *parent) : QWidget(parent) {
    setFixedSize(size, size);
}

void AppLogo::paintEvent(QPaintEvent *) {
    QPainter p(this);
    paintAppLogo(p, QRectF(rect()));
}

} // namespace tamsel
