/*
 * Formats and parses dates in a fixed day.month.year form, building the digits by hand with zero
 * padding instead of using a locale. Formatting returns an empty string for invalid input. Parsing
 * tries the four-digit-year forms first and falls back to a two-digit year placed relative to a
 * reference year.
 */
#include "dates.h"

#include <QRegularExpression>

namespace quendo::common {

namespace {

QString twoDigits(int number)
{
    return QStringLiteral("%1").arg(number, 2, 10, QLatin1Char('0'));
}

} // namespace

QString formatDate(const QDate &date)
{
    if (!date.isValid())
        return {};
    return twoDigits(date.day()) + QLatin1Char('.') + twoDigits(date.month()) + QLatin1Char('.') +
           QStringLiteral("%1").arg(date.year(), 4, 10, QLatin1Char('0'));
}

QString formatDateTime(const QDateTime &dateTime)
{
    if (!dateTime.isValid())
        return {};
    const QTime time = dateTime.time();
    return formatDate(dateTime.date()) + QLatin1Char(' ') + twoDigits(time.hour()) + QLatin1Char(':') +
           twoDigits(time.minute()) + QLatin1Char(':') + twoDigits(time.second());
}

QString yearMonth(const QDate &date)
{
    if (!date.isValid())
        return {};
    return QStringLiteral("%1").arg(date.year(), 4, 10, QLatin1Char('0')) + twoDigits(date.month());
}

QDate parseDate(const QString &text, int referenceYear)
{
    static const QRegularExpression dotted(QStringLiteral("^(\\d{1,2})\\.(\\d{1,2})\\.(\\d{4})$"));
    static const QRegularExpression shortYear(QStringLiteral("^(\\d{2})\\.(\\d{2})\\.(\\d{2})$"));
    static const QRegularExpression digitsOnly(QStringLiteral("^(\\d{2})(\\d{2})(\\d{4})$"));
    const QString t = text.trimmed();
    // Both patterns are anchored, so "15.03.24" matches neither and reaches the two-digit-year
    // form below.
    for (const QRegularExpression *pattern : {&dotted, &digitsOnly}) {
        const auto match = pattern->match(t);
        if (match.hasMatch())
            return QDate(match.captured(3).toInt(), match.captured(2).toInt(), match.captured(1).toInt());
    }
    const auto match = shortYear.match(t);
    if (!match.hasMatch())
        return {};
    // A two-digit year is taken from the hundred years that end with the
    // reference year.
    int year = 1900 + match.captured(3).toInt();
    // With "15.03.24" and reference 2024: 1924 plus 100 times (2024 - 1924) / 100 gives 2024.
    // "01.01.99" gives 1999, since (2024 - 1999) / 100 is 0.
    year += 100 * ((referenceYear - year) / 100);
    return QDate(year, match.captured(2).toInt(), match.captured(1).toInt());
}

} // namespace quendo::common
