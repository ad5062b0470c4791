/*
 * Holds the euro denomination table, largest note first, that the count screen and both reports
 * index by position. It also splits an amount in units into pieces greedily with a rounding
 * threshold per denomination, and formats units with two decimals.
 */
#include "denominations.h"

#include "common/money.h"

namespace quendo::counting {

const std::array<Denomination, kDenominationCount> &denominations()
{
    // Values are in units where 1 Euro is 10,000. Each threshold sits just below its value, so a
    // remainder slightly short of a value still takes that piece.
    static const std::array<Denomination, kDenominationCount> table{{
        {"500 Euro", "500 EUR", "E500E", 5'000'000, 4'999'900, true},
        {"200 Euro", "200 EUR", "E200E", 2'000'000, 1'999'900, true},
        {"100 Euro", "100 EUR", "E100E", 1'000'000, 999'900, true},
        {"50 Euro", "50 EUR", "E050E", 500'000, 499'900, true},
        {"20 Euro", "20 EUR", "E020E", 200'000, 199'900, true},
        {"10 Euro", "10 EUR", "E010E", 100'000, 99'900, true},
        {"5 Euro", "5 EUR", "E005E", 50'000, 49'900, true},
        {"2 Euro", "2 EUR", "E002E", 20'000, 19'900, false},
        {"1 Euro", "1 EUR", "E001E", 10'000, 9'900, false},
        {"50 Cent", "50 Cent", "E050C", 5'000, 4'900, false},
        {"20 Cent", "20 Cent", "E020C", 2'000, 1'900, false},
        {"10 Cent", "10 Cent", "E010C", 1'000, 900, false},
        {"5 Cent", "5 Cent", "E005C", 500, 400, false},
        {"2 Cent", "2 Cent", "E002C", 200, 190, false},
        {"1 Cent", "1 Cent", "E001C", 100, 50, false},
    }};
    return table;
}

Counts denominate(qint64 units)
{
    Counts counts{};
    qint64 remaining = units;
    for (int i = 0; i < kDenominationCount; ++i) {
        const Denomination &d = denominations()[i];
        if (remaining > d.thresholdUnits) {
            // The same as taking one piece at a time while above the threshold.
            const qint64 pieces = (remaining - d.thresholdUnits - 1) / d.units + 1;
            counts[i] = int(pieces);
            remaining -= pieces * d.units;
        }
    }
    return counts;
}

QString amountText(qint64 units)
{
    return common::formatAmount(common::fromUnits(units), 2);
}

} // namespace quendo::counting
