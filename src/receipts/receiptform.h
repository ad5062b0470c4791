#pragma once

#include "clientreceiptdata.h"
#include "receiptvalues.h"

#include "reports/engine/report.h"
#include "store/memtable.h"

namespace quendo::receipts {

// The receipt as a report of the engine: one page with the receipt and,
// below a cut line, the copy to be filed ("Quittungs-Kopie zum Abheften").
// The receipt is the detail band of a one-row data set, the copy its child
// band, so both always print on the same page.
class ReceiptForm
{
public:
    ReceiptForm(const ReceiptValues &values, const ClientReceiptData &client);

    reports::Report &report() { return m_report; }

    static QString title() { return QStringLiteral("Quittung"); }

private:
    void addBlock(reports::Band &band, double top);
    void addCopyHeading(reports::Band &band);

    ReceiptValues m_values;
    ClientReceiptData m_client;
    store::MemTable m_row;
    reports::Report m_report;
};

} // namespace quendo::receipts
