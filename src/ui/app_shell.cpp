#include "ui/app_shell.h"

#include "state/app_controller.h"
#include "ui/canvas_view.h"

#include <QVBoxLayout>

namespace tamsel {

AppShell::AppShell(AppController &controller, QWidget *parent) : QWidget(parent), _controller(controller) {
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    _canvasRegion = new QWidget(this);
    auto *regionLayout = new QVBoxLayout(_canvasRegion);
    regionLayout->setContentsMargins(0, 0, 0, 0);
    _canvas = new CanvasView(_controller, _canvasRegion);
    regionLayout->addWidget(_canvas);
    layout->addWidget(_canvasRegion);
}

} // namespace tamsel
