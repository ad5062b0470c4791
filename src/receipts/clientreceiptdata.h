#pragma once

#include <QString>

namespace quendo::app {
struct SessionContext;
}

namespace quendo::receipts {

// What the receipt form prints about the client.
struct ClientReceiptData
{
    QString internalNumber; // IENR; empty when unknown
    QString town;           // ORT
    QString name;           // the short name the status bar shows
    QString user;
    qint64 receiptNumber = 0; // I1 of Kasse_FStamm2.DB: the number this receipt gets
    QString taxNumber;
    QString vatId;
};

// The client of the session: internal number and town from the client table
// (the session's own values when it has no row), receipt number, tax number
// and VAT id from Kasse_FStamm2.DB. Without that table, an internal number or
// a row there: number 0 and both identifications empty.
ClientReceiptData readClientReceiptData(const app::SessionContext &session);

// After a receipt has been printed: raises I1 of the client's row by one, or
// appends the row with I1 = 1. False, and nothing written, without the table
// or without an internal number. Store errors pass through.
bool advanceReceiptNumber(const QString &programDir, const QString &internalNumber);

} // namespace quendo::receipts
