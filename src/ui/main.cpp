// The application library's entry, called by the host.

#include "app_api/window_channel.h"
#include "persistence/storage.h"
#include "ui/tamsel_app.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLocale>

using namespace tamsel;

extern "C" Q_DECL_EXPORT QWidget *tamsel_app_main(WindowChannel *channel, const QStringList &arguments) {
    try {
        // The folders come first: nothing is shown before they are prepared.
        std::optional<QString> storageError = Storage::instance().init();
        QCoreApplication::setApplicationName(QStringLiteral("Tamsel · Kadenzo"));
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        auto *app = new TamselApp(channel, Storage::instance(), std::move(storageError));
        // `tamsel FILE`, as the file manager starts it for a project file.
        for (const QString &a : arguments) {
            if (a.startsWith(u'-')) continue;
            app->openAtStart(QFileInfo(a).absoluteFilePath());
            break;
        }
        return app;
    } catch (...) {
        return nullptr;
    }
}
