/*
 * Tests the number-to-text and text-to-number helpers. fixed rounds to a given count of decimals,
 * and shortestDouble writes a double in the fewest digits. tfmt and tfmtAuto format millisecond
 * times, and pfmt formats degree phases, under the given UnitSettings. parseDuration reads typed
 * text back into milliseconds. units() builds settings with only the time unit, phase unit and
 * precision changed.
 */
#include "model/numbers.h"
#include "model/units.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <tuple>

using namespace tamsel;

namespace {
// A negative precision, the default here, lets the unit pick its decimals: 3 for s, 0 for ms and 4
// for min, as the Tfmt cases show.
UnitSettings units(TimeUnit t, int precision = -1, PhaseUnit p = PhaseUnit::deg) {
    return UnitSettings{}.copyWith({.timeUnit = t, .phaseUnit = p, .precision = precision});
}
} // namespace

TEST(Numbers, FixedDecimalsRoundHalvesAwayFromZero) {
    // 0.125, 2.5, 0.25 and 312.5 are exact binary ties; 9.95 and 0.15 lie just below theirs.
    const std::tuple<double, int, const char *> cases[] = {
        {0.125, 2, "0.13"}, {2.5, 0, "3"},  {-0.125, 2, "-0.13"}, {0.25, 1, "0.3"},
        {312.5, 0, "313"},  {99.5, 0, "100"}, {9.95, 1, "9.9"},   {0.15, 1, "0.1"},
        {1.0 / 3, 25, "0.33333333333333331483"}, // capped at 20 decimals
    };
    // More than 20 decimals are capped at 20, so 25 shows the stored double's expansion to 20
    // places.
    for (auto [v, d, want] : cases) EXPECT_EQ(fixed(v, d), want) << v << " " << d;
}

TEST(Numbers, ShortestDouble) {
    const std::pair<double, const char *> cases[] = {
        {70, "70.0"}, {0.92, "0.92"}, {16.2, "16.2"}, {-3, "-3.0"}, {0.1, "0.1"},
        {1e21, "1e+21"}, {1e20, "100000000000000000000.0"}, {1.5e-7, "1.5e-7"}, {0.000001, "0.000001"},
        {123456.789, "123456.789"}, {-0.0, "-0.0"}, {std::nan(""), "NaN"}, {0.30000000000000004, "0.30000000000000004"},
    };
    // Whole values keep ".0". Exponent form starts at 1e21, while 1e20 is written out in full.
    // 1.5e-7 uses "e-7" with no plus or padding, but 0.000001 stays plain. -0 keeps its sign.
    for (auto [v, want] : cases) EXPECT_EQ(shortestDouble(v), want) << v;
}

TEST(Units, Tfmt) {
    EXPECT_EQ(tfmt(units(TimeUnit::s), 2400), "2.400 s");
    EXPECT_EQ(tfmt(units(TimeUnit::ms), 2400), "2400 ms");
    // 2400 / 60000 = 0.04, shown with the minute default of 4 decimals.
    EXPECT_EQ(tfmt(units(TimeUnit::min), 2400), "0.0400 min");
    EXPECT_EQ(tfmt(units(TimeUnit::s, 1), 2400), "2.4 s");
    EXPECT_EQ(tfmt(units(TimeUnit::ms, 0), 2400), "2400 ms");
    EXPECT_EQ(tfmt(units(TimeUnit::s), 0), "0.000 s");
    // 312.5 is an exact tie, so it rounds away from zero to 313.
    EXPECT_EQ(tfmt(units(TimeUnit::ms, 0), 312.5), "313 ms"); // as the SVG and CSV print it
    EXPECT_EQ(tfmt(units(TimeUnit::s, 40), 1000), "1.00000000000000000000 s"); // shown with 20
    // Any negative precision falls back to the unit default, here 4 for minutes.
    EXPECT_EQ(_dec(units(TimeUnit::min, -7)), 4);
}

TEST(Units, TfmtAuto) {
    // The band is chosen from the unrounded value: below 100 ms gives ms with one decimal, below
    // 1000 ms whole ms, below 10000 ms seconds with 3, below 60000 ms seconds with 2, and beyond
    // that minutes with 3. So 99.96 stays "100.0 ms" and 9999.9 becomes "10.000 s". A negative
    // value takes the smallest band.
    const std::pair<double, const char *> cases[] = {
        {6.6666, "6.7 ms"},   {99.96, "100.0 ms"},  {100, "100 ms"},      {999.5, "1000 ms"},
        {9999.9, "10.000 s"}, {2400, "2.400 s"},    {10000, "10.00 s"},   {12500, "12.50 s"},
        {60000, "1.000 min"}, {90000, "1.500 min"}, {-5, "-5.0 ms"},
    };
    for (auto [ms, want] : cases) EXPECT_EQ(tfmtAuto(ms), want) << ms;
    // NaN lands in the minutes band.
    EXPECT_TRUE(tfmtAuto(std::nan("")).endsWith(" min"));
}

TEST(Units, Pfmt) {
    // Degrees default to one decimal. Percent is angle / 360 × 100 with two decimals, so 90 gives
    // 25.00, and the explicit 0 does not shorten it.
    EXPECT_EQ(pfmt(units(TimeUnit::s), 90), "90.0°");
    EXPECT_EQ(pfmt(units(TimeUnit::s), 90, 0), "90°");
    EXPECT_EQ(pfmt(units(TimeUnit::s, -1, PhaseUnit::percent), 90), "25.00%");
    EXPECT_EQ(pfmt(units(TimeUnit::s, -1, PhaseUnit::percent), 360, 0), "100.00%");
}

TEST(Units, ParseDuration) {
    const UnitSettings s = units(TimeUnit::s);
    // A bare number takes the settings' unit, so 1.5 in seconds gives 1500 ms. The suffixes s, ms
    // and min match in any case, with or without a space, and surrounding spaces are trimmed.
    // Exponents and a leading dot are accepted. An unknown unit, empty or blank text, a unit
    // alone, overflow, a full-width digit and two dots all give nullopt.
    const std::pair<const char *, std::optional<double>> cases[] = {
        {"1.5", 1500},   {"200 ms", 200},   {"0.5S", 500},   {"2 min", 120000}, {"2ms", 2},
        {"2min", 120000}, {"2s", 2000},      {"  3MS ", 3},   {"-1e1 s", -10000}, {".5", 500},
        {"abc", std::nullopt}, {"5 h", std::nullopt}, {"", std::nullopt}, {"   ", std::nullopt},
        {"ms", std::nullopt}, {"1e400", std::nullopt}, {"１", std::nullopt}, {"1.2.3", std::nullopt},
    };
    for (auto [text, want] : cases) EXPECT_EQ(parseDuration(QString::fromUtf8(text), s), want) << text;
    // With minutes as the unit, 7 gives 7 × 60000 = 420000 ms.
    EXPECT_EQ(parseDuration(QStringLiteral("7"), units(TimeUnit::min)), 420000);
}
