#pragma once

#include "model/models.h"

#include <optional>

namespace tamsel {

// Times and phases as the user reads and types them.

double timeValue(TimeUnit unit, double ms);
double unitFactor(TimeUnit unit);       // milliseconds per unit
QString unitSuffix(TimeUnit unit);      // "ms", "s", "min"
int _dec(const UnitSettings &units);    // decimals for times
QString tfmt(const UnitSettings &units, double ms);
QString tfmtAuto(double ms);
QString pfmt(const UnitSettings &units, double angle, int dec = 1);
// Cycles per minute of a cycle of ms, at most two decimals and no trailing zeros: "40", "16.67".
QString rateText(double ms);
std::optional<double> parseDuration(const QString &text, const UnitSettings &units);

} // namespace tamsel
