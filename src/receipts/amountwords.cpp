/*
 * Builds the amount texts the receipt prints: the two-decimal text, its euro and cent parts, and
 * the euros spelled digit by digit.
 */
#include "amountwords.h"

#include "common/money.h"

#include <QStringList>

namespace quendo::receipts {

QString receiptAmountText(double amount)
{
    return common::formatAmount(amount, 2);
}

EuroCents splitEuroCents(const QString &amountText)
{
    // A text of one or two characters has no euro part: "5" gives euros "" and cents "5".
    if (amountText.size() < 3)
        return {{}, amountText.right(2)};
    return {amountText.left(amountText.size() - 3), amountText.right(2)};
}

QString amountInWords(const QString &amountText)
{
    static const QStringList digits{QStringLiteral("null"),  QStringLiteral("eins"),   QStringLiteral("zwei"),
                                    QStringLiteral("drei"),  QStringLiteral("vier"),   QStringLiteral("fünf"),
                                    QStringLiteral("sechs"), QStringLiteral("sieben"), QStringLiteral("acht"),
                                    QStringLiteral("neun")};
    const EuroCents parts = splitEuroCents(amountText);
    QStringList words;
    for (const QChar c : parts.euros)
        words.append(c.isDigit() ? digits.at(c.digitValue()) : QString());
    return words.join(QLatin1Char('*')) + QStringLiteral(" , ") + parts.cents + QStringLiteral("/100");
}

} // namespace quendo::receipts
