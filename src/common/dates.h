#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>

namespace quendo::common {

// The program writes dates itself instead of following the desktop's locale:
// every file and screen uses dd.mm.yyyy.

// "15.03.2024"; empty for an invalid date.
QString formatDate(const QDate &date);
// "15.03.2024 09:05:07"; empty for an invalid date and time.
QString formatDateTime(const QDateTime &dateTime);
// "YYYYMM" of the date, as monthly file names use it ("202403").
QString yearMonth(const QDate &date);

// Reads a typed date, blanks around ignored: "15.03.2024" (day and month may
// have one digit), "15032024", and "15.03.24", whose year is the last one
// ending in those digits that is not after referenceYear. An invalid QDate for
// anything else.
QDate parseDate(const QString &text, int referenceYear = QDate::currentDate().year());

} // namespace quendo::common
