// The host: opens the main window, loads the application library from data/
// beside the executable and shows the window once the content is ready.

#include "host_window.h"
#include "placement.h"
#include "windows_shell.h"

#include <QApplication>
#include <QDir>
#include <QLibrary>
#include <QScreen>

#include <cstdio>
#include <cstring>

using namespace tamsel;

namespace {

// --help and --version answer before Qt starts, so they need no display.
bool answersInfo(int argc, char *argv[]) {
    if (argc != 2) return false;
    if (!std::strcmp(argv[1], "--help") || !std::strcmp(argv[1], "-h")) {
        std::fputs("usage: tamsel [FILE]\n"
                   "  Opens the editor of machine cycle timing charts, with FILE (*.tamsel.json) if given.\n"
                   "  --help     this text\n"
                   "  --version  the version\n"
                   "The command-line tool is tamsel-cli.\n",
                   stdout);
        return true;
    }
    if (!std::strcmp(argv[1], "--version")) {
        std::fputs("tamsel " TAMSEL_VERSION "\n", stdout);
        return true;
    }
    return false;
}

} // namespace

int main(int argc, char *argv[]) {
    attachConsole();
    if (answersInfo(argc, argv)) return 0;
    initCom();
    QApplication qtApp(argc, argv);

    // Placement in logical units from the screen's device pixels and dpi; the
    // window is created at that times the dpi scale in device pixels, which Qt
    // counts in units of its own pixel ratio.
    const QScreen *screen = QGuiApplication::primaryScreen();
    const double ratio = screen ? screen->devicePixelRatio() : 1;
    const double dpi = screen ? screen->logicalDotsPerInchX() * ratio : 96;
    const double scale = dpi > 0 ? dpi / 96 : 1;
    const QSize screenPx = screen ? screen->geometry().size() * ratio : QSize(1920, 1080);
    const QRect logical = initialPlacement(screenPx.width(), screenPx.height(), dpi);
    const auto device = [&](int v) { return int(int(v * scale) / ratio); };

    HostWindow window;
    window.setGeometry(device(logical.x()), device(logical.y()), device(logical.width()), device(logical.height()));

    QLibrary library(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("data/app.so")));
    const auto entry = reinterpret_cast<AppEntry>(library.resolve(kAppEntrySymbol));
    QWidget *content = entry ? entry(&window.channel(), qtApp.arguments().mid(1)) : nullptr;
    if (!content) {
        std::fputs("Failed to create view controller.\n", stderr);
        return 1;
    }
    window.embed(content);
    applyTitleBarTheme(&window);
    // The content is complete before the window appears, so its first shown frame is a drawn one.
    window.show();
    const int code = qtApp.exec();
    uninitCom();
    return code;
}
