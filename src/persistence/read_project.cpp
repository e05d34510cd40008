/*
 * Reads a file whole and decodes it into a Project. Open and read failures, including one noticed
 * only after readAll returns, become StorageError naming the path.
 */
#include "persistence/read_project.h"

#include "persistence/safe_write.h"

#include <QFile>

namespace tamsel {

QByteArray readWholeFile(const QString &path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) throw StorageError::at(path, file.errorString());
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) throw StorageError::at(path, file.errorString());
    return bytes;
}

Project readProject(const QString &path) { return Project::decode(QByteArrayView(readWholeFile(path))); }

} // namespace tamsel
