#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

class QWidget;

namespace tamsel {

// The channel "tamsel/window" between the application library and the host
// that serves it: a method name and one argument in, a reply out. It is the
// only thing the two share besides the command-line arguments.
class WindowChannel {
public:
    enum class Reply { success, notImplemented };
    virtual ~WindowChannel() = default;
    virtual Reply invokeMethod(const QString &method, const QVariant &argument) = 0;
};

inline constexpr char kWindowChannelName[] = "tamsel/window";

// The application library's entry point, looked up by the host: it returns the
// widget the host embeds as its window content, or null when it cannot start.
using AppEntry = QWidget *(*)(WindowChannel *channel, const QStringList &arguments);
inline constexpr char kAppEntrySymbol[] = "tamsel_app_main";

} // namespace tamsel
