// Saves two projects over one file in turn until it is killed, so that a test
// can kill a save at any point. Prints one line once the first save is done.
// usage: tamsel_save_loop TARGET FIRST.json SECOND.json

#include "persistence/storage.h"

#include <QFile>

#include <cstdio>

using namespace tamsel;

int main(int argc, char **argv) {
    if (argc != 4) return 2;
    Project projects[2];
    for (int i = 0; i < 2; ++i) {
        QFile file(QString::fromLocal8Bit(argv[2 + i]));
        if (!file.open(QIODevice::ReadOnly)) return 2;
        projects[i] = Project::decode(QByteArrayView(file.readAll()));
    }
    Storage storage;
    if (storage.init()) return 1;
    const QString target = QString::fromLocal8Bit(argv[1]);
    for (unsigned n = 0;; ++n) {
        storage.saveProject(target, projects[n % 2]);
        if (n == 0) {
            std::puts("saved");
            std::fflush(stdout);
        }
    }
}
