#pragma once

#include <QString>

namespace quendo::receipts {

// An amount as the receipt prints it: two fixed decimals, decimal comma, no
// thousands separators ("1234,56", "-0,50").
QString receiptAmountText(double amount);

// The amount text cut into euros (every character before the last three) and
// cents (the last two).
struct EuroCents
{
    QString euros;
    QString cents;
};
EuroCents splitEuroCents(const QString &amountText);

// Every character of the euros as a word, joined with "*", then " , " + cents
// + "/100": "1234,56" gives "eins*zwei*drei*vier , 56/100". A minus sign is
// an empty word, so a negative amount begins with "*".
QString amountInWords(const QString &amountText);

} // namespace quendo::receipts
