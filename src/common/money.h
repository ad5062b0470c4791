#pragma once

#include <QString>
#include <QtGlobal>

#include <optional>

namespace quendo::common {

// Amounts are kept as doubles, but every computed amount is rounded to whole
// cents, halves away from zero. The half is judged on the exact binary value
// of the double, so 1.005 (stored as 1.00499999...) rounds down to 1.00 while
// 0.125 (stored exactly) rounds up to 0.13. The result is the double nearest
// to the rounded decimal, i.e. what parsing the two-decimal text would give.
double roundR(double value);

// The same rounding to 0..15 decimals (other counts are clamped into that
// range). Non-finite values are returned unchanged; so are values too large to
// carry a fraction.
double roundTo(double value, int decimals);

// Running totals are kept as integers in units of 1/10000.
inline constexpr qint64 kUnitsPerOne = 10000;

// value * 10000 rounded like roundR; saturates at the qint64 limits; 0 for NaN.
qint64 toUnits(double value);
// The double nearest to units / 10000.
double fromUnits(qint64 units);

// Sums of units that stop at the qint64 limits instead of wrapping round to
// the other sign.
qint64 addUnits(qint64 a, qint64 b);
qint64 subtractUnits(qint64 a, qint64 b);

// The largest amount a single line may carry, in either direction. It keeps
// every running total of a register far inside the range of the units.
inline constexpr qint64 kMaxAmountUnits = 9'999'999'999'900; // 999.999.999,99
// True when the amount rounds (like roundR) to at most 999.999.999,99 in
// magnitude; false for NaN and infinities.
bool amountWithinLimit(double value);
// "Der Betrag ist zu groß (höchstens 999.999.999,99)."
QString amountTooLargeMessage();

// A running total in 1/10000 units, so that long columns add up without drift.
class Total
{
public:
    Total() = default;
    explicit Total(qint64 units) : m_units(units) {}

    void add(double amount) { m_units = addUnits(m_units, toUnits(amount)); }
    void subtract(double amount) { m_units = subtractUnits(m_units, toUnits(amount)); }
    Total &operator+=(const Total &other)
    {
        m_units = addUnits(m_units, other.m_units);
        return *this;
    }

    qint64 units() const { return m_units; }
    double value() const { return fromUnits(m_units); }
    bool isZero() const { return m_units == 0; }

    friend bool operator==(const Total &, const Total &) = default;

private:
    qint64 m_units = 0;
};

// German amount text: decimal comma, optional dots between thousands, leading
// minus; "1234,56", "1.234,56", "-0,50". Rounded like roundTo; a value that
// rounds to zero is shown without sign.
QString formatAmount(double value, int decimals = 2, bool thousands = false);

// Reads a German amount text: optional blanks around, optional leading minus
// or plus, digits with optional thousands dots in groups of three ("1.234"),
// optional decimal comma with digits. Anything else yields nothing.
std::optional<double> parseAmount(const QString &text);

} // namespace quendo::common
