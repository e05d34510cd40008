#pragma once

#include "model/models.h"
#include "persistence/safe_write.h"

#include <QFile>

#include <gtest/gtest.h>

#include <functional>

namespace tamsel::test {

inline QByteArray readBytes(const QString &path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

// Whether the file holds exactly these bytes; says how it differs when not.
inline ::testing::AssertionResult holds(const QString &path, const QByteArray &expected) {
    const QByteArray bytes = readBytes(path);
    if (bytes == expected) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << path.toStdString() << " holds " << bytes.size() << " bytes instead of "
                                         << expected.size() << ", beginning " << bytes.left(60).toStdString();
}

inline bool writeBytes(const QString &path, const QByteArray &bytes) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// The error text a storage call threw, or "<no error>".
inline QString storageFailure(const std::function<void()> &call) {
    try {
        call();
    } catch (const StorageError &e) {
        return e.message();
    }
    return QStringLiteral("<no error>");
}

// The demonstration project renamed, with `count` extra actions to make its text longer.
inline Project sampleProject(const QString &name, int count = 0) {
    ActionList actions = Project::demo().actions;
    for (int i = 0; i < count; ++i)
        actions.append(Action{.id = QStringLiteral("X%1").arg(i), .name = QStringLiteral("动作 %1").arg(i),
                              .startAngle = double(i % 360), .durationAngle = 10, .layer = i % 8});
    return Project::demo().copyWith({.name = name, .actions = actions});
}

} // namespace tamsel::test
