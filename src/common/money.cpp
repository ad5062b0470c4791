/*
 * Rounds, converts and formats money amounts without passing through decimal text for the
 * rounding. scaleExactly turns a double into the integer value * 10^decimals, deciding halves on
 * the exact binary value. unscale turns such an integer back into the nearest double. roundTo,
 * toUnits and formatAmount build on this pair, and fromUnits uses unscale alone. addUnits and
 * subtractUnits stop at the qint64 limits, and parseAmount reads German amount text through
 * from_chars.
 */
#include "money.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

namespace quendo::common {

namespace {

// 128 bits hold a 53-bit mantissa times at most 10^15 (below 2^103), even after the left shift of
// up to 11 bits for magnitudes just below 2^64.
__extension__ typedef unsigned __int128 UInt128;
__extension__ typedef __int128 Int128;

// 10^15 is below 2^50, which keeps every product of scaleExactly below 2^103.
constexpr int kMaxDecimals = 15;
// Integers below 2^53 convert to double exactly, so unscale can divide instead of parsing text.
constexpr std::uint64_t kExactIntegerLimit = std::uint64_t{1} << 53;

UInt128 powerOfTen(int n)
{
    UInt128 result = 1;
    for (int i = 0; i < n; ++i)
        result *= 10;
    return result;
}

// |value| * 10^decimals rounded to an integer, halves away from zero, decided
// on the exact binary value. Empty for non-finite values and for magnitudes of
// 2^64 and more, which are whole numbers anyway.
struct Scaled
{
    bool negative = false;
    UInt128 magnitude = 0;
};

std::optional<Scaled> scaleExactly(double value, int decimals)
{
    if (!std::isfinite(value))
        return std::nullopt;
    Scaled scaled;
    scaled.negative = std::signbit(value);
    const double magnitude = std::fabs(value);
    if (magnitude == 0.0)
        return scaled;

    int exponent = 0;
    // frexp gives a fraction in [0.5, 1), so an exponent above 64 means a magnitude of at least
    // 2^64.
    const double fraction = std::frexp(magnitude, &exponent); // magnitude = fraction * 2^exponent
    if (exponent > 64)
        return std::nullopt;
    // magnitude = mantissa / 2^shift with a 53-bit integer mantissa.
    const auto mantissa = static_cast<std::uint64_t>(std::ldexp(fraction, 53));
    const int shift = 53 - exponent;
    const UInt128 product = UInt128{mantissa} * powerOfTen(decimals); // < 2^103

    if (shift <= 0) {
        scaled.magnitude = product << -shift;
        return scaled;
    }
    // Also keeps every later shift below the 128-bit width, since the shift of tiny subnormals
    // reaches past 1000.
    if (shift >= 120) // product / 2^shift < 2^-17: far below a half
        return scaled;
    UInt128 quotient = product >> shift;
    const UInt128 remainder = product - (quotient << shift);
    // A remainder of exactly half rounds up; the sign is kept apart, so this is half away from
    // zero. For 0.125 with 2 decimals: product 100 * 2^52, quotient 12, remainder 2^54, which
    // equals half, so the result is 13.
    const UInt128 half = UInt128{1} << (shift - 1);
    if (remainder >= half)
        ++quotient;
    scaled.magnitude = quotient;
    return scaled;
}

// Digits are prepended one by one, least significant first; zero needs its own case as the loop
// would leave nothing.
std::string decimalDigits(UInt128 number)
{
    if (number == 0)
        return "0";
    std::string digits;
    while (number != 0) {
        digits.insert(digits.begin(), static_cast<char>('0' + static_cast<int>(number % 10)));
        number /= 10;
    }
    return digits;
}

double parseCText(const std::string &text)
{
    double result = 0.0;
    // from_chars does not depend on the locale; on an error result stays 0.0, but only digits and
    // one point reach it here.
    std::from_chars(text.data(), text.data() + text.size(), result);
    return result;
}

// The double nearest to magnitude / 10^decimals, with sign; zero has none.
double unscale(UInt128 magnitude, bool negative, int decimals)
{
    if (magnitude == 0)
        return 0.0;
    double result = 0.0;
    if (magnitude < kExactIntegerLimit) {
        // Both operands are exact, and IEEE division rounds once: the result
        // is the double nearest to the decimal, as a parser would give it.
        result = static_cast<double>(magnitude) / static_cast<double>(powerOfTen(decimals));
    } else {
        // Above 2^53 the integer is written as decimal text and parsed, so the conversion still
        // rounds only once. For digits "12345" with 7 decimals, three zeros are padded in front
        // and the point is inserted, giving "0.0012345".
        std::string digits = decimalDigits(magnitude);
        if (decimals > 0) {
            if (digits.size() <= static_cast<std::size_t>(decimals))
                digits.insert(0, static_cast<std::size_t>(decimals) + 1 - digits.size(), '0');
            digits.insert(digits.size() - static_cast<std::size_t>(decimals), 1, '.');
        }
        result = parseCText(digits);
    }
    return negative ? -result : result;
}

int clampDecimals(int decimals)
{
    // Clamps to 0..15: -3 becomes 0, 20 becomes 15.
    return decimals < 0 ? 0 : (decimals > kMaxDecimals ? kMaxDecimals : decimals);
}

bool isAsciiDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// A dot goes before each digit whose count of remaining digits is a multiple of three: "1234567"
// becomes "1.234.567".
QString groupThousands(const QString &digits)
{
    QString grouped;
    const qsizetype count = digits.size();
    for (qsizetype i = 0; i < count; ++i) {
        if (i > 0 && (count - i) % 3 == 0)
            grouped += QLatin1Char('.');
        grouped += digits.at(i);
    }
    return grouped;
}

} // namespace

double roundTo(double value, int decimals)
{
    decimals = clampDecimals(decimals);
    const auto scaled = scaleExactly(value, decimals);
    // Non-finite values and magnitudes of 2^64 and more are returned as they are.
    if (!scaled)
        return value;
    return unscale(scaled->magnitude, scaled->negative, decimals);
}

double roundR(double value)
{
    return roundTo(value, 2);
}

qint64 toUnits(double value)
{
    constexpr qint64 maxUnits = std::numeric_limits<qint64>::max();
    constexpr qint64 minUnits = std::numeric_limits<qint64>::min();
    if (std::isnan(value))
        return 0;
    const auto scaled = scaleExactly(value, 4);
    // Infinities and magnitudes of 2^64 and more saturate by sign.
    if (!scaled)
        return value < 0 ? minUnits : maxUnits;
    if (scaled->negative) {
        // The qint64 minimum has a magnitude one above the maximum, so a negative value may be one
        // unit larger.
        if (scaled->magnitude > static_cast<UInt128>(maxUnits) + 1)
            return minUnits;
        // Negating in 128 bits keeps magnitude max + 1 from overflowing on its way to the qint64
        // minimum.
        return static_cast<qint64>(-static_cast<Int128>(scaled->magnitude));
    }
    if (scaled->magnitude > static_cast<UInt128>(maxUnits))
        return maxUnits;
    return static_cast<qint64>(scaled->magnitude);
}

qint64 addUnits(qint64 a, qint64 b)
{
    qint64 sum = 0;
    // A sum overflows only when both operands have the same sign, so the sign of b picks the
    // limit.
    if (__builtin_add_overflow(a, b, &sum))
        return b < 0 ? std::numeric_limits<qint64>::min() : std::numeric_limits<qint64>::max();
    return sum;
}

qint64 subtractUnits(qint64 a, qint64 b)
{
    qint64 difference = 0;
    // a - b overflows downward only when b is positive and upward only when b is negative.
    if (__builtin_sub_overflow(a, b, &difference))
        return b > 0 ? std::numeric_limits<qint64>::min() : std::numeric_limits<qint64>::max();
    return difference;
}

bool amountWithinLimit(double value)
{
    if (!std::isfinite(value))
        return false;
    // The limit applies to the amount rounded to cents, so a value that rounds down to
    // 999.999.999,99 still passes.
    const qint64 units = toUnits(roundR(value));
    return units <= kMaxAmountUnits && units >= -kMaxAmountUnits;
}

QString amountTooLargeMessage()
{
    // The maximum is shown through formatAmount with two decimals and thousands dots.
    return QStringLiteral("Der Betrag ist zu groß (höchstens %1).")
        .arg(formatAmount(fromUnits(kMaxAmountUnits), 2, true));
}

double fromUnits(qint64 units)
{
    const bool negative = units < 0;
    // Negating in 128 bits lets the qint64 minimum be turned into its magnitude as well.
    const UInt128 magnitude = negative ? static_cast<UInt128>(-static_cast<Int128>(units))
                                       : static_cast<UInt128>(units);
    return unscale(magnitude, negative, 4);
}

QString formatAmount(double value, int decimals, bool thousands)
{
    decimals = clampDecimals(decimals);
    if (!std::isfinite(value))
        return QString::number(value);

    QString digits;
    bool negative = false;
    if (const auto scaled = scaleExactly(value, decimals)) {
        digits = QString::fromStdString(decimalDigits(scaled->magnitude));
        // A value that rounds to zero loses its sign: -0.004 with 2 decimals gives magnitude 0 and
        // the text "0,00".
        negative = scaled->negative && scaled->magnitude != 0;
        // Zeros are padded so that at least one integer digit remains: magnitude 5 with 2 decimals
        // becomes "005", shown as "0,05".
        if (digits.size() <= decimals)
            digits.prepend(QString(decimals + 1 - digits.size(), QLatin1Char('0')));
    } else {
        // Beyond 2^64 a double is a whole number: its digits plus zero decimals.
        digits = QString::number(std::fabs(value), 'f', 0) + QString(decimals, QLatin1Char('0'));
        negative = value < 0;
    }

    QString integerPart = digits.left(digits.size() - decimals);
    if (thousands)
        integerPart = groupThousands(integerPart);
    QString text = negative ? QStringLiteral("-") : QString();
    text += integerPart;
    if (decimals > 0)
        text += QLatin1Char(',') + digits.right(decimals);
    return text;
}

std::optional<double> parseAmount(const QString &text)
{
    const QString s = text.trimmed();
    qsizetype pos = 0;
    const qsizetype end = s.size();
    bool negative = false;
    // Only one sign character is accepted; a second one stops the digits and is refused below.
    if (pos < end && (s.at(pos) == QLatin1Char('-') || s.at(pos) == QLatin1Char('+'))) {
        negative = s.at(pos) == QLatin1Char('-');
        ++pos;
    }

    std::string number;
    auto takeDigits = [&]() {
        qsizetype count = 0;
        while (pos < end && isAsciiDigit(s.at(pos))) {
            number += static_cast<char>(s.at(pos).unicode());
            ++pos;
            ++count;
        }
        return count;
    };

    const qsizetype leading = takeDigits();
    if (pos < end && s.at(pos) == QLatin1Char('.')) {
        // Thousands dots: a first group of one to three digits, then groups of three.
        if (leading < 1 || leading > 3)
            return std::nullopt;
        while (pos < end && s.at(pos) == QLatin1Char('.')) {
            ++pos;
            if (takeDigits() != 3)
                return std::nullopt;
        }
    }
    // The comma becomes '.' for from_chars; the digits after it may be missing.
    if (pos < end && s.at(pos) == QLatin1Char(',')) {
        ++pos;
        number += '.';
        takeDigits();
    }
    // Trailing characters, a text without digits such as "-", or a lone comma (only ".") are
    // refused.
    if (pos != end || number.empty() || number == ".")
        return std::nullopt;

    double value = 0.0;
    const auto [ptr, ec] = std::from_chars(number.data(), number.data() + number.size(), value);
    if (ec != std::errc() || ptr != number.data() + number.size())
        return std::nullopt;
    // Returning plain 0.0 keeps "-0" and "-0,00" from giving negative zero.
    if (value == 0.0)
        return 0.0;
    return negative ? -value : value;
}

} // namespace quendo::common
