#pragma once

#include <QDate>
#include <QString>

#include <optional>

namespace quendo::entry {

// What a cash line's fields can hold, checked where the user or a file hands
// a value in, so that nothing is cut or refused by the store later.

// The widest voucher number the exchange file carries (eleven digits).
inline constexpr qint64 kMaxVoucherNumber = 99'999'999'999;

// True when the text is a whole number (digits, an optional sign) larger
// than kMaxVoucherNumber, however many digits it has.
bool voucherNumberTooLarge(const QString &typed);
// "Die Belegnummer ist zu groß."
QString voucherNumberTooLargeMessage();

// The width of the booking text in the booking table's catalogue.
int lineTextWidth();
// "Der Buchungstext ist länger als 40 Zeichen." for a text that does not fit;
// nothing when it fits.
std::optional<QString> lineTextRefusal(const QString &text);

// Where a voucher date lies against the register it is booked in.
enum class DatePlausibility { Plausible, OutsideFiscalYear, BeforeOpening };

// The fiscal year runs through the calendar year; the register takes no
// lines dated before it was opened (an invalid opening date checks nothing).
DatePlausibility voucherDatePlausibility(const QDate &date, int fiscalYear, const QDate &opening);
// "Das Belegdatum 01.01.2023 liegt außerhalb des Geschäftsjahres 2024." or
// "Das Belegdatum 01.03.2024 liegt vor dem Eröffnungsdatum der Kasse
// (15.03.2024)."; empty when plausible.
QString voucherDateMessage(DatePlausibility plausibility, const QDate &date, int fiscalYear, const QDate &opening);

} // namespace quendo::entry
