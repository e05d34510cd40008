#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QString>

namespace tamsel {

// A vendored Material icon ("undo", "folder_open", …) in one colour.
QPixmap iconPixmap(const QString &name, const QColor &color, int size, qreal devicePixelRatio = 2);
QIcon icon(const QString &name, const QColor &color, int size = 18);

} // namespace tamsel
