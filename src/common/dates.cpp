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
    return twoDigits(date.day()) + QLatin1Char('.') + twoDigits(date.month()) + QLatin1Char('.')
           + QStringLiteral("%1").arg(date.year(), 4, 10, QLatin1Char('0'));
}

QString formatDateTime(const QDateTime &dateTime)
{
    if (!dateTime.isValid())
        return {};
    const QTime time = dateTime.time();
    return formatDate(dateTime.date()) + QLatin1Char(' ') + twoDigits(time.hour()) + QLatin1Char(':')
           + twoDigits(time.minute()) + QLatin1Char(':') + twoDigits(time.second());
}

QString yearMonth(const QDate &date)
{
    if (!date.isValid())
        return {};
    return QStringLiteral("%1").arg(date.year(), 4, 10, QLatin1Char('0')) + twoDigits(date.month());
}

QDate parseDate(const QString &text)
{
    static const QRegularExpression pattern(QStringLiteral("^(\\d{1,2})\\.(\\d{1,2})\\.(\\d{4})$"));
    const auto match = pattern.match(text.trimmed());
    if (!match.hasMatch())
        return {};
    return QDate(match.captured(3).toInt(), match.captured(2).toInt(), match.captured(1).toInt());
}

} // namespace quendo::common
