#pragma once

#include "reports/engine/report.h"
#include "store/table.h"

#include <QDate>
#include <QString>

namespace quendo::app {
class Prompts;
struct SessionContext;
} // namespace quendo::app

namespace quendo::counting {

// What the count list prints besides the counts of the scratch row.
struct CountListValues
{
    QString beschreibung;
    QString waehrung;
    qint64 bookUnits = 0;
    qint64 countedUnits = 0;
    QDate printDate;
};

// The printed count list: one band over the single row of the scratch table
// Kasse_Kassensturz.DB, notes and coins with pieces and amounts, counted and
// book balance, the difference with its remark, a signature line.
class CountListReport
{
public:
    CountListReport(const app::SessionContext &session, CountListValues values);

    // Opens the scratch table; a missing one is refused with its warning.
    bool open(app::Prompts &prompts);

    reports::Report &report() { return m_report; }
    static QString missingText() { return QStringLiteral("Die Datei Kassensturz wurde nicht gefunden. Abbruch!"); }

private:
    void buildBands(const app::SessionContext &session);

    CountListValues m_values;
    store::Table m_scratch;
    reports::Report m_report;
};

} // namespace quendo::counting
