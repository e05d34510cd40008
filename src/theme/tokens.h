#pragma once

#include <QColor>
#include <QStringList>
#include <QtGui/qrgb.h>

class QPainter;
class QRectF;

namespace tamsel {

enum class Brightness { light, dark };

// Every colour of the program, by name; one light and one dark instance.
struct Tokens {
    QRgb bg;
    QRgb bgRaised;
    QRgb canvasBg;
    QRgb chrome;
    QRgb surface;
    QRgb surfaceAlt;
    QRgb dialogBg;
    QRgb line;
    QRgb lineStrong;
    QRgb text;
    QRgb textSoft;
    QRgb muted;
    QRgb faint;
    QRgb accent;
    QRgb accent2;
    QRgb ok;
    QRgb warn;
    QRgb danger;
    QRgb depFs;
    QRgb depSs;
    QRgb critical;
    QRgb onColor;
    QRgb dialBg;
    QRgb onBar;
    QRgb onCritical;
    QRgb ringEven;
    QRgb ringOdd;
    QRgb ringEdge;
    QRgb ringLabel;
    QRgb tipBg;
    QRgb track;
    QRgb selectionBg;
    QRgb surfaceDim;
    QRgb shadow;
    double shadowOpacity;
    QRgb barOutline;
    QRgb ink;
    double wrapOpacity;
    Brightness brightness;

    static const Tokens &light();
    static const Tokens &dark();
    static const Tokens &of(Brightness b) { return b == Brightness::dark ? dark() : light(); }
};

// A token colour as a QColor, optionally at an opacity.
inline QColor color(QRgb rgb, double opacity = 1.0) {
    QColor c = QColor::fromRgb(rgb);
    c.setAlphaF(float(opacity));
    return c;
}

// The text font: painters name the first family on every text they draw.
QStringList fontFamilies();

// The application logo, drawn into the square of side min(w, h) at the top-left of box.
void paintAppLogo(QPainter &painter, const QRectF &box);

} // namespace tamsel
