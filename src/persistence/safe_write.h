#pragma once

#include <QByteArray>
#include <QString>

#include <stdexcept>

namespace tamsel {

// A file or folder that could not be written, with the reason for the user.
class StorageError : public std::runtime_error {
public:
    explicit StorageError(const QString &message);
    // "path: reason", the form every file failure is reported in.
    static StorageError at(const QString &path, const QString &reason);
    QString message() const { return QString::fromUtf8(what()); }
};

// Replaces the file at path whole: the bytes go to a temporary file in the same
// folder, reach the disk, and are renamed over the target, so a crash leaves the
// old file or the new one. Throws StorageError naming the first step that failed.
void writeFileAtomic(const QString &path, const QByteArray &bytes);

} // namespace tamsel
