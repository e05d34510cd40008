// An editing session through the controller, as the editor runs it: drags,
// new actions, undo, Ctrl+S and autosave ticks, until it is killed. The data
// folder comes from APPDATA. Prints one line once the file and its backup exist.
// usage: tamsel_edit_session PROJECT SEED

#include "persistence/storage.h"
#include "persistence/test_files.h"
#include "state/app_controller.h"

#include <QCoreApplication>
#include <QRandomGenerator>

#include <cstdio>

using namespace tamsel;

int main(int argc, char **argv) {
    if (argc != 3) return 2;
    QCoreApplication app(argc, argv);
    Storage storage;
    if (storage.init()) return 1;
    AppController c(storage);
    const QString path = QString::fromLocal8Bit(argv[1]);
    c.loadProject(test::sampleProject(QStringLiteral("session"), 400));
    c.saveAs(path);
    c.setActionStart(QStringLiteral("A1"), 5);
    c.save();
    std::puts("ready");
    std::fflush(stdout);

    QRandomGenerator random(quint32(QByteArray(argv[2]).toUInt()));
    for (;;) {
        const auto &actions = c.project().actions;
        const QString id = actions[random.bounded(int(actions.size()))].id;
        switch (random.bounded(8)) {
        case 0: c.save(); break;
        case 1: c._autosave(); break;
        case 2: c.addAction(random.bounded(360.0)); break;
        case 3: c.undo(); break;
        default: c.setActionStart(id, random.bounded(360.0));
        }
    }
}
