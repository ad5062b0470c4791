/*
 * Checks the money helpers. roundR rounds to cents half away from zero, based on the exact stored
 * double rather than its short decimal text, and is compared with an exact reference built from
 * glibc's full expansion. roundTo handles other decimal counts. toUnits and fromUnits convert to
 * integers at ten-thousandths and back. Total sums in those units. formatAmount and parseAmount
 * write and read German notation and must round-trip.
 */
#include "common/money.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace quendo::common {
namespace {

struct RoundCase
{
    double value;
    double expected;
};

TEST(RoundR, HalvesAwayFromZeroJudgedOnTheStoredValue)
{
    const std::vector<RoundCase> cases = {
        {1.005, 1.00},   // stored as 1.00499999...
        {0.125, 0.13},   // exact half
        {-0.125, -0.13}, // exact half, negative
        {2.675, 2.67},   // stored as 2.67499999...
        {-2.675, -2.67},
        {0.005, 0.01},   // stored as 0.00500000000000000010...
        {1.115, 1.11},
        {8.345, 8.35},   // stored as 8.34500000000000063...
        {999.995, 1000.00},
        {1e-9, 0.0},
        {123456789.125, 123456789.13},
        {123456789.005, 123456789.00}, // stored as 123456789.0049999952...
        {-1234.5678, -1234.57},
        {42.0, 42.0},
        {1e20, 1e20},
    };
    for (const auto &c : cases)
        EXPECT_EQ(roundR(c.value), c.expected) << "value " << c.value;
}

TEST(RoundR, NeverGivesNegativeZeroAndKeepsNonFiniteValues)
{
    // A tiny negative value rounds to +0.0, not -0.0, so a formatted amount shows no minus sign.
    EXPECT_FALSE(std::signbit(roundR(-0.004)));
    EXPECT_FALSE(std::signbit(roundR(-0.0)));
    EXPECT_TRUE(std::isnan(roundR(std::nan(""))));
    EXPECT_EQ(roundR(std::numeric_limits<double>::infinity()), std::numeric_limits<double>::infinity());
}

// Reference rounding from the full decimal expansion that glibc's printf
// produces digit for digit, rounded half away from zero by hand and parsed.
double referenceRound2(double value)
{
    // 1100 decimals are enough to print any double's exact value. The buffer also leaves room for
    // the integer part.
    std::vector<char> buffer(1500);
    std::snprintf(buffer.data(), buffer.size(), "%.1100f", std::fabs(value));
    std::string text(buffer.data());
    const auto dot = text.find('.');
    // The value is non-negative here, so a third decimal of 5 or more means the exact value is at
    // or above the half cent, and the magnitude rounds up.
    const bool up = text[dot + 3] >= '5';
    std::string kept = text.substr(0, dot) + text.substr(dot + 1, 2);
    if (up) {
        int i = static_cast<int>(kept.size()) - 1;
        while (i >= 0 && kept[static_cast<std::size_t>(i)] == '9')
            kept[static_cast<std::size_t>(i--)] = '0';
        if (i < 0)
            kept.insert(0, "1");
        else
            ++kept[static_cast<std::size_t>(i)];
    }
    kept.insert(kept.size() - 2, ".");
    const double magnitude = std::strtod(kept.c_str(), nullptr);
    // A zero result is returned as +0.0 so it matches roundR's rule of never giving a negative
    // zero.
    return magnitude == 0.0 ? 0.0 : (value < 0 ? -magnitude : magnitude);
}

TEST(RoundR, AgreesWithTheExactDecimalExpansion)
{
    // A fixed seed makes every run draw the same 20000 pairs of values.
    std::mt19937_64 random(20240315);
    std::uniform_int_distribution<long long> cents(-100000000000LL, 100000000000LL);
    std::uniform_real_distribution<double> anywhere(-1e7, 1e7);
    std::uniform_int_distribution<int> ulps(-3, 3);
    for (int i = 0; i < 20000; ++i) {
        // Values next to a half cent are where a rounding via text goes wrong.
        double nearHalf = (static_cast<double>(cents(random)) + 0.5) / 100.0;
        const int steps = ulps(random);
        for (int s = 0; s < std::abs(steps); ++s)
            nearHalf = std::nextafter(nearHalf, steps > 0 ? INFINITY : -INFINITY);
        // hexfloat prints the exact bits of a failing value, which decimal output would hide.
        ASSERT_EQ(roundR(nearHalf), referenceRound2(nearHalf)) << std::hexfloat << nearHalf;
        const double any = anywhere(random);
        ASSERT_EQ(roundR(any), referenceRound2(any)) << std::hexfloat << any;
    }
}

TEST(RoundTo, OtherDecimalCounts)
{
    EXPECT_EQ(roundTo(2.5, 0), 3.0);
    EXPECT_EQ(roundTo(-2.5, 0), -3.0);
    EXPECT_EQ(roundTo(1.23456, 4), 1.2346);
    EXPECT_EQ(roundTo(0.0625, 3), 0.063);
    EXPECT_EQ(roundTo(1.005, -1), 1.0); // clamped to 0 decimals
}

TEST(Units, ConvertWithTheSameRounding)
{
    // One unit is a ten-thousandth, so 1.0 is 10000 units.
    EXPECT_EQ(toUnits(1.0), 10000);
    EXPECT_EQ(toUnits(1.00005), 10001);   // stored slightly above the half
    EXPECT_EQ(toUnits(-1.23456), -12346); // stored slightly above in magnitude
    EXPECT_EQ(toUnits(0.00005), 1);
    EXPECT_EQ(toUnits(-0.00004), 0);
    // NaN becomes 0 units, and values beyond the qint64 range stop at its ends instead of
    // overflowing.
    EXPECT_EQ(toUnits(std::nan("")), 0);
    EXPECT_EQ(toUnits(1e300), std::numeric_limits<qint64>::max());
    EXPECT_EQ(toUnits(-1e300), std::numeric_limits<qint64>::min());
    EXPECT_EQ(fromUnits(12345), 1.2345);
    EXPECT_EQ(fromUnits(-5000), -0.5);
    EXPECT_EQ(fromUnits(std::numeric_limits<qint64>::min()), -922337203685477.5808);
}

// Ten additions of 0.1 in doubles miss 1.0. Total keeps whole units, so it reaches exactly 10000
// and subtracting 1.0 leaves exactly zero.
TEST(Total, AddsTenthsWithoutDrift)
{
    Total total;
    double naive = 0.0;
    for (int i = 0; i < 10; ++i) {
        total.add(0.1);
        naive += 0.1;
    }
    EXPECT_NE(naive, 1.0);
    EXPECT_EQ(total.units(), 10000);
    EXPECT_EQ(total.value(), 1.0);
    total.subtract(1.0);
    EXPECT_TRUE(total.isZero());
}

struct FormatCase
{
    double value;
    int decimals;
    bool thousands;
    const char *expected;
};

TEST(FormatAmount, GermanNotation)
{
    // Amounts are rounded with roundR before formatting: -0.004 shows no minus sign, 1.005 shows
    // 1,00, and 999.995 carries into a new thousands group.
    const std::vector<FormatCase> cases = {
        {1234.56, 2, false, "1234,56"},
        {1234.56, 2, true, "1.234,56"},
        {-0.5, 2, false, "-0,50"},
        {0.0, 2, false, "0,00"},
        {-0.004, 2, false, "0,00"},
        {1.005, 2, false, "1,00"},
        {0.125, 2, false, "0,13"},
        {999.995, 2, true, "1.000,00"},
        {-1234567.891, 2, true, "-1.234.567,89"},
        {100.0, 2, true, "100,00"},
        {5.0, 0, false, "5"},
        {12.3456, 4, false, "12,3456"},
        {0.05, 2, true, "0,05"},
        {1e20, 2, true, "100.000.000.000.000.000.000,00"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(formatAmount(c.value, c.decimals, c.thousands), QString::fromUtf8(c.expected)) << c.expected;
}

TEST(ParseAmount, AcceptsGermanAmounts)
{
    // Thousand dots are accepted only in groups of three before the comma. A sign, a bare comma
    // part and leading zeros are allowed.
    const std::vector<std::pair<const char *, double>> cases = {
        {"1234,56", 1234.56},   {"1.234,56", 1234.56}, {" -0,50 ", -0.5},  {"12", 12.0},
        {",5", 0.5},            {"12,", 12.0},         {"+3,1", 3.1},      {"1.234.567,89", 1234567.89},
        {"0,125", 0.125},       {"-1.000", -1000.0},   {"007", 7.0},
    };
    for (const auto &[text, expected] : cases) {
        const auto parsed = parseAmount(QString::fromUtf8(text));
        ASSERT_TRUE(parsed.has_value()) << text;
        EXPECT_EQ(*parsed, expected) << text;
    }
}

TEST(ParseAmount, RejectsGarbage)
{
    // Dot decimals, misplaced or empty groups, inner spaces, a doubled or trailing sign,
    // exponents, hex and non-ASCII digits are all refused.
    const char *const cases[] = {"",          " ",       "-",        ",",         "abc",       "12a",  "1,2,3",
                                 "12.34",     "1.23,4",  "1234.567", "1..234",    "1.234.",    "--1",  "1 234",
                                 "- 5",       "1e5",     "0x10",     "12,5-",     "\u0663"};
    for (const char *text : cases)
        EXPECT_FALSE(parseAmount(QString::fromUtf8(text)).has_value()) << text;
}

// Parsing what formatAmount wrote must give back roundR of the original, with or without thousand
// dots.
TEST(ParseAmount, ReadsBackWhatFormatWrote)
{
    for (const double value : {0.0, 0.01, -0.125, 1.005, 2.675, 1234567.891, -99999.995}) {
        for (const bool thousands : {false, true}) {
            const auto parsed = parseAmount(formatAmount(value, 2, thousands));
            ASSERT_TRUE(parsed.has_value()) << value;
            EXPECT_EQ(*parsed, roundR(value)) << value;
        }
    }
}

} // namespace
} // namespace quendo::common
