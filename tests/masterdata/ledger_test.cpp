/*
 * Tests the ledger screens: LedgerMaster for accounts, cost centres and cost units; LedgerChoice
 * for picking an account into the session; and TaxMaster and TaxChoice for tax keys. Each test
 * runs on a temporary installation with a data module. emptyTable clears a table directly through
 * store::Table, and addEntry inserts and saves through the master, so the master's defaults and
 * checks apply. The tests check insert defaults, locks on used entries, prompt and syslog texts,
 * session.status, the values handed back, and the journal entries that saves write.
 */
#include "app/datamodule.h"
#include "masterdata/ledgerchoice.h"
#include "masterdata/ledgermaster.h"
#include "masterdata/taxmaster.h"
#include "store/changejournal.h"
#include "store/store.h"
#include "store/tables.h"
#include "support/journalrows.h"
#include "support/recordingsyslog.h"
#include "support/scriptedprompts.h"
#include "support/tempinstallation.h"

#include <gtest/gtest.h>

using namespace quendo;
using namespace quendo::masterdata;
using quendo::test::ScriptedPrompts;

namespace {

class LedgerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(install.isValid());
        session = install.session();
        session.clientDir = install.clientDir();
        dataModule = std::make_unique<app::TDatamodule1>(session, prompts, sysLog);
    }

    // The table is opened directly, without a master, and emptied, so numbering and choice tests
    // start from a known empty state.
    void emptyTable(const QString &name)
    {
        store::Table t;
        t.setDirectory(session.clientDir);
        t.setTableName(name);
        t.open();
        t.emptyTable();
    }

    // A nonzero bebucht marks the entry as used, which makes lock() protect it. The ASSERT on ok()
    // ends only this helper on failure, so callers keep running after a failed save.
    void addEntry(LedgerMaster &m, qint64 nr, const QString &art, const QString &name, qint64 bebucht = 0)
    {
        m.insert();
        m.table().fieldByName("KTONR").setInteger(nr);
        m.table().fieldByName("KTOART").setString(art);
        m.table().fieldByName("LBZ1").setString(name);
        m.table().fieldByName("Bebucht").setInteger(bebucht);
        ASSERT_TRUE(m.ok());
    }

    test::TempInstallation install;
    app::SessionContext session;
    ScriptedPrompts prompts;
    test::RecordingSysLog sysLog;
    std::unique_ptr<app::TDatamodule1> dataModule;
};

} // namespace

// On an empty table, insert proposes number 1 and kind "00". After 4980 of kind "01", it proposes
// 4981 and "01": one above the highest number, with that account's kind.
TEST_F(LedgerTest, NewAccountContinuesNumberAndKindOfTheHighestAccount)
{
    emptyTable(store::tables::kKonten);
    LedgerMaster accounts(Ledger::Konten, session, prompts, sysLog, *dataModule);
    ASSERT_TRUE(accounts.open());
    EXPECT_EQ(accounts.caption(), "Bearbeiten Kontenstamm - Mandant 9996 Benutzer ADMIN");
    accounts.insert();
    EXPECT_EQ(accounts.table().fieldByName("KTONR").asInteger(), 1);
    EXPECT_EQ(accounts.table().fieldByName("KTOART").asString(), "00");
    prompts.answerNo();
    accounts.cancel(); // nothing typed yet: still a pending row, so the question comes
    EXPECT_EQ(prompts.texts(), QStringList{"Änderungen speichern?"});
    EXPECT_TRUE(accounts.table().isEmpty());
    prompts.clear();

    addEntry(accounts, 4980, "01", "Kunde");
    accounts.insert();
    EXPECT_EQ(accounts.table().fieldByName("KTONR").asInteger(), 4981);
    EXPECT_EQ(accounts.table().fieldByName("KTOART").asString(), "01");

    // "Bezeichnung 1" fills both names when the name is empty.
    accounts.table().fieldByName("KBZ").setString("Kasse 2");
    accounts.leaveBezeichnung1();
    EXPECT_EQ(accounts.table().fieldByName("LBZ1").asString(), "Kasse 2");
    EXPECT_EQ(accounts.table().fieldByName("LBZ2").asString(), "Kasse 2");
    // The cost-unit box follows the KST flag of the current row: off until KST is set to true.
    EXPECT_FALSE(accounts.costUnitBoxEnabled());
    accounts.table().fieldByName("KST").setBoolean(true);
    EXPECT_TRUE(accounts.costUnitBoxEnabled());
    ASSERT_TRUE(accounts.ok());

    // Column 0 sorts by KTONR, and the index field names show it.
    EXPECT_TRUE(accounts.sortByColumn(0));
    EXPECT_EQ(accounts.table().indexFieldNames(), "KTONR");
}

// Cost centre 500, booked 3 times, cannot be deleted, and both its number and its name are
// read-only. Centre 501, never booked, is deleted after a Yes. Cost centres are saved with kind
// "9" even when the kind was left empty. Column 5 is not sortable. Print start and end each write
// one syslog line.
TEST_F(LedgerTest, UsedCostCentresAreLockedAndSavedWithTheirKind)
{
    LedgerMaster kst(Ledger::Kst, session, prompts, sysLog, *dataModule);
    ASSERT_TRUE(kst.open());
    addEntry(kst, 500, "", "Verwaltung", 3);
    addEntry(kst, 501, "", "Vertrieb", 0);
    EXPECT_EQ(kst.table().fieldByName("KTOART").asString(), "9"); // set before saving

    ASSERT_TRUE(kst.table().findKey({500}));
    LedgerMaster::Lock lock = kst.lock();
    EXPECT_FALSE(lock.canDelete);
    EXPECT_TRUE(lock.numberReadOnly);
    EXPECT_TRUE(lock.nameReadOnly);
    EXPECT_FALSE(kst.deleteCurrent());

    ASSERT_TRUE(kst.table().findKey({501}));
    lock = kst.lock();
    EXPECT_TRUE(lock.canDelete);
    EXPECT_FALSE(lock.numberReadOnly);
    prompts.answerYes();
    EXPECT_TRUE(kst.deleteCurrent());
    EXPECT_FALSE(kst.table().findKey({501}));
    EXPECT_FALSE(kst.sortByColumn(5));

    EXPECT_TRUE(kst.prepareForPrint());
    kst.printStarted();
    kst.printEnded();
    EXPECT_EQ(sysLog.lines(), QStringList({"Programmstart : KST-Druck", "Programmende : KST-Druck"}));
}

// With the cost-unit table gone, both the master and the choice abort, each with the same message,
// and the choice sets session.status to -1. An empty account table makes the account choice fail
// with "Keine Konten gefunden!".
TEST_F(LedgerTest, MissingTablesEndScreensAndChoices)
{
    store::deleteTable(session.clientDir, store::tables::kKtr);
    LedgerMaster ktr(Ledger::Ktr, session, prompts, sysLog, *dataModule);
    EXPECT_FALSE(ktr.open());
    LedgerChoice choice(Ledger::Ktr, session, prompts);
    EXPECT_FALSE(choice.open());
    EXPECT_EQ(prompts.texts(), QStringList({"Die Datei Kostenträger wurde nicht gefunden. Abbruch.",
                                            "Die Datei Kostenträger wurde nicht gefunden. Abbruch."}));
    EXPECT_EQ(session.status, -1);

    emptyTable(store::tables::kKonten);
    prompts.clear();
    LedgerChoice accounts(Ledger::Konten, session, prompts);
    EXPECT_FALSE(accounts.open());
    EXPECT_EQ(prompts.texts(), QStringList{"Keine Konten gefunden!"});
}

// There are nine account groups, and index 2 is "02 Personenkonten". Filtering to that group
// leaves the single kind-02 account. choose copies its number, kind and name into
// session.chosenAccount and sets status 1. Text search finds "Bürobedarf" from lower-case "büro".
// After sorting by column 0, the number search "49" lands on 4910.
TEST_F(LedgerTest, AccountChoiceFiltersByGroupSearchesAndHandsBack)
{
    LedgerMaster accounts(Ledger::Konten, session, prompts, sysLog, *dataModule);
    ASSERT_TRUE(accounts.open());
    addEntry(accounts, 70001, "02", "Lieferant Meier");
    addEntry(accounts, 10001, "01", "Kunde Schulz");
    accounts.table().close();

    LedgerChoice choice(Ledger::Konten, session, prompts);
    ASSERT_TRUE(choice.open());
    EXPECT_EQ(LedgerChoice::accountGroups().size(), 9);
    EXPECT_EQ(LedgerChoice::accountGroups().at(2), "02 Personenkonten");
    choice.chooseAccountGroup("02 Personenkonten");
    EXPECT_EQ(choice.table().recordCount(), 1);
    ASSERT_TRUE(choice.choose());
    EXPECT_EQ(session.chosenAccount.ktoNr, "70001");
    EXPECT_EQ(session.chosenAccount.ktoArt, "02");
    EXPECT_EQ(session.chosenAccount.lbz1, "Lieferant Meier");
    EXPECT_EQ(session.status, 1);

    choice.chooseAccountGroup("00 Sachkonten");
    EXPECT_TRUE(choice.search("büro"));
    EXPECT_EQ(choice.table().fieldByName("LBZ1").asString(), "Bürobedarf");
    EXPECT_TRUE(choice.sortByColumn(0));
    EXPECT_TRUE(choice.search("49"));
    EXPECT_EQ(choice.table().fieldByName("KTONR").asString(), "4910");
}

TEST_F(LedgerTest, TaxKeysNumberingRatesAndKindRewrite)
{
    struct RateCase
    {
        QString typed;
        QString shown;
        bool reset;
    };
    for (const RateCase &c : {RateCase{"119", "0,00", true}, RateCase{"7,5", "7,50", false}, RateCase{"", "0,00", true},
                              RateCase{"100", "100,00", false}, RateCase{"-1", "0,00", true}}) {
        // checkRate accepts 0 up to 100 inclusive. It shows 7,5 as 7,50 and 100 as 100,00, and
        // resets 119, empty input and -1 to 0,00.
        const auto [shown, reset] = TaxMaster::checkRate(c.typed);
        EXPECT_EQ(shown, c.shown) << c.typed.toStdString();
        EXPECT_EQ(reset, c.reset) << c.typed.toStdString();
    }
    // Rate input keeps only digits and the comma ("1a9,5%" becomes "19,5"); account input keeps
    // only digits.
    EXPECT_EQ(TaxMaster::filterRateInput("1a9,5%"), "19,5");
    EXPECT_EQ(TaxMaster::filterAccountInput("17-76x"), "1776");

    TaxMaster tax(session, prompts, sysLog, *dataModule);
    ASSERT_TRUE(tax.open());
    // After key 12, insert proposes 13 with KZ "V". A rate of 119 is reset, leaving N1 at 0. On
    // save, A1 becomes KZ followed by Nummer padded to ten digits ("V" + "0000000013"), and
    // changing KZ to "U" rewrites it to U0000000013.
    tax.insert();
    tax.table().fieldByName("Nummer").setInteger(12);
    tax.table().fieldByName("Beschreibung").setString("Sonder");
    ASSERT_TRUE(tax.ok());
    tax.insert();
    EXPECT_EQ(tax.table().fieldByName("Nummer").asInteger(), 13);
    EXPECT_EQ(tax.table().fieldByName("KZ").asString(), "V");
    tax.table().fieldByName("Beschreibung").setString("Sonder 2");
    EXPECT_TRUE(tax.leaveRate("N1", "119"));
    EXPECT_EQ(tax.table().fieldByName("N1").asFloat(), 0.0);
    ASSERT_TRUE(tax.ok());
    EXPECT_EQ(tax.table().fieldByName("A1").asString(), "V0000000013");

    tax.table().edit();
    tax.table().fieldByName("KZ").setString("U");
    ASSERT_TRUE(tax.ok());
    EXPECT_EQ(tax.table().fieldByName("A1").asString(), "U0000000013");

    prompts.answerYes();
    ASSERT_TRUE(tax.deleteCurrent());
    // The deletion log line names the key's Nummer and Beschreibung.
    EXPECT_EQ(sysLog.lines().last(), "Steuersatz 13 Sonder 2 gelöscht!");
}

// positionOn moves to an existing account number. Empty, "0", unknown and non-numeric presets
// return false and leave the cursor on the first row.
TEST_F(LedgerTest, ChoiceOpensOnTheCallersCurrentEntry)
{
    LedgerChoice accounts(Ledger::Konten, session, prompts);
    ASSERT_TRUE(accounts.open());
    EXPECT_TRUE(accounts.positionOn("4910"));
    EXPECT_EQ(accounts.table().fieldByName("KTONR").asString(), "4910");
    // Nothing to stand on: the list stays where it opened.
    for (const QString preset : {"", "0", "999999", "abc"}) {
        accounts.table().first();
        const QString first = accounts.table().fieldByName("KTONR").asString();
        EXPECT_FALSE(accounts.positionOn(preset)) << preset.toStdString();
        EXPECT_EQ(accounts.table().fieldByName("KTONR").asString(), first);
    }
}

// Leaving a rate with the stored value, written any of these ways (19,00, 19 or 19,0 for 19; 0,00
// or empty for 0), keeps the table in Browse, so cancel asks nothing. A different value puts the
// row into Edit, cancel asks, and No restores N2 to 0.
TEST_F(LedgerTest, LeavingATaxRateWithoutChangeLeavesTheKeyUnchanged)
{
    TaxMaster tax(session, prompts, sysLog, *dataModule);
    ASSERT_TRUE(tax.open());
    ASSERT_FALSE(tax.table().isEmpty());
    tax.table().edit();
    tax.table().fieldByName("N1").setFloat(19.0);
    tax.table().fieldByName("N2").setFloat(0.0);
    ASSERT_TRUE(tax.ok());

    struct Case
    {
        QString field;
        QString typed;
    };
    for (const Case &c : {Case{"N1", "19,00"}, Case{"N1", "19"}, Case{"N1", "19,0"}, Case{"N2", "0,00"},
                          Case{"N2", ""}}) {
        SCOPED_TRACE((c.field + " " + c.typed).toStdString());
        tax.leaveRate(c.field, c.typed);
        EXPECT_EQ(tax.table().state(), store::DataSetState::Browse);
        tax.cancel(); // asks nothing
    }
    EXPECT_TRUE(prompts.texts().isEmpty());

    // A real change still puts the key into edit and is asked about.
    tax.leaveRate("N2", "50");
    EXPECT_EQ(tax.table().state(), store::DataSetState::Edit);
    prompts.answerNo();
    tax.cancel();
    EXPECT_EQ(prompts.texts(), QStringList{"Änderungen speichern?"});
    EXPECT_EQ(tax.table().fieldByName("N2").asFloat(), 0.0);
}

// After every "V" key is deleted, TaxChoice for "V" still opens, but with an empty list; choose
// then fails and sets status -1. The "U" choice returns a key whose A1 starts with "U", with an
// INTNR and a positive N1.
TEST_F(LedgerTest, TaxChoiceShowsOneKindInSortOrder)
{
    {
        TaxMaster tax(session, prompts, sysLog, *dataModule);
        ASSERT_TRUE(tax.open());
        // Only output tax keys left.
        for (tax.table().first(); !tax.table().isEmpty();) {
            if (tax.table().fieldByName("KZ").asString() == "V") {
                prompts.answerYes();
                ASSERT_TRUE(tax.deleteCurrent());
            } else {
                tax.table().next();
                if (tax.table().eof())
                    break;
            }
        }
    }
    TaxChoice payments(session, prompts);
    ASSERT_TRUE(payments.open("V"));
    EXPECT_TRUE(payments.table().isEmpty());
    EXPECT_FALSE(payments.choose());
    EXPECT_EQ(session.status, -1);

    TaxChoice receipts(session, prompts);
    ASSERT_TRUE(receipts.open("U"));
    ASSERT_FALSE(receipts.table().isEmpty());
    ASSERT_TRUE(receipts.choose());
    EXPECT_EQ(session.status, 1);
    EXPECT_TRUE(session.chosenTax.a1.startsWith("U"));
    EXPECT_FALSE(session.chosenTax.intNr.isEmpty());
    EXPECT_GT(session.chosenTax.n1, 0.0);
}

// The record screens journal what they save: an account changed and one
// deleted, a tax key added.
TEST_F(LedgerTest, RecordScreensJournalTheirSaves)
{
    store::journal::createIfMissing(session.clientDir);
    emptyTable(store::tables::kKonten);
    LedgerMaster accounts(Ledger::Konten, session, prompts, sysLog, *dataModule);
    ASSERT_TRUE(accounts.open());
    addEntry(accounts, 4980, "01", "Kunde");
    addEntry(accounts, 4981, "01", "Lieferant");
    // The start mark is taken after both inserts, so only the edit and the deletion count: exactly
    // two entries. The edit logs just the changed LBZ1, while the deletion logs all old values,
    // including KTOART.
    qint64 start = test::journalEnd(session.clientDir);

    ASSERT_TRUE(accounts.table().locate("KTONR", {4980}));
    accounts.table().edit();
    accounts.table().fieldByName("LBZ1").setString("Stammkunde");
    ASSERT_TRUE(accounts.ok());
    ASSERT_TRUE(accounts.table().locate("KTONR", {4981}));
    prompts.answerYes();
    ASSERT_TRUE(accounts.deleteCurrent());

    auto rows = test::journalRowsAfter(session.clientDir, start);
    const QString konten = store::tables::baseName(store::tables::kKonten);
    EXPECT_EQ(rows.size(), 2) << test::journalSummary(rows).join('\n').toStdString();
    const auto changed = test::journalRow(rows, "Geändert", konten, "4980");
    EXPECT_EQ(changed.oldValues, "LBZ1=Kunde");
    EXPECT_EQ(changed.newValues, "LBZ1=Stammkunde");
    const auto deleted = test::journalRow(rows, "Gelöscht", konten, "4981");
    EXPECT_TRUE(test::hasValue(deleted.oldValues, "LBZ1=Lieferant")) << deleted.oldValues.toStdString();
    EXPECT_TRUE(test::hasValue(deleted.oldValues, "KTOART=01")) << deleted.oldValues.toStdString();

    TaxMaster tax(session, prompts, sysLog, *dataModule);
    ASSERT_TRUE(tax.open());
    // A new tax key is journaled as Neu under the tax table's base name with key 42. Its new
    // values include the rate typed as 7,5, stored as 7,50, and there are no old values.
    start = test::journalEnd(session.clientDir);
    tax.insert();
    tax.table().fieldByName("Nummer").setInteger(42);
    tax.table().fieldByName("Beschreibung").setString("Sonder");
    tax.leaveRate("N1", "7,5");
    ASSERT_TRUE(tax.ok());
    rows = test::journalRowsAfter(session.clientDir, start);
    const auto added = test::journalRow(rows, "Neu", store::tables::baseName(store::tables::kSteuer), "42");
    EXPECT_TRUE(test::hasValue(added.newValues, "Beschreibung=Sonder")) << added.newValues.toStdString();
    EXPECT_TRUE(test::hasValue(added.newValues, "N1=7,50")) << added.newValues.toStdString();
    EXPECT_TRUE(added.oldValues.isEmpty());
}
