#pragma once

#include "app_api/window_channel.h"

#include <QPointer>
#include <QWidget>

namespace tamsel {

// Serves "tamsel/window" for one top-level window.
class HostChannel : public WindowChannel {
public:
    void setWindow(QWidget *window) { _window = window; }
    // "setTitle" with a text sets the window title; any other argument, or no
    // window yet, leaves the title as it is and still succeeds.
    Reply invokeMethod(const QString &method, const QVariant &argument) override;

private:
    QPointer<QWidget> _window;
};

// The single top-level window: the application's content fills it.
class HostWindow : public QWidget {
public:
    HostWindow();
    HostChannel &channel() { return _channel; }
    // Makes content the window's only child, filling it, with the keyboard focus.
    void embed(QWidget *content);

protected:
    // The system switching between light and dark applications re-themes the title bar.
    void changeEvent(QEvent *event) override;

private:
    HostChannel _channel;
};

} // namespace tamsel
