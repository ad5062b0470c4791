#pragma once

#include "common/money.h"
#include "store/value.h"

#include <QVector>

#include <functional>
#include <optional>

namespace quendo::entry {

class LineTable;

// What the balance panel shows, as integers in 1/10000.
struct Balances
{
    common::Total vortrag;
    common::Total receipts;
    common::Total payments;
    common::Total saldo;
    common::Total voucher; // of the current line's voucher number
    common::Total reconciliation;
    common::Total shortfall;
};

// Sums the lines of the table that are not marked deleted; the line in edit
// or insert counts with the values of its edit buffer. Costs the same however
// many lines the table holds.
Balances computeBalances(const LineTable &lines, double vortrag, double reconciliation);

// A line's gross amount in 1/10000 and whether it is a receipt ("E") or a
// payment ("A").
struct LineAmount
{
    bool receipt = false;
    qint64 units = 0;

    // What the line does to the cash balance.
    qint64 movement() const { return receipt ? units : common::subtractUnits(0, units); }
};

// Field positions of what the balances read from a line.
struct BalanceFields
{
    int ea = -1;
    int brutto = -1;
    int number = -1;
    int l1 = -1;
    int date = -1;

    static BalanceFields of(const LineTable &lines);
};

// Receipts and payments, in 1/10000.
struct LineSums
{
    qint64 receipts = 0;
    qint64 payments = 0;
};

// Counts a line that is not marked deleted into sums (add) or takes it out
// again; returns what it does to the cash balance, or nothing when it does
// not count.
std::optional<qint64> countLine(LineSums &sums, const QVector<store::Value> &values, const BalanceFields &pos,
                                bool add);

// Nothing for a line without amount or with another kind.
std::optional<LineAmount> lineAmount(const QVector<store::Value> &values, const BalanceFields &pos);

// Calls f(values) for every line that counts in the balances: the visible
// rows in the table's order, the line in edit or insert with its edit
// buffer; lines marked deleted are left out.
void forEachCountedLine(const LineTable &lines, const std::function<void(const QVector<store::Value> &)> &f);

} // namespace quendo::entry
