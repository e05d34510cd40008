/*
 * Builds an export's file name: the first owned ending it matches, case-sensitively, becomes the
 * extension; otherwise the extension is appended.
 */
#include "export/export_path.h"

namespace tamsel {

QString exportPath(const QString &chosen, const QStringList &replacedEndings, const QString &extension) {
    for (const QString &ending : replacedEndings)
        if (chosen.endsWith(ending, Qt::CaseSensitive)) return chosen.chopped(ending.size()) + extension;
    return chosen + extension;
}

} // namespace tamsel
