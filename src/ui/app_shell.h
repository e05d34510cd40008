#pragma once

#include <QWidget>

namespace tamsel {

class AppController;
class CanvasView;

// The main window's content: toolbar, side panels, canvas and status bar.
class AppShell : public QWidget {
public:
    explicit AppShell(AppController &controller, QWidget *parent = nullptr);

    // The region the PNG export renders: the canvas with its overlay cards.
    QWidget *canvasRegion() const { return _canvasRegion; }
    CanvasView *canvas() const { return _canvas; }

private:
    AppController &_controller;
    QWidget *_canvasRegion;
    CanvasView *_canvas;
};

} // namespace tamsel
