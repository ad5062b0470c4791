#pragma once

#include "common/money.h"

#include <QDate>
#include <QString>
#include <QVector>

#include <optional>

namespace quendo::entry {

class LineTable;

// One line's effect on the cash balance on its voucher date, in 1/10000:
// receipts plus, payments minus.
struct DatedMovement
{
    QDate date;
    qint64 units = 0;
};

// The first day whose closing balance is below zero, with that balance.
struct NegativeBalance
{
    QDate date; // invalid when only lines without a date make it negative
    common::Total balance;
};

// Runs the balance from the carried-forward amount through the movements in
// voucher-date order, a day's lines together, so that a receipt covers a
// payment of the same day. Lines without a date count at the end, on the
// last day with a date. A balance that rounds to zero cents is not negative.
std::optional<NegativeBalance> firstNegativeBalance(common::Total vortrag, QVector<DatedMovement> movements);

// The same for the lines of an entry as a save would write them: the visible
// lines and the one in edit, deleted lines left out.
std::optional<NegativeBalance> firstNegativeBalance(const LineTable &lines, double vortrag);

// "Der Kassenbestand wird am <date> negativ (<amount>)."
QString negativeBalanceWarning(const NegativeBalance &negative);
// The warning, then "Trotzdem speichern?"
QString negativeBalanceQuestion(const NegativeBalance &negative);

} // namespace quendo::entry
