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

// Sums the visible lines of the table; the line in edit or insert counts
// with the values of its edit buffer.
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

// Nothing for a line without amount or with another kind.
std::optional<LineAmount> lineAmount(const QVector<store::Value> &values, const BalanceFields &pos);

// Calls f(values) for every line that counts in the balances: the visible
// rows in the table's order, the line in edit or insert with its edit
// buffer; lines marked deleted are left out.
void forEachCountedLine(const LineTable &lines, const std::function<void(const QVector<store::Value> &)> &f);

} // namespace quendo::entry
