/*
 * Fills ReceiptValues from cash lines of a data set, always at the set's current row. Voucher data
 * (kind, date, number) and amounts are taken by separate steps. This lets a split line combine its
 * own amounts with the voucher data of the line it splits.
 */
#include "receiptvalues.h"

#include "amountwords.h"

#include "entry/linefields.h"
#include "store/dataset.h"

namespace quendo::receipts {

namespace f = entry::fields;

namespace {

void takeVoucher(ReceiptValues &values, store::DataSet &line, const QDate &today)
{
    // Only an exact "A" counts as a payment. Every other value, including an empty field, becomes
    // "E".
    values.kind = line.fieldByName(f::kEa).asString() == QLatin1String("A") ? QStringLiteral("A") : QStringLiteral("E");
    const QDate date = line.fieldByName(f::kBelegdatum).asDate();
    // A null or invalid voucher date falls back to the date the caller passes as today.
    values.date = date.isValid() ? date : today;
    values.voucherNumber = line.fieldByName(f::kBelegnummer).asString();
}

} // namespace

void takeAmountsOf(ReceiptValues &values, store::DataSet &line)
{
    values.text = line.fieldByName(f::kText).asString();
    values.gross = receiptAmountText(line.fieldByName(f::kBrutto).asFloat());
    // The three amounts go through receiptAmountText, but the tax rate is copied as the stored
    // string.
    values.net = receiptAmountText(line.fieldByName(f::kNetto).asFloat());
    values.tax = receiptAmountText(line.fieldByName(f::kMwstBetrag).asFloat());
    values.taxRate = line.fieldByName(f::kMwstSatz).asString();
}

ReceiptValues valuesOfLine(store::DataSet &line, const QString &registerDescription, const QDate &today)
{
    ReceiptValues values;
    takeVoucher(values, line, today);
    takeAmountsOf(values, line);
    values.registerDescription = registerDescription;
    return values;
}

ReceiptValues valuesOfSplitLine(store::DataSet &splitLine, store::DataSet &lineBeingSplit,
                                const QString &registerDescription, const QDate &today)
{
    ReceiptValues values;
    // The voucher comes from lineBeingSplit and the amounts from splitLine, so the two data sets
    // must each stand on the intended row before this is called.
    takeVoucher(values, lineBeingSplit, today);
    takeAmountsOf(values, splitLine);
    values.registerDescription = registerDescription;
    return values;
}

} // namespace quendo::receipts
