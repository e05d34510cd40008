#pragma once

#include "render/canvas_paint.h"
#include "ui/canvas_view.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QExposeEvent>
#include <QImage>
#include <QPixmap>
#include <QRegion>
#include <QScreen>
#include <QWindow>

#include <cmath>
#include <optional>

namespace tamsel::test {

// Runs the event loop until no paint is pending: a whole turn of it in which
// nothing was painted, asked to be painted or posted to the canvas.
inline void settle(const QWidget &canvas) {
    struct Watch : QObject {
        const QObject *canvas;
        bool busy = false;
        bool eventFilter(QObject *watched, QEvent *event) override {
            switch (event->type()) {
            case QEvent::Paint:
            case QEvent::UpdateRequest:
            case QEvent::UpdateLater:
            case QEvent::Expose: busy = true; break;
            case QEvent::MetaCall: busy = busy || watched == canvas; break;
            default: break;
            }
            return false;
        }
    } watch;
    watch.canvas = &canvas;
    qApp->installEventFilter(&watch);
    for (int quiet = 0; quiet < 2;) {
        watch.busy = false;
        QApplication::sendPostedEvents();
        QApplication::processEvents();
        quiet = watch.busy ? 0 : quiet + 1;
    }
    qApp->removeEventFilter(&watch);
}

// X exposes a window as soon as a dialog over it is unmapped, before anything
// posted to the program is handled; the window then paints what is marked to
// be painted and shows its backing store there. The offscreen platform has no
// such window system: while this lives, a closing dialog delivers that expose
// to the window it lay over.
class ExposeUnderClosingDialogs : public QObject {
public:
    ExposeUnderClosingDialogs() { qApp->installEventFilter(this); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        auto *dialog = qobject_cast<QDialog *>(watched);
        if (event->type() != QEvent::Hide || !dialog || !dialog->isWindow() || !dialog->parentWidget()) return false;
        QWidget *under = dialog->parentWidget()->window();
        if (!under->isVisible() || !under->windowHandle()) return false;
        QExposeEvent expose(QRect(under->mapFromGlobal(dialog->geometry().topLeft()), dialog->size()) & under->rect());
        QCoreApplication::sendEvent(under->windowHandle(), &expose);
        return false;
    }
};

// The part of the canvas no other widget of its window lies over; the layers
// that fill the canvas only hold the cards, which do.
inline QRegion uncovered(const QWidget &canvas) {
    QWidget *window = canvas.window();
    const QRect all = canvas.rect();
    QRegion open(all);
    for (QWidget *w : window->findChildren<QWidget *>()) {
        if (w == &canvas || w->isWindow() || w->window() != window || !w->isVisible() || w->isAncestorOf(&canvas))
            continue;
        const QRect r(canvas.mapFrom(window, w->mapTo(window, QPoint(0, 0))), w->size());
        if (!r.contains(all)) open -= r;
    }
    return open;
}

// The first uncovered pixel of the canvas, in its coordinates, where what its
// window shows (the backing store, on the offscreen platform) differs from a
// whole fresh paint of the current project; none when they agree.
inline std::optional<QPoint> staleShownPixel(const CanvasView &canvas) {
    const double ratio = canvas.devicePixelRatioF();
    QImage fresh(QSize(int(std::ceil(canvas.width() * ratio)), int(std::ceil(canvas.height() * ratio))),
                 QImage::Format_RGB32);
    fresh.setDevicePixelRatio(ratio);
    paintCanvas(fresh, canvas.size(), canvas.paintInput());

    QWidget *window = canvas.window();
    const QPoint at = canvas.mapTo(window, QPoint(0, 0));
    const QImage shown = window->screen()
                             ->grabWindow(window->winId(), at.x(), at.y(), canvas.width(), canvas.height())
                             .toImage()
                             .convertToFormat(QImage::Format_RGB32);
    if (shown.size() != fresh.size()) return QPoint(-1, -1);
    for (const QRect &r : uncovered(canvas))
        for (int y = int(r.top() * ratio); y < std::ceil((r.bottom() + 1) * ratio); ++y) {
            const auto *a = reinterpret_cast<const QRgb *>(shown.constScanLine(y));
            const auto *b = reinterpret_cast<const QRgb *>(fresh.constScanLine(y));
            for (int x = int(r.left() * ratio); x < std::ceil((r.right() + 1) * ratio); ++x)
                if (a[x] != b[x])
                    return QPoint(int(x / ratio), int(y / ratio));
        }
    return std::nullopt;
}

} // namespace tamsel::test
