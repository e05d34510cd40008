#pragma once

#include <QString>
#include <QStringList>

namespace tamsel {

// The file an export writes for the name the user chose. A lower-case ending
// the export owns gives way to its extension; any other name keeps its ending
// and gains the extension, so a chosen "PLAN.JSON" (possibly an existing
// project) is never written over.
QString exportPath(const QString &chosen, const QStringList &replacedEndings, const QString &extension);

} // namespace tamsel
