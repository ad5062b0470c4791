/*
 * Finds the first day on which the running cash balance closes below zero and builds the German
 * warning and save question for it. The LineTable overload collects each counted line's voucher
 * date and movement and passes them, with the carried-forward amount in units, to the core
 * overload, which sorts by date and checks the balance only at each day's end.
 */
#include "negativebalance.h"

#include "balances.h"
#include "linetable.h"

#include "common/dates.h"
#include "store/convert.h"

#include <algorithm>

namespace quendo::entry {

std::optional<NegativeBalance> firstNegativeBalance(common::Total vortrag, QVector<DatedMovement> movements)
{
    QDate lastDate;
    for (const DatedMovement &m : movements)
        if (m.date.isValid() && (!lastDate.isValid() || m.date > lastDate))
            lastDate = m.date;
    // Undated lines take the latest valid date; with no dated line at all they stay invalid.
    for (DatedMovement &m : movements)
        if (!m.date.isValid())
            m.date = lastDate;
    // The order within a day does not matter, since the balance is judged only when the day ends.
    std::stable_sort(movements.begin(), movements.end(),
                     [](const DatedMovement &a, const DatedMovement &b) { return a.date < b.date; });

    qint64 balance = vortrag.units();
    for (qsizetype i = 0; i < movements.size(); ++i) {
        balance = common::addUnits(balance, movements.at(i).units);
        // Carried forward 0, then on the same day -50.00 and +80.00: after the first the balance
        // is -50.00 but the day has not ended; at its end it is +30.00, so no negative day.
        const bool dayEnds = i + 1 == movements.size() || movements.at(i + 1).date != movements.at(i).date;
        // Judged in whole cents like the balance panel's notice.
        if (dayEnds && common::roundR(common::fromUnits(balance)) < 0.0)
            return NegativeBalance{movements.at(i).date, common::Total(balance)};
    }
    return std::nullopt;
}

std::optional<NegativeBalance> firstNegativeBalance(const LineTable &lines, double vortrag)
{
    const BalanceFields pos = BalanceFields::of(lines);
    QVector<DatedMovement> movements;
    forEachCountedLine(lines, [&](const QVector<store::Value> &values) {
        if (const std::optional<LineAmount> amount = lineAmount(values, pos))
            movements.append({store::storedDate(values.at(pos.date)), amount->movement()});
    });
    return firstNegativeBalance(common::Total(common::toUnits(vortrag)), std::move(movements));
}

QString negativeBalanceWarning(const NegativeBalance &negative)
{
    return QStringLiteral("Der Kassenbestand wird am %1 negativ (%2).")
        .arg(common::formatDate(negative.date), common::formatAmount(negative.balance.value()));
}

QString negativeBalanceQuestion(const NegativeBalance &negative)
{
    return negativeBalanceWarning(negative) + QStringLiteral(" Trotzdem speichern?");
}

} // namespace quendo::entry
