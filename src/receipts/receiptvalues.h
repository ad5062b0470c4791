#pragma once

#include <QDate>
#include <QString>

namespace quendo::store {
class DataSet;
}

namespace quendo::receipts {

// What the caller fills in before the receipt form is prepared.
struct ReceiptValues
{
    QString kind; // "A" for a payment, "E" otherwise
    QDate date;
    QString voucherNumber;
    QString text;
    QString gross; // two fixed decimals, decimal comma
    QString net;
    QString tax;
    QString taxRate;
    QString registerDescription;
    QString payer;
};

// A cash line (of the entry screen's memory table, or a stored one) at the
// data set's current row; an empty voucher date prints as today.
ReceiptValues valuesOfLine(store::DataSet &line, const QString &registerDescription, const QDate &today);

// Text, amounts and tax rate of the line at the data set's current row.
void takeAmountsOf(ReceiptValues &values, store::DataSet &line);

// A split line: its own text and amounts, with kind, voucher date and
// voucher number of the line being split.
ReceiptValues valuesOfSplitLine(store::DataSet &splitLine, store::DataSet &lineBeingSplit,
                                const QString &registerDescription, const QDate &today);

} // namespace quendo::receipts
