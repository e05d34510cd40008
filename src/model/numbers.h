#pragma once

#include <QString>

#include <string>

namespace tamsel {

// The one place numbers become text.

// Fixed decimals of the exact binary value with halves rounded away from zero,
// so 0.125 gives "0.13" and 312.5 gives "313" everywhere a number is shown or
// exported. Decimals are limited to 0…20.
QString fixed(double value, int decimals);

// An angle as a short reading: "90°", or with one decimal when it is not whole ("10.5°").
QString shortDegrees(double angle);

// The shortest text that reads back as the same double, in the form of the
// file format and the SVG export: whole values get ".0" (70.0), magnitudes
// below 1e-6 or from 1e21 on use an exponent (1e-7, 1e+21), NaN is "NaN".
std::string shortestDouble(double value);
void appendShortestDouble(std::string &out, double value);
QString plainNumber(double value);

} // namespace tamsel
