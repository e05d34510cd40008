#include "model/numbers.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

namespace tamsel {

namespace {
constexpr int kMaxDecimals = 20;

// Correctly rounded fixed decimals of the exact binary value; only exact ties
// are left to the caller.
std::string toFixed(double value, int decimals) {
    if (!std::isfinite(value)) {
        char buf[16];
        const int n = std::snprintf(buf, sizeof buf, "%f", value);
        return std::string(buf, size_t(n));
    }
    char buf[400]; // DBL_MAX has 309 integer digits
    const char *end = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, decimals).ptr;
    return std::string(buf, size_t(end - buf));
}
} // namespace

QString fixed(double value, int decimals) {
    decimals = std::clamp(decimals, 0, kMaxDecimals);
    // |v| lies exactly halfway between two d-decimal numbers exactly when
    // |v| × 2^(d+1) is an odd integer; everything else rounds as usual.
    const double scaled = std::ldexp(std::fabs(value), decimals + 1);
    const bool tie = std::isfinite(scaled) && scaled == std::floor(scaled) && std::fmod(scaled, 2.0) == 1.0;
    if (!tie) return QString::fromStdString(toFixed(value, decimals));
    // One more decimal is exact (it ends in 5): drop it and carry a one upwards.
    std::string s = toFixed(std::fabs(value), decimals + 1);
    s.pop_back();
    if (decimals == 0) s.pop_back(); // the decimal point
    int i = int(s.size()) - 1;
    for (; i >= 0; --i) {
        if (s[size_t(i)] == '.') continue;
        if (s[size_t(i)] != '9') {
            ++s[size_t(i)];
            break;
        }
        s[size_t(i)] = '0';
    }
    if (i < 0) s.insert(0, 1, '1');
    if (std::signbit(value)) s.insert(0, 1, '-');
    return QString::fromStdString(s);
}

QString shortDegrees(double angle) { return fixed(angle, angle == std::trunc(angle) ? 0 : 1) + u'°'; }

void appendShortestDouble(std::string &out, double value) {
    if (std::isnan(value)) {
        out += "NaN";
        return;
    }
    if (std::isinf(value)) {
        out += value > 0 ? "Infinity" : "-Infinity";
        return;
    }
    // Shortest round-trip digits in scientific form: [-]d[.ddd]e±x.
    char buf[64];
    const char *end = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific).ptr;
    const char *p = buf;
    if (*p == '-') {
        out += '-';
        ++p;
    }
    char digits[24];
    int k = 0;
    for (; *p != 'e'; ++p)
        if (*p != '.') digits[k++] = *p;
    int exp10 = 0;
    std::from_chars(p + (p[1] == '+' ? 2 : 1), end, exp10);
    const int n = exp10 + 1; // value = 0.digits × 10^n
    if (k <= n && n <= 21) {
        out.append(digits, size_t(k));
        out.append(size_t(n - k), '0');
        out += ".0";
    } else if (0 < n && n <= 21) {
        out.append(digits, size_t(n));
        out += '.';
        out.append(digits + n, size_t(k - n));
    } else if (-6 < n && n <= 0) {
        out += "0.";
        out.append(size_t(-n), '0');
        out.append(digits, size_t(k));
    } else {
        out += digits[0];
        if (k > 1) {
            out += '.';
            out.append(digits + 1, size_t(k - 1));
        }
        out += n - 1 >= 0 ? "e+" : "e-";
        out += std::to_string(std::abs(n - 1));
    }
}

std::string shortestDouble(double value) {
    std::string s;
    appendShortestDouble(s, value);
    return s;
}

QString plainNumber(double value) {
    return QString::fromStdString(shortestDouble(value));
}

} // namespace tamsel
