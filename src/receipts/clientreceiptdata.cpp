/*
 * Reads and advances the per-client receipt data in the second client table, keyed by the client's
 * internal number. readClientReceiptData starts from the session's values, takes internal number
 * and town from the client table when a row matches the session's client number, then reads
 * counter, tax number and VAT id. advanceReceiptNumber raises that counter afterwards. Both open
 * the table on the INT_FSTAMMNR index, so findKey searches by internal number.
 */
#include "clientreceiptdata.h"

#include "app/sessioncontext.h"
#include "store/store.h"
#include "store/tables.h"

namespace quendo::receipts {

namespace tables = store::tables;

namespace {

const QString kLink = QStringLiteral("INT_FSTAMMNR");
const QString kCounter = QStringLiteral("I1");

void openReceiptTable(store::Table &table, const QString &programDir)
{
    table.setDirectory(programDir);
    table.setTableName(tables::kFStamm2);
    table.setIndexName(kLink);
    table.open();
}

} // namespace

ClientReceiptData readClientReceiptData(const app::SessionContext &session)
{
    ClientReceiptData data;
    data.internalNumber = session.clientIenr;
    data.town = session.clientOrt;
    data.name = session.clientKbz;
    data.user = session.userKbz;
    // The client table overrides the session values only when a row with ENR equal to the
    // session's client number is found. An empty IENR in that row then empties the internal
    // number, and the early return below follows.
    if (store::tableExists(session.programDir, tables::kFStamm)) {
        store::Table clients;
        clients.setDirectory(session.programDir);
        clients.setTableName(tables::kFStamm);
        clients.open();
        if (clients.locate(QStringLiteral("ENR"), {session.clientNr})) {
            data.internalNumber = clients.fieldByName(QStringLiteral("IENR")).asString();
            data.town = clients.fieldByName(QStringLiteral("ORT")).asString();
        }
    }
    if (data.internalNumber.isEmpty() || !store::tableExists(session.programDir, tables::kFStamm2))
        return data;
    store::Table receipts;
    openReceiptTable(receipts, session.programDir);
    if (receipts.findKey({data.internalNumber})) {
        data.receiptNumber = receipts.fieldByName(kCounter).asInteger();
        data.taxNumber = receipts.fieldByName(QStringLiteral("SteuerNr")).asString();
        data.vatId = receipts.fieldByName(QStringLiteral("UstId")).asString();
    }
    return data;
}

bool advanceReceiptNumber(const QString &programDir, const QString &internalNumber)
{
    if (internalNumber.isEmpty() || !store::tableExists(programDir, tables::kFStamm2))
        return false;
    store::Table receipts;
    openReceiptTable(receipts, programDir);
    // An existing row counts on from its stored value, 41 to 42 for example; a client without a
    // row starts at 1.
    if (receipts.findKey({internalNumber})) {
        receipts.edit();
        store::Field counter = receipts.fieldByName(kCounter);
        counter.setInteger(counter.asInteger() + 1);
    } else {
        receipts.append();
        receipts.fieldByName(kLink).setString(internalNumber);
        receipts.fieldByName(kCounter).setInteger(1);
    }
    if (receipts.post())
        return true;
    // A failed post is cancelled, so the table leaves edit or insert state without having counted.
    receipts.cancel();
    return false;
}

} // namespace quendo::receipts
