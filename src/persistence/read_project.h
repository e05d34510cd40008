#pragma once

#include "model/models.h"

#include <QByteArray>
#include <QString>

namespace tamsel {

// A file's whole bytes; throws StorageError ("path: reason") when it cannot be read.
QByteArray readWholeFile(const QString &path);

// The project a file holds: the one way a file becomes a Project, for the
// editor, the command-line tool and recovery. Throws StorageError when the
// file cannot be read and DecodeError when it does not hold a project.
Project readProject(const QString &path);

} // namespace tamsel
