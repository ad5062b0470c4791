#pragma once

#include "common/money.h"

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

} // namespace quendo::entry
