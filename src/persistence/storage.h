#pragma once

#include "model/models.h"
#include "persistence/safe_write.h"

#include <QDateTime>
#include <QString>

#include <chrono>
#include <optional>

namespace tamsel {

// What an unclean earlier run left behind, read once so that a restore uses the
// files as they were when the check ran.
struct RecoveryInfo {
    QString snapshotJson;
    QDateTime updatedAt;
    std::optional<QString> projectPath;
    std::optional<QString> bakPath;
    std::optional<QString> bakJson;
};

// Project files with their ".bak", and the autosave snapshot with its session
// file, from which the next start decides whether to offer a recovery.
class Storage {
public:
    static Storage &instance();
    Storage() = default;

    // Fixes the data folder from the environment and creates it. Returns why
    // that failed; autosave and recovery then stay off. Nothing after a success.
    std::optional<QString> init();
    bool isReady() const { return _ready; }

    QString appDir() const { return _appDir; }
    QString autosaveDir() const { return _autosaveDir; }
    QString currentFile() const { return _currentFile; }
    QString sessionFile() const { return _sessionFile; }

    // Keeps the previous file as path + ".bak" (best effort), writes the project
    // and a clean snapshot. A file that already holds exactly this project is
    // left alone with its ".bak". Returns whether a ".bak" was written; throws
    // StorageError, or EncodeError before anything is written.
    bool saveProject(const QString &path, const Project &project);
    // The next three do nothing while the data folder is not ready, and throw
    // StorageError (writeAutosave also EncodeError).
    void writeAutosave(const Project &project, bool clean, const std::optional<QString> &projectPath);
    void markClean();
    // Deletes the snapshot and marks the session clean.
    void clearRecovery();
    // Only an unclean session with a snapshot that decodes is worth offering.
    // Throws StorageError when the session's "projectPath" is neither text nor null.
    std::optional<RecoveryInfo> checkRecovery();

private:
    void _writeSnapshot(const QByteArray &bytes, bool clean, const std::optional<QString> &projectPath);
    std::optional<OrderedJson> readSession() const;
    void writeSession(const OrderedJson &session) const;

    bool _ready = false;
    QString _appDir, _autosaveDir, _currentFile, _sessionFile;
};

// The local time t as the session file stores it: "2026-03-01T14:05:09.123",
// with three more digits when the microseconds are not zero.
QString sessionTime(std::chrono::system_clock::time_point t);

} // namespace tamsel
