#pragma once

#include <QColor>
#include <QFont>

class QBrush;
class QPainter;
class QRect;
class QRectF;
class QWidget;

namespace tamsel {

struct Tokens;

// How the shared controls look: their height, corners, hover wash and frame.
constexpr int kItemHeight = 34;
constexpr double kRadius = 9;

// Readies a painted control for the pointer: a hand cursor and hover tracking,
// and no keyboard focus, so the shortcuts stay with the window.
void makeTappable(QWidget *w);

// A rounded box whose border lies wholly inside `r`.
void paintCard(QPainter &p, const QRectF &r, const QBrush &fill, const QColor &border, double borderWidth = 1,
               double radius = 10);
// The light wash over a control under the pointer, stronger while pressed.
void paintHover(QPainter &p, const QRectF &r, bool down, double radius = kRadius);
// The ring of a painted control that has the keyboard focus, inside `r`.
void paintFocusRing(QPainter &p, const QRectF &r, double radius);
// The thin rounded frame around a group of controls.
void paintFrame(QPainter &p, const QRect &rect, const Tokens &t);
QFont spaced(QFont font, double spacing);

} // namespace tamsel
