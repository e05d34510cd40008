/*
 * Writes tables for spreadsheets. csvField quotes a single field, and csvDocument joins records
 * into one UTF-8 document with a byte-order mark. actionTableCsv fills the records with one row
 * per action, taking lane numbers from the bar layout and critical flags from the critical-chain
 * computation.
 */
#include "export/csv.h"

#include "layout/layout.h"
#include "model/numbers.h"
#include "model/units.h"
#include "state/critical_chain.h"

#include <algorithm>
#include <cmath>

namespace tamsel {

QString csvField(const QString &text) {
    // For example, say "hi" is written as "say ""hi""". A field with a leading or trailing space
    // is quoted too, so its spaces survive.
    static const QString special = QStringLiteral(",\"\r\n");
    const bool quote = std::any_of(text.begin(), text.end(), [](QChar c) { return special.contains(c); }) ||
                       text.startsWith(u' ') || text.endsWith(u' ');
    if (!quote) return text;
    QString out = text;
    out.replace(u'"', QStringLiteral("\"\""));
    return u'"' + out + u'"';
}

QByteArray csvDocument(const QList<QStringList> &records) {
    QString text;
    for (const QStringList &fields : records) {
        for (qsizetype i = 0; i < fields.size(); ++i) {
            if (i) text += u',';
            text += csvField(fields[i]);
        }
        // Every record ends with CRLF, the last one included, so an empty list yields only the
        // byte-order mark.
        text += QStringLiteral("\r\n");
    }
    return QByteArrayLiteral("\xEF\xBB\xBF") + text.toUtf8();
}

namespace {
// The array is indexed by int(d.type), so its order must follow DepType's values; the importer
// reads the names back with a list in the same order.
const char *const kDepTypeNames[] = {"FS", "SS", "FF", "SF"};

QString signedDegrees(double angle) {
    // An angle whose sign bit is clear gets an explicit plus; for any other angle the sign comes
    // from plainNumber.
    return (std::signbit(angle) ? QString() : QStringLiteral("+")) + plainNumber(angle) + u'°';
}
} // namespace

QByteArray actionTableCsv(const Project &p) {
    const UnitSettings &u = p.units;
    const QString unit = unitSuffix(u.timeUnit);
    // An angle becomes cycle time first (with a 2000 ms cycle, 90° is 500 ms). timeValue then
    // converts it to the chosen unit, and fixed rounds it to _dec(u) decimals.
    const auto time = [&](double angle) {
        return fixed(timeValue(u.timeUnit, angle / 360 * p.cycle.durationMs), _dec(u));
    };
    const BarLayout lanes(p, {});
    const QSet<QString> critical = computeCriticalChain(p.actions).ids;

    QList<QStringList> rows{{QStringLiteral("id"), QStringLiteral("name"), QStringLiteral("station"),
                             QStringLiteral("driver"), QStringLiteral("lane"), QStringLiteral("start_deg"),
                             QStringLiteral("duration_deg"), QStringLiteral("end_deg"), QStringLiteral("start_") + unit,
                             QStringLiteral("duration_") + unit, QStringLiteral("end_") + unit, QStringLiteral("critical"),
                             QStringLiteral("predecessors")}};
    for (const Action &a : p.actions) {
        // The end is the start plus the duration with no wrapping, so it can exceed 360.
        const double end = a.startAngle + a.durationAngle;
        QStringList deps;
        for (const Dependency &d : a.deps)
            deps << d.fromId + u' ' + QLatin1String(kDepTypeNames[int(d.type)]) + u' ' + signedDegrees(d.offsetAngle);
        rows << QStringList{a.id,
                            a.name,
                            a.stationId,
                            a.driver,
                            QString::number(lanes.laneIndexOf(a.layer) + 1),
                            plainNumber(a.startAngle),
                            plainNumber(a.durationAngle),
                            plainNumber(end),
                            time(a.startAngle),
                            time(a.durationAngle),
                            time(end),
                            critical.contains(a.id) ? QStringLiteral("1") : QStringLiteral("0"),
                            deps.join(QStringLiteral("; "))};
    }
    return csvDocument(rows);
}

} // namespace tamsel
