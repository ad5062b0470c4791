/*
 * Gathers the account, cost-centre and cost-unit numbers that one fiscal year's registers have
 * booked. bookedNumbers first reads the year's register table into a list of register numbers. It
 * then passes each register's booking table and split table, one at a time, to collect. collect
 * adds the nonzero numeric values of three columns to the matching sets of one shared
 * BookedNumbers. Since the results are sets, a number booked many times appears once.
 */
#include "bookednumbers.h"

#include "app/opentable.h"
#include "entry/linefields.h"
#include "store/tablefiles.h"
#include "store/tables.h"

namespace quendo::masterdata {

namespace {

namespace f = entry::fields;
namespace tables = store::tables;

void collect(const QString &clientDir, const QString &tableName, BookedNumbers &used)
{
    if (!store::tableExists(clientDir, tableName))
        return;
    store::Table lines;
    app::openTable(lines, clientDir, tableName);
    // Each column is looked up once per table; a table without one of the three columns gets a
    // negative position, and that column is skipped row by row while the other two are still read.
    const struct
    {
        int position;
        QSet<qint64> *into;
    } columns[] = {{lines.fieldPosition(f::kKtoNr), &used.konten},
                   {lines.fieldPosition(f::kKstNr), &used.kst},
                   {lines.fieldPosition(f::kI2), &used.ktr}};
    for (lines.first(); !lines.eof(); lines.next()) {
        for (const auto &c : columns) {
            if (c.position < 0)
                continue;
            bool numeric = false;
            // A value of "  0042" becomes 42; an empty or non-numeric value fails the conversion
            // and is left out, as is 0.
            const qint64 number = lines.field(c.position).asString().trimmed().toLongLong(&numeric);
            if (numeric && number != 0)
                c.into->insert(number);
        }
    }
}

} // namespace

BookedNumbers bookedNumbers(const QString &clientDir, const QString &fiscalYear)
{
    BookedNumbers used;
    const QString registerName = tables::registerTable(fiscalYear);
    // An empty year, or a year whose register table is missing, gives three empty sets.
    if (fiscalYear.isEmpty() || !store::tableExists(clientDir, registerName))
        return used;
    // The register numbers are copied into a list inside a block, so the register table object
    // ends before any line table is opened.
    QStringList registers;
    {
        store::Table kassen;
        app::openTable(kassen, clientDir, registerName);
        for (kassen.first(); !kassen.eof(); kassen.next())
            registers.append(kassen.fieldByName(QStringLiteral("Nummer")).asString());
    }
    // A register whose booking or split table is missing adds nothing, because collect returns
    // early.
    for (const QString &nummer : std::as_const(registers)) {
        collect(clientDir, tables::bookingTable(nummer), used);
        collect(clientDir, tables::splitTable(nummer), used);
    }
    return used;
}

} // namespace quendo::masterdata
