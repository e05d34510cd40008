#pragma once

#include "app_api/window_channel.h"
#include "persistence/storage.h"
#include "state/app_controller.h"

#include <QWidget>

#include <optional>

namespace tamsel {

class AppShell;

// The application's root: owns the one controller, keeps the window title and
// the theme in step with it, offers crash recovery once the first frame is on
// screen, asks before a close drops unsaved changes, and marks the snapshot
// clean when the window closes.
class TamselApp : public QWidget {
public:
    // storageError: why the data folder could not be prepared, if it could not.
    TamselApp(WindowChannel *channel, Storage &storage, std::optional<QString> storageError,
              QWidget *parent = nullptr);

    AppController &controller() { return _controller; }
    AppShell &shell() { return *_shell; }

    // Opens the file after the first frame, once any recovery offer is answered.
    void openAtStart(const QString &path) { _startFile = path; }

    void _updateWindowTitle();

protected:
    void paintEvent(QPaintEvent *) override;
    void showEvent(QShowEvent *) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void _afterFirstFrame();
    void _onChange();

    WindowChannel *_channel;
    Storage &_storage;
    std::optional<QString> _storageError;
    AppController _controller;
    AppShell *_shell;
    Brightness _themed = Brightness::light;
    bool _firstFrameSeen = false;
    bool _closing = false; // the close question is open
    std::optional<QString> _startFile;
    QObject *_watchedWindow = nullptr;
};

} // namespace tamsel
