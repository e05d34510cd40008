#include "persistence/safe_write.h"

#include <QDir>
#include <QSaveFile>

namespace tamsel {

StorageError::StorageError(const QString &message) : std::runtime_error(message.toStdString()) {}

StorageError StorageError::at(const QString &path, const QString &reason) {
    return StorageError(QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(path), reason));
}

void writeFileAtomic(const QString &path, const QByteArray &bytes) {
    QSaveFile file(path);
    // Writing in place when no temporary file can be made would tear the file on a crash.
    file.setDirectWriteFallback(false);
    // After a failed step QSaveFile only says "Unknown error", so keep the first reason.
    const auto fail = [&] {
        const StorageError error = StorageError::at(path, file.errorString());
        file.cancelWriting();
        throw error;
    };
    // Unbuffered: a buffered flush that fails half-way sets no reason and still lets commit replace the file.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) fail();
    for (qsizetype done = 0; done < bytes.size();) {
        // On a full disk a write stops short without an error; writing the rest gives the reason.
        const qint64 written = file.write(bytes.constData() + done, bytes.size() - done);
        if (written <= 0) fail();
        done += written;
    }
    if (!file.commit()) fail();
}

} // namespace tamsel
