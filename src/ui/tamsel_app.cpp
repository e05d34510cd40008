#include "ui/tamsel_app.h"

#include "ui/app_shell.h"
#include "ui/dialogs/message.h"
#include "ui/file_commands.h"
#include "ui/theme.h"

#include <QCloseEvent>
#include <QPainter>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

namespace tamsel {

TamselApp::TamselApp(WindowChannel *channel, Storage &storage, std::optional<QString> storageError, QWidget *parent)
    : QWidget(parent), _channel(channel), _storage(storage), _storageError(std::move(storageError)),
      _controller(storage) {
    _controller.start();
    applyTheme(Tokens::of(_controller.brightness()));
    // Before the shell's own: the palette is in place when the screens refresh.
    connect(&_controller, &AppController::changed, this, &TamselApp::_onChange);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    _shell = new AppShell(_controller, this);
    layout->addWidget(_shell);
}

void TamselApp::_onChange() {
    if (_controller.brightness() != _themed) {
        _themed = _controller.brightness();
        applyTheme(Tokens::of(_themed));
        update();
    }
    _updateWindowTitle();
}

void TamselApp::_updateWindowTitle() {
    if (!_channel) return;
    const auto &path = _controller.path();
    const QString name = path ? AppController::_baseName(*path) : QStringLiteral("未命名文件");
    const QString title = QStringLiteral("Tamsel - ") + name + (_controller.dirty() ? QStringLiteral(" *") : QString());
    _channel->invokeMethod(QStringLiteral("setTitle"), title);
}

void TamselApp::paintEvent(QPaintEvent *) {
    QPainter(this).fillRect(rect(), color(tok().bg));
    if (_firstFrameSeen) return;
    _firstFrameSeen = true;
    // Run once the first frame has been handed to the window system.
    QTimer::singleShot(0, this, &TamselApp::_afterFirstFrame);
}

void TamselApp::_afterFirstFrame() {
    _updateWindowTitle();
    if (_storageError) {
        showMessage(this, QStringLiteral("自动保存不可用"),
                    QStringLiteral("无法准备数据文件夹，本次运行不会自动保存，也无法恢复异常退出前的会话。\n") +
                        *_storageError);
    }
    // A restored session is the newer work: the file asked for stays closed
    // rather than replace it (and, by the next autosave, its snapshot).
    if (!_shell->fileCommands().offerRecovery(_storage) && _startFile) _shell->fileCommands().openFile(*_startFile);
}

void TamselApp::showEvent(QShowEvent *) {
    QObject *w = window();
    if (w == _watchedWindow) return;
    if (_watchedWindow) _watchedWindow->removeEventFilter(this);
    _watchedWindow = w;
    w->installEventFilter(this);
}

bool TamselApp::eventFilter(QObject *watched, QEvent *event) {
    if (watched != _watchedWindow || event->type() != QEvent::Close) return QWidget::eventFilter(watched, event);
    // Unsaved changes are only dropped when the user says so; the window then
    // closes with its snapshot marked clean.
    if (_closing) {
        // A second close while the question is still open answers nothing.
        event->ignore();
        return true;
    }
    _closing = true;
    QPointer<TamselApp> alive(this);
    const bool go = _shell->fileCommands().confirmDiscard();
    if (!alive) return false;
    _closing = false;
    if (!go) {
        event->ignore();
        return true;
    }
    _controller.markCleanOnExit();
    return QWidget::eventFilter(watched, event);
}

} // namespace tamsel
