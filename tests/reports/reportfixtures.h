/*
 * Test doubles for report tests: each stands in for a report interface and records what it
 * receives instead of showing, opening or printing anything. The viewer, opener and gauge keep
 * their calls in public lists for a test to check afterwards, and the printer query returns one
 * printer fixed at construction. fillTable builds and fills a memory table whose cursor is left on
 * its first row.
 */
#pragma once

#include "reports/engine/displaylist.h"
#include "reports/engine/reportviewer.h"
#include "reports/gauge.h"
#include "reports/printercheck.h"

#include "store/memtable.h"

#include <QStringList>
#include <QVector>

namespace quendo::test {

// Keeps every report handed to it instead of showing it.
class RecordingViewer : public reports::ReportViewer
{
public:
    void showReport(const reports::DisplayList &list) override { shown.append(list); }
    QVector<reports::DisplayList> shown;
};

// Records every path it is asked to open, in call order.
class RecordingOpener : public reports::DocumentOpener
{
public:
    bool openDocument(const QString &path) override
    {
        opened.append(path);
        // Reports success for each path, so the code under test always continues as if the
        // document opened.
        return true;
    }
    QStringList opened;
};

class FixedPrinter : public reports::PrinterQuery
{
public:
    // Unless a test passes its own printer, this default one is returned by every query.
    explicit FixedPrinter(reports::DefaultPrinter printer = {true, QStringLiteral("Büro")}) : m_printer(printer) {}
    reports::DefaultPrinter defaultPrinter() override { return m_printer; }

private:
    reports::DefaultPrinter m_printer;
};

// Records what the progress box was told.
class RecordingGaugeView : public reports::GaugeView
{
public:
    void openGauge(const QString &caption, int steps) override
    {
        // Each call becomes one readable line; for example openGauge("Drucken", 5) then
        // setGaugePosition(2) records "open Drucken 5", "pos 2".
        calls.append(QStringLiteral("open %1 %2").arg(caption).arg(steps));
    }
    void setGaugePosition(int position) override { calls.append(QStringLiteral("pos %1").arg(position)); }
    void closeGauge() override { calls.append(QStringLiteral("close")); }
    QStringList calls;
};

// An in-memory table "MT1" with text fields, one row per entry of rows
// (values in field order).
inline void fillTable(store::MemTable &table, const QStringList &fields, const QVector<QStringList> &rows)
{
    QVector<store::FieldDef> defs;
    for (const QString &f : fields)
        defs.append({f, store::FieldType::Text, 40, false});
    table.setFieldDefs(defs);
    table.open();
    for (const QStringList &row : rows) {
        table.append();
        // A row shorter than the field list leaves its remaining fields unset.
        for (int i = 0; i < row.size(); ++i)
            table.fieldByName(fields.at(i)).setString(row.at(i));
        table.post();
    }
    // The cursor goes back to the first row so a report reads the table from its start.
    table.first();
}

} // namespace quendo::test
