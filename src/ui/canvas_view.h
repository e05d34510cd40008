#pragma once

#include "render/paint_input.h"

#include <QImage>
#include <QWidget>

namespace tamsel {

class AppController;

// The drawing surface: the current view of the open project through the view
// state's zoom and pan, on canvasBg. It keeps its size in the controller,
// where fitting and zooming read it.
class CanvasView : public QWidget {
public:
    explicit CanvasView(AppController &controller, QWidget *parent = nullptr);

    // What the painters are given right now.
    PaintInput paintInput() const;

protected:
    void paintEvent(QPaintEvent *) override;
    void resizeEvent(QResizeEvent *) override;

private:
    AppController &_controller;
    QImage _frame; // the last picture painted, at the device's pixel ratio
};

} // namespace tamsel
