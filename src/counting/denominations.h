#pragma once

#include <QString>
#include <QtGlobal>

#include <array>

namespace quendo::counting {

// Amounts and totals of the count list and the denomination are integers in
// units of 1/10000, so sums of many pieces never drift.
inline constexpr qint64 kUnitsPerCent = 100;

// One euro note or coin, largest first.
struct Denomination
{
    const char *countCaption; // on the count screen: "500 Euro", "50 Cent"
    const char *listCaption;  // in the denomination: "500 EUR", "50 Cent"
    const char *field;        // count field of both scratch tables
    qint64 units;             // face value
    // A piece is taken while the remaining amount is strictly above this;
    // it only matters for fractions of a cent (a remainder above half a cent
    // still takes a 1-cent piece).
    qint64 thresholdUnits;
    bool note;
};

inline constexpr int kDenominationCount = 15;
using Counts = std::array<int, kDenominationCount>;
using Totals = std::array<qint64, kDenominationCount>;

const std::array<Denomination, kDenominationCount> &denominations();

// Splits an amount into notes and coins, largest first; 0 or a negative
// amount takes no piece.
Counts denominate(qint64 units);

// "1234,50": two decimals, decimal comma, no thousands separator.
QString amountText(qint64 units);

} // namespace quendo::counting
