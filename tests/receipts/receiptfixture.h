/*
 * Shared fixture for the receipt tests. It starts from a temporary installation, sets the session
 * to fiscal year 2024 and register kNummer "Hauptkasse", and writes internal number 9996 and place
 * "Musterstadt" into the client's row. Scripted implementations replace the receipt output, the
 * payer and line dialogs, and the printer query, and services() bundles them for the receipt
 * functions. receiptCounter and putReceiptRow read and write the client's row in kFStamm2 keyed by
 * "9996", while openLineTable and fillLine build one-line tables in the booking layout.
 */
#pragma once

#include "receipts/linechooser.h"
#include "receipts/receiptprint.h"
#include "reports/engine/displaylist.h"
#include "reports/printercheck.h"
#include "store/memtable.h"
#include "store/store.h"
#include "store/tables.h"
#include "support/scripteddialogs.h"
#include "support/scriptedprompts.h"
#include "support/tempinstallation.h"

#include <gtest/gtest.h>

#include <QQueue>

#include <optional>

namespace quendo::test {

// The receipt's outputs and dialogs as a test scripts them: the output
// records every receipt and "prints" it when told to.
class RecordingReceiptOutput : public receipts::ReceiptOutput
{
public:
    // Records the list before calling printed, then calls it printTimes times. A value of 0 acts
    // as a preview closed without printing, and 2 acts as printing followed by a file export.
    void showReceipt(const reports::DisplayList &list, const std::function<void()> &printed) override
    {
        shown.append(list);
        for (int i = 0; i < printTimes; ++i)
            printed();
    }
    int printTimes = 1;
    QVector<reports::DisplayList> shown;
};

class ScriptedReceiptDialogs : public receipts::ReceiptDialogs
{
public:
    // Counts every call so the tests can check whether the payer option was honoured.
    QString askPayer() override
    {
        ++payerAsked;
        return payer;
    }
    // Records the caption first. With no scripted row it returns false, as if the user cancelled.
    // Otherwise it selects lineRow and returns whatever take() reports.
    bool chooseLine(receipts::LineChooser &chooser) override
    {
        chooserCaptions.append(chooser.caption());
        if (!lineRow)
            return false;
        chooser.setCurrentRow(*lineRow);
        return chooser.take();
    }
    QString payer;
    int payerAsked = 0;
    std::optional<int> lineRow;
    QStringList chooserCaptions;
};

class FixedPrinter : public reports::PrinterQuery
{
public:
    // Defaults to an available printer named "Drucker". Tests set printer to {false, {}} to make
    // it unavailable.
    reports::DefaultPrinter defaultPrinter() override { return printer; }
    reports::DefaultPrinter printer{true, QStringLiteral("Drucker")};
};

// Client 9996 with internal number 9996 in "Musterstadt", fiscal year 2024,
// register 2403150001 "Hauptkasse".
class ReceiptFixture : public ::testing::Test
{
protected:
    static constexpr const char *kNummer = "2403150001";

    // The client row must be found by ENR before it is edited. Its IENR of 9996 is the key that
    // receiptCounter and putReceiptRow use as INT_FSTAMMNR.
    void SetUp() override
    {
        ASSERT_TRUE(install.isValid());
        session = install.session();
        session.fiscalYear = QStringLiteral("2024");
        session.clientKbz = QStringLiteral("Vorlage");
        session.currentRegister.nummer = QLatin1String(kNummer);
        session.currentRegister.beschreibung = QStringLiteral("Hauptkasse");
        store::Table clients;
        openTable(clients, session.programDir, store::tables::kFStamm);
        ASSERT_TRUE(clients.locate(QStringLiteral("ENR"), {session.clientNr}));
        clients.edit();
        clients.fieldByName(QStringLiteral("IENR")).setString(QStringLiteral("9996"));
        clients.fieldByName(QStringLiteral("ORT")).setString(QStringLiteral("Musterstadt"));
        clients.post();
    }

    // Directory and table name must both be set before open().
    static void openTable(store::Table &t, const QString &dir, const QString &name)
    {
        t.setDirectory(dir);
        t.setTableName(name);
        t.open();
    }

    // I1 of the client's row in Kasse_FStamm2.DB; nothing without a row.
    std::optional<qint64> receiptCounter()
    {
        store::Table t;
        openTable(t, session.programDir, store::tables::kFStamm2);
        if (!t.locate(QStringLiteral("INT_FSTAMMNR"), {QStringLiteral("9996")}))
            return std::nullopt;
        return t.fieldByName(QStringLiteral("I1")).asInteger();
    }

    // Appends a new row for client 9996 rather than updating an existing one. The tests call it
    // before any print.
    void putReceiptRow(qint64 counter, const QString &taxNumber, const QString &vatId)
    {
        store::Table t;
        openTable(t, session.programDir, store::tables::kFStamm2);
        t.append();
        t.fieldByName(QStringLiteral("INT_FSTAMMNR")).setString(QStringLiteral("9996"));
        t.fieldByName(QStringLiteral("SteuerNr")).setString(taxNumber);
        t.fieldByName(QStringLiteral("UstId")).setString(vatId);
        t.fieldByName(QStringLiteral("I1")).setInteger(counter);
        t.post();
    }

    // A line table of the booking layout holding one line.
    struct Line
    {
        // A value of 0 tells fillLine to leave INTNR unset.
        qint64 intNr = 1;
        QDate date{2024, 3, 18};
        qint64 number = 7;
        QString ea = QStringLiteral("E");
        // The defaults add up: net 1037.45 plus tax 197.11 at rate 19 gives gross 1234.56, the
        // figures the form test expects.
        double brutto = 1234.56;
        double netto = 1037.45;
        double mwst = 197.11;
        double satz = 19;
        QString text = QStringLiteral("Spende Sommerfest");
    };
    // Appends and posts one row. It takes a DataSet so that both the in-memory table and on-disk
    // tables can be filled.
    static void fillLine(store::DataSet &t, const Line &l)
    {
        t.append();
        if (l.intNr != 0)
            t.fieldByName(QStringLiteral("INTNR")).setInteger(l.intNr);
        t.fieldByName(QStringLiteral("Belegdatum")).setDate(l.date);
        t.fieldByName(QStringLiteral("BelegNummer")).setInteger(l.number);
        t.fieldByName(QStringLiteral("EA")).setString(l.ea);
        t.fieldByName(QStringLiteral("Brutto")).setFloat(l.brutto);
        t.fieldByName(QStringLiteral("Netto")).setFloat(l.netto);
        t.fieldByName(QStringLiteral("MwStBetrag")).setFloat(l.mwst);
        t.fieldByName(QStringLiteral("MwstSatz")).setFloat(l.satz);
        t.fieldByName(QStringLiteral("BuchungsText")).setString(l.text);
        t.post();
    }
    static void openLineTable(store::MemTable &t)
    {
        // Works on a local copy of the field list, so the shared booking definition is not
        // changed.
        QVector<store::FieldDef> fields = store::tables::buchungen().fields;
        // In memory the internal number is set by the screen, not counted by the table.
        for (store::FieldDef &f : fields) {
            if (f.type == store::FieldType::AutoInc)
                f.type = store::FieldType::Integer;
        }
        t.setFieldDefs(fields);
        t.open();
    }

    // Built from the fixture's members on each call, so it refers to whatever those members hold
    // at that moment.
    receipts::ReceiptServices services() { return {prompts, printer, receiptDialogs, output}; }

    TempInstallation install;
    app::SessionContext session;
    ScriptedPrompts prompts;
    ScriptedDialogs dialogs;
    FixedPrinter printer;
    ScriptedReceiptDialogs receiptDialogs;
    RecordingReceiptOutput output;
};

} // namespace quendo::test
