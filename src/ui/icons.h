#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QString>

class QPainter;

namespace tamsel {

// A vendored Material icon ("undo", "folder_open", …) in one colour.
QPixmap iconPixmap(const QString &name, const QColor &color, int size, qreal devicePixelRatio = 2);
QIcon icon(const QString &name, const QColor &color, int size = 18);
// Draws an icon centred on `center`, sharp at the painter's device pixel ratio.
void drawIcon(QPainter &p, const QString &name, QRgb rgb, int size, QPointF center, qreal dpr);

} // namespace tamsel
