/*
 * Implements the checks on what a cash line's fields may hold, each with its message. It checks
 * the voucher number's size, the booking text's width as read from the table catalogue, and the
 * voucher date against the fiscal year and the register's opening date.
 */
#include "fieldlimits.h"

#include "linefields.h"

#include "common/dates.h"
#include "store/tables.h"

namespace quendo::entry {

bool voucherNumberTooLarge(const QString &typed)
{
    QString digits = typed.trimmed();
    if (digits.startsWith(QLatin1Char('+')) || digits.startsWith(QLatin1Char('-')))
        digits.remove(0, 1);
    if (digits.isEmpty())
        return false;
    // Any non-digit makes the text no whole number, and this check then answers false.
    for (const QChar c : std::as_const(digits))
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    // Leading zeros are dropped, keeping a single zero, so the lengths compare fairly: "000123"
    // becomes "123".
    while (digits.size() > 1 && digits.startsWith(QLatin1Char('0')))
        digits.remove(0, 1);
    const QString max = QString::number(kMaxVoucherNumber);
    // Digit strings of equal length compare like numbers. For example, "100000000000" (12 digits)
    // is too large by length alone, while "99999999999" equals the maximum and passes.
    return digits.size() > max.size() || (digits.size() == max.size() && digits > max);
}

QString voucherNumberTooLargeMessage()
{
    return QStringLiteral("Die Belegnummer ist zu groß.");
}

int lineTextWidth()
{
    // Computed once, on the first call, from the booking table's field definitions; the name match
    // ignores case. The width is 0 when no such field exists.
    static const int width = [] {
        for (const store::FieldDef &def : store::tables::buchungen().fields)
            if (def.name.compare(fields::kText, Qt::CaseInsensitive) == 0)
                return def.size;
        return 0;
    }();
    return width;
}

std::optional<QString> lineTextRefusal(const QString &text)
{
    const int width = lineTextWidth();
    // A width of 0 (field not found) turns the check off.
    if (width <= 0 || text.size() <= width)
        return std::nullopt;
    return QStringLiteral("Der Buchungstext ist länger als %1 Zeichen.").arg(width);
}

DatePlausibility voucherDatePlausibility(const QDate &date, int fiscalYear, const QDate &opening)
{
    // An invalid or empty date is not judged here and counts as plausible.
    if (!date.isValid())
        return DatePlausibility::Plausible;
    // Only the year is compared: 31.12.2023 against fiscal year 2024 lies outside.
    if (date.year() != fiscalYear)
        return DatePlausibility::OutsideFiscalYear;
    if (opening.isValid() && date < opening)
        return DatePlausibility::BeforeOpening;
    return DatePlausibility::Plausible;
}

QString voucherDateMessage(DatePlausibility plausibility, const QDate &date, int fiscalYear, const QDate &opening)
{
    switch (plausibility) {
    case DatePlausibility::Plausible:
        break;
    case DatePlausibility::OutsideFiscalYear:
        return QStringLiteral("Das Belegdatum %1 liegt außerhalb des Geschäftsjahres %2.")
            .arg(common::formatDate(date))
            .arg(fiscalYear);
    case DatePlausibility::BeforeOpening:
        return QStringLiteral("Das Belegdatum %1 liegt vor dem Eröffnungsdatum der Kasse (%2).")
            .arg(common::formatDate(date), common::formatDate(opening));
    }
    // Plausible falls through to an empty message.
    return {};
}

} // namespace quendo::entry
