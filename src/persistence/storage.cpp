/*
 * Keeps a per-user autosave folder holding a snapshot of the latest project bytes and a session
 * JSON with the project's path, a clean flag and the time. init must succeed first; until then
 * snapshot and session methods return at once. saveProject writes the chosen file, keeping a .bak
 * of its old contents, then records the same bytes as a clean snapshot. checkRecovery offers the
 * snapshot back only while the session is not marked clean.
 */
#include "persistence/storage.h"

#include "persistence/read_project.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <nlohmann/json.hpp>

#include <filesystem>

namespace tamsel {

namespace {

// Tries APPDATA, then LOCALAPPDATA, on every platform. Outside Windows it then tries an absolute
// XDG_DATA_HOME, then HOME/.local/share, and the temporary folder is the last resort.
QString dataRoot() {
    for (const char *name : {"APPDATA", "LOCALAPPDATA"})
        if (!qEnvironmentVariableIsEmpty(name)) return qEnvironmentVariable(name);
#ifndef Q_OS_WIN
    // A relative XDG_DATA_HOME is invalid and would make the folder depend on the working directory.
    const QString xdg = qEnvironmentVariable("XDG_DATA_HOME");
    if (QDir::isAbsolutePath(xdg)) return xdg;
    const QString home = qEnvironmentVariable("HOME");
    if (!home.isEmpty()) return home + QStringLiteral("/.local/share");
#endif
    return QDir::tempPath();
}

QString joined(const QString &folder, const char *name) {
    // cleanPath drops doubled or trailing separators, such as those from an environment value
    // ending in a slash.
    return QDir::toNativeSeparators(QDir::cleanPath(folder + u'/' + QLatin1String(name)));
}

// QDir::mkpath gives no reason, and the user should learn why.
void createFolder(const QString &path) {
    std::error_code error;
    // An existing folder is not an error here. The error_code carries the system reason instead of
    // throwing.
    std::filesystem::create_directories(std::filesystem::path(path.toStdU16String()), error);
    if (error) throw StorageError::at(path, QString::fromLocal8Bit(error.message()));
}

// Every read failure, including a missing file, becomes nullopt, which stays distinct from an
// empty file.
std::optional<QByteArray> readFile(const QString &path) {
    try {
        return readWholeFile(path);
    } catch (const StorageError &) {
        return std::nullopt;
    }
}

// The file's text when it holds a project.
std::optional<QString> projectText(const QString &path) {
    const auto bytes = readFile(path);
    if (!bytes) return std::nullopt;
    try {
        // The decoded project is discarded; decoding only proves that the text is a project.
        Project::decode(QByteArrayView(*bytes));
        return QString::fromUtf8(*bytes);
    } catch (const DecodeError &) {
        return std::nullopt;
    }
}

// A save goes on without its backup when the backup cannot be made; true when it was made.
bool backupExisting(const QString &path, const QByteArray &previous) {
    try {
        writeFileAtomic(path + QStringLiteral(".bak"), previous);
        return true;
    } catch (const StorageError &) {
        return false;
    }
}

QString now() { return sessionTime(std::chrono::system_clock::now()); }

} // namespace

QString sessionTime(std::chrono::system_clock::time_point t) {
    using namespace std::chrono;
    const auto ms = floor<milliseconds>(t);
    QString text = QDateTime::fromMSecsSinceEpoch(ms.time_since_epoch().count())
                       .toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss.zzz"));
    // Microseconds below the millisecond are appended as three more digits when nonzero, so 78 µs
    // gives "…12.345078".
    if (const auto us = duration_cast<microseconds>(t - ms).count()) text += QString::number(us).rightJustified(3, u'0');
    return text;
}

Storage &Storage::instance() {
    static Storage storage;
    return storage;
}

// Returns at once after one success. A failed folder creation returns its reason and leaves the
// storage not ready, so a later call tries again.
std::optional<QString> Storage::init() {
    if (_ready) return std::nullopt;
    _appDir = joined(dataRoot(), "Tamsel");
    _autosaveDir = joined(_appDir, "autosave");
    _currentFile = joined(_autosaveDir, "current.tamsel.json");
    _sessionFile = joined(_autosaveDir, "session.json");
    try {
        createFolder(_autosaveDir);
    } catch (const StorageError &e) {
        return e.message();
    }
    _ready = true;
    return std::nullopt;
}

bool Storage::saveProject(const QString &path, const Project &project) {
    const QByteArray bytes = project.encode();
    const auto previous = readFile(path);
    bool backedUp = false;
    // A file that already says exactly this stays, and so does its backup of
    // the version before it.
    if (previous != bytes) {
        // The backup is taken before the write, so it holds the version being replaced. A failed
        // backup does not stop the save, but a failed folder creation or write throws before the
        // snapshot is updated.
        backedUp = previous && backupExisting(path, *previous);
        createFolder(QFileInfo(path).absolutePath());
        writeFileAtomic(path, bytes);
    }
    // Runs even for an unchanged file, so the session is marked clean with this path.
    _writeSnapshot(bytes, true, path);
    return backedUp;
}

void Storage::writeAutosave(const Project &project, bool clean, const std::optional<QString> &projectPath) {
    if (!_ready) return;
    _writeSnapshot(project.encode(), clean, projectPath);
}

void Storage::_writeSnapshot(const QByteArray &bytes, bool clean, const std::optional<QString> &projectPath) {
    if (!_ready) return;
    // The snapshot is written before the session, so if the snapshot write throws, the session
    // still describes the previous snapshot.
    writeFileAtomic(_currentFile, bytes);
    writeSession({{"projectPath", projectPath ? OrderedJson(projectPath->toStdString()) : OrderedJson()},
                  {"clean", clean},
                  {"updatedAt", now().toStdString()}});
}

void Storage::markClean() {
    if (!_ready) return;
    // An unreadable session starts as an empty object. Existing keys such as projectPath are kept,
    // and only clean and updatedAt change.
    OrderedJson session = readSession().value_or(OrderedJson::object());
    if (!session.contains("projectPath")) session["projectPath"] = nullptr;
    session["clean"] = true;
    session["updatedAt"] = now().toStdString();
    writeSession(session);
}

void Storage::clearRecovery() {
    if (!_ready) return;
    QFile snapshot(_currentFile);
    const bool removed = !snapshot.exists() || snapshot.remove();
    // Marking clean alone already stops the offer, so do it even when the delete failed.
    markClean();
    if (!removed) throw StorageError::at(_currentFile, snapshot.errorString());
}

std::optional<RecoveryInfo> Storage::checkRecovery() {
    if (!_ready) return std::nullopt;
    const auto session = readSession();
    if (!session) return std::nullopt;
    const auto clean = session->find("clean");
    // Only a clean value exactly equal to true suppresses the offer; a missing or different value
    // counts as unclean.
    if (clean != session->end() && *clean == true) return std::nullopt;
    const auto snapshot = projectText(_currentFile);
    if (!snapshot) return std::nullopt;

    RecoveryInfo info{.snapshotJson = *snapshot};
    const auto path = session->find("projectPath");
    if (path != session->end() && !path->is_null()) {
        if (!path->is_string())
            throw StorageError::at(_sessionFile, QStringLiteral("\"projectPath\" is neither a text nor null"));
        info.projectPath = QString::fromStdString(path->get<std::string>());
        info.bakPath = *info.projectPath + QStringLiteral(".bak");
        // bakJson stays empty when the backup is missing or is not a project.
        info.bakJson = projectText(*info.bakPath);
    }
    const auto at = session->find("updatedAt");
    if (at != session->end() && at->is_string())
        info.updatedAt = QDateTime::fromString(QString::fromStdString(at->get<std::string>()), Qt::ISODateWithMs);
    if (!info.updatedAt.isValid()) info.updatedAt = QDateTime::currentDateTime();
    return info;
}

std::optional<OrderedJson> Storage::readSession() const {
    const auto bytes = readFile(_sessionFile);
    if (!bytes) return std::nullopt;
    // With exceptions off, invalid JSON yields a discarded value. That value fails is_object just
    // as an array or scalar would, so either case reads as no session.
    OrderedJson session = OrderedJson::parse(bytes->begin(), bytes->end(), nullptr, false);
    if (!session.is_object()) return std::nullopt;
    return session;
}

void Storage::writeSession(const OrderedJson &session) const {
    writeFileAtomic(_sessionFile, QByteArray::fromStdString(session.dump()));
}

} // namespace tamsel
