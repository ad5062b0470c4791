#pragma once

#include "reports/engine/rowset.h"

#include "store/fielddef.h"

#include <QChar>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVector>

namespace quendo::reports {

using RowValues = RowSet::Values;

// Positions of the cash-line fields the register reports read; -1 for a
// field the table does not have.
struct BookingFields
{
    explicit BookingFields(const QVector<store::FieldDef> &fields);

    int intNr, ktoStamm, ktoNr, zeile, belegdatum, belegnummer, belegnummer2, ea, text, netto, mwstSchl, mwstSchl2,
        mwstSatz, mwstBetrag, mwstSatzA, brutto, waehrung, kstNr, a1, a2, i2, sPeriode, bezBelNr;
};

// The stored lines of one register with its split lines, as the last save of
// the entry screen left them.
struct RegisterBooking
{
    QVector<store::FieldDef> fields;
    QVector<RowValues> lines; // in the order read
    bool hasSplitTable = false;
    // Split lines in the booking layout, by the voucher key BelegNummer2.
    QHash<QString, QVector<RowValues>> splitLines;

    BookingFields positions() const { return BookingFields(fields); }
    // A line that was split: A1 is filled.
    bool isSplit(const RowValues &line) const;
    // The split lines of a line; empty without split table or voucher key.
    QVector<RowValues> splitLinesOf(const RowValues &line) const;
};

// Reads the booking table of the register in the order given (field names
// joined by ";") and its split table when there is one. keep names the
// fields to hold, every field when empty: a report of a large register holds
// only what it shows. StoreError passes.
RegisterBooking readRegisterBooking(const QString &clientDir, const QString &nummer, const QString &order,
                                    const QStringList &keep = {});

// Every line, a split line replaced by its split lines, each marked "JA" in
// A1 and carrying the line's kind, line number, voucher number and date. A
// split line whose split table or voucher key is missing gives no row.
QVector<RowValues> linesWithSplitsInPlace(const RegisterBooking &booking);

// Cash protocol order: account, then voucher number.
void sortByAccount(QVector<RowValues> &rows, const BookingFields &f);
// Tax evaluation order: MwStSchl2, then tax key.
void sortByTaxKey(QVector<RowValues> &rows, const BookingFields &f);
// Cash report order: "A" by voucher number, otherwise by line number.
void sortForCashReport(QVector<RowValues> &rows, const BookingFields &f, QChar sort);

// The one row of a cash report without lines: Zeile -999.
RowValues placeholderRow(const RegisterBooking &booking);
inline constexpr qint64 kPlaceholderZeile = -999;

// Reading a value of a row, or of the current row of a data set; a position
// of -1 reads as empty.
QString valueText(const store::Value &value);
double valueAmount(const store::Value &value);
QString text(const RowValues &row, int position);
double amount(const RowValues &row, int position);
qint64 integer(const RowValues &row, int position);
QString text(const store::DataSet &row, int position);
double amount(const store::DataSet &row, int position);

} // namespace quendo::reports
