#pragma once

#include "denominations.h"

#include "reports/engine/report.h"
#include "store/table.h"

namespace quendo::app {
class Prompts;
struct SessionContext;
} // namespace quendo::app

namespace quendo::counting {

// The printed denomination: one line per amount of the scratch table
// Kasse_Stueckelung.DB in LFNR order with its pieces, grouped by client, and
// in the group footer the total and the pieces of all amounts as the split
// counted them.
class DenominationListReport
{
public:
    DenominationListReport(const app::SessionContext &session, qint64 totalUnits, const Totals &pieceTotals);

    // Opens the scratch table; a missing one is refused with its warning.
    bool open(app::Prompts &prompts);

    reports::Report &report() { return m_report; }
    static QString missingText()
    {
        return QStringLiteral("Die Datei Betragsaufteilung wurde nicht gefunden. Abbruch!");
    }

private:
    void buildBands(const app::SessionContext &session);

    qint64 m_totalUnits;
    Totals m_pieceTotals;
    store::Table m_table;
    reports::Report m_report;
};

} // namespace quendo::counting
