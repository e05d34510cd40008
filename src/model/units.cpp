/*
 * Converts between milliseconds, the unit every time is held in, and the text a user reads or
 * types in the chosen unit, and shows phase angles in degrees or as a percentage of a cycle.
 * unitFactor is the one table of milliseconds per unit that timeValue, tfmt and parseDuration
 * share, and every number goes through fixed, so halves round away from zero.
 */
#include "model/units.h"

#include "model/numbers.h"

#include <QRegularExpression>

#include <cmath>

namespace tamsel {

double unitFactor(TimeUnit unit) {
    switch (unit) {
    case TimeUnit::ms: return 1;
    case TimeUnit::s: return 1000;
    case TimeUnit::min: return 60000;
    }
    // Only reached for a value outside the enum, which is then read as milliseconds.
    return 1;
}

QString unitSuffix(TimeUnit unit) {
    switch (unit) {
    case TimeUnit::min: return QStringLiteral("min");
    case TimeUnit::s: return QStringLiteral("s");
    case TimeUnit::ms: break;
    }
    return QStringLiteral("ms");
}

double timeValue(TimeUnit unit, double ms) { return ms / unitFactor(unit); }

QString rateText(double ms) {
    QString text = fixed(60000 / ms, 2);
    while (text.endsWith(u'0')) text.chop(1);
    // For finite input fixed(…, 2) always has a point, so the zero stripping stops there: 1500 ms
    // gives "40.00", then "40.", then "40", and the zeros of 100 are never touched.
    if (text.endsWith(u'.')) text.chop(1);
    return text;
}

int _dec(const UnitSettings &units) {
    if (units.precision >= 0) return units.precision;
    switch (units.timeUnit) {
    case TimeUnit::ms: return 0;
    case TimeUnit::s: return 3;
    case TimeUnit::min: return 4;
    }
    return 0;
}

QString tfmt(const UnitSettings &units, double ms) {
    return fixed(timeValue(units.timeUnit, ms), _dec(units)) + u' ' + unitSuffix(units.timeUnit);
}

QString tfmtAuto(double ms) {
    // Precision follows magnitude: 57.25 gives "57.3 ms", 512.4 gives "512 ms", 2500 gives "2.500
    // s", 90000 gives "1.500 min". NaN fails every comparison, so the minutes branch tests for it
    // explicitly.
    if (ms < 100) return fixed(ms, 1) + QStringLiteral(" ms");
    if (ms < 1000) return fixed(std::round(ms), 0) + QStringLiteral(" ms");
    if (ms >= 60000 || std::isnan(ms)) return fixed(ms / 60000, 3) + QStringLiteral(" min");
    return fixed(ms / 1000, ms < 10000 ? 3 : 2) + QStringLiteral(" s");
}

QString pfmt(const UnitSettings &units, double angle, int dec) {
    if (units.phaseUnit == PhaseUnit::percent) return fixed(angle / 3.6, 2) + u'%';
    return fixed(angle, dec) + u'°';
}

std::optional<double> parseDuration(const QString &text, const UnitSettings &units) {
    QString t = text.trimmed().toLower();
    if (t.isEmpty()) return std::nullopt;
    double factor = unitFactor(units.timeUnit);
    // "ms" is tested before "s" because it also ends in s. A suffix overrides the settings' unit,
    // so "1.5 min" is 90000 whatever the unit is.
    if (t.endsWith(QLatin1String("ms"))) {
        factor = 1;
        t.chop(2);
    } else if (t.endsWith(QLatin1String("min"))) {
        factor = 60000;
        t.chop(3);
    } else if (t.endsWith(u's')) {
        factor = 1000;
        t.chop(1);
    }
    t = t.trimmed();
    static const QRegularExpression number(QStringLiteral(R"(^[+-]?([0-9]+\.?[0-9]*|\.[0-9]+)(e[+-]?[0-9]+)?$)"));
    if (!number.match(t).hasMatch()) return std::nullopt;
    bool ok = false;
    const double v = t.toDouble(&ok) * factor;
    // A typed number too large for a double is not a duration anyone meant.
    if (!ok || !std::isfinite(v)) return std::nullopt;
    return v;
}

} // namespace tamsel
