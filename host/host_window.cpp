#include "host_window.h"

#include "windows_shell.h"

#include <QDirIterator>
#include <QEvent>
#include <QIcon>
#include <QVBoxLayout>

namespace tamsel {

WindowChannel::Reply HostChannel::invokeMethod(const QString &method, const QVariant &argument) {
    if (method != QLatin1String("setTitle")) return Reply::notImplemented;
    if (_window && argument.typeId() == QMetaType::QString) _window->setWindowTitle(argument.toString());
    return Reply::success;
}

HostWindow::HostWindow() {
    setWindowTitle(QStringLiteral("Tamsel"));
    // The logo in every size the build drew, so that task bars show it even
    // where no desktop entry names the program.
    QIcon icon;
    for (QDirIterator it(QStringLiteral(":/window-icon"), {QStringLiteral("*.png")}, QDir::Files,
                         QDirIterator::Subdirectories);
         it.hasNext();)
        icon.addFile(it.next());
    setWindowIcon(icon);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    _channel.setWindow(this);
}

void HostWindow::embed(QWidget *content) {
    layout()->addWidget(content);
    content->setFocus();
}

} // namespace tamsel

namespace tamsel {

void HostWindow::changeEvent(QEvent *event) {
    if (event->type() == QEvent::ThemeChange || event->type() == QEvent::PaletteChange) applyTitleBarTheme(this);
    QWidget::changeEvent(event);
}

} // namespace tamsel
