#include "model/numbers.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

namespace tamsel {

namespace {
constexpr int kMaxDecimals = 20;

std::string printfFixed(double value, int decimals) {
    char buf[400];
    const int n = std::snprintf(buf, sizeof buf, "%.*f", decimals, value);
    if (n >= 0 && n < int(sizeof buf)) return std::string(buf, size_t(n));
    // Magnitudes near DBL_MAX print ~310 integer digits plus the decimals.
    std::string big(size_t(n) + 1, '\0');
    std::snprintf(big.data(), big.size(), "%.*f", decimals, value);
    big.resize(size_t(n));
    return big;
}
} // namespace

QString fixedC(double value, int decimals) {
    return QString::fromStdString(printfFixed(value, std::clamp(decimals, 0, kMaxDecimals)));
}

QString fixedHalfAway(double value, int decimals) {
    decimals = std::clamp(decimals, 0, kMaxDecimals);
    if (!std::isfinite(value)) return fixedC(value, decimals);
    // glibc prints the exact binary value, so 30 more digits show whether the
    // value lies exactly on a tie (a double cannot come closer than that
    // without being the tie itself).
    const std::string exact = printfFixed(std::fabs(value), decimals + 30);
    const size_t dot = exact.find('.');
    const std::string tail = exact.substr(dot + 1 + size_t(decimals));
    const bool tie = tail[0] == '5' && tail.find_first_not_of('0', 1) == std::string::npos;
    if (!tie) return fixedC(value, decimals);
    // Round the tie up in magnitude: cut after the kept digits and carry a one.
    std::string s = exact.substr(0, decimals > 0 ? dot + 1 + size_t(decimals) : dot);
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
