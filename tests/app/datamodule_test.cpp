/*
 * Tests TDatamodule1, which attaches to open tables and fills in defaults when rows are appended
 * or posted. It covers numbering of tax keys, accounts, cost centres and cost units, the defaults
 * of fiscal-year and options rows, and keys of detail rows copied from their master row. Each test
 * opens tables of a temporary installation, attaches them and reads fields after append, post or
 * cancel. The fixture clock returns a fixed time, and the session mode decides whether numbering
 * applies at all.
 */
#include "app/datamodule.h"
#include "app/sessioncontext.h"
#include "store/store.h"
#include "store/tables.h"
#include "support/recordingsyslog.h"
#include "support/scriptedprompts.h"
#include "support/tempinstallation.h"

#include <gtest/gtest.h>

namespace quendo::app {
namespace {

namespace tables = store::tables;
using test::ScriptedPrompts;

class DataModuleTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A broken installation would make every table open below fail, so the test stops here.
        ASSERT_TRUE(inst.isValid());
        session.fiscalYear = QStringLiteral("2024");
    }

    // Directory and table name are set before open, which needs both.
    void openTable(store::Table &t, const QString &dir, const QString &name)
    {
        t.setDirectory(dir);
        t.setTableName(name);
        t.open();
    }

    QString text(store::DataSet &t, const char *field) { return t.fieldByName(QLatin1String(field)).asString(); }

    test::TempInstallation inst;
    SessionContext session = inst.session();
    ScriptedPrompts prompts;
    test::RecordingSysLog sysLog;
    QDateTime now{QDate(2024, 3, 15), QTime(10, 30, 5)};
    // Declared after session, prompts and sysLog, so those members are constructed before the
    // module that is given them.
    TDatamodule1 dataModule{session, prompts, sysLog, [this] { return now; }};
};

// ---- tax keys, accounts, cost centres, cost units ----------------------------------------

TEST_F(DataModuleTest, TaxKeyInEmptyTableIsInputTaxNumberOne)
{
    store::Table steuer;
    openTable(steuer, session.clientDir, tables::kSteuer);
    // Emptied so the appended row shows the empty-table defaults, number 1 and kind V.
    steuer.emptyTable();
    dataModule.attachSteuer(steuer);

    steuer.append();
    EXPECT_EQ(steuer.fieldByName(QStringLiteral("Nummer")).asInteger(), 1);
    EXPECT_EQ(text(steuer, "KZ"), QStringLiteral("V"));
    ASSERT_TRUE(steuer.post());
    // A1 is built on post from KZ plus the number padded to ten digits: V and 1 give V0000000001.
    EXPECT_EQ(text(steuer, "A1"), QStringLiteral("V0000000001"));
}

TEST_F(DataModuleTest, TaxKeyFollowsTheHighestNumberWhateverTheCallersOrder)
{
    store::Table steuer;
    // The caller sorts by A1; the next number still follows the highest Nummer, and attaching
    // leaves this index untouched.
    steuer.setIndexFieldNames(QStringLiteral("A1"));
    openTable(steuer, session.clientDir, tables::kSteuer);
    dataModule.attachSteuer(steuer);
    steuer.first();
    steuer.edit();
    // The first row becomes number 12 with kind U, and this post rebuilds A1 to U0000000012.
    steuer.fieldByName(QStringLiteral("Nummer")).setInteger(12);
    steuer.fieldByName(QStringLiteral("KZ")).setString(QStringLiteral("U"));
    steuer.post();
    EXPECT_EQ(text(steuer, "A1"), QStringLiteral("U0000000012")) << "rewritten on every post";

    steuer.append();
    // 12 is now the highest number, so the new row gets 13 and the default kind V.
    EXPECT_EQ(steuer.fieldByName(QStringLiteral("Nummer")).asInteger(), 13);
    steuer.post();
    EXPECT_EQ(text(steuer, "A1"), QStringLiteral("V0000000013"));
    EXPECT_EQ(steuer.indexFieldNames(), QStringLiteral("A1"));
}

TEST_F(DataModuleTest, NewAccountContinuesTheKindOfTheHighestAccount)
{
    store::Table konten;
    openTable(konten, session.clientDir, tables::kKonten);
    dataModule.attachKonten(konten);

    konten.append();
    EXPECT_EQ(konten.fieldByName(QStringLiteral("KTONR")).asInteger(), 8401);
    EXPECT_EQ(text(konten, "KTOART"), QStringLiteral("00"));
    // Account 70000 of kind 02 becomes the highest, so the next append gets 70001 with kind 02,
    // while KST is not copied.
    konten.fieldByName(QStringLiteral("KTONR")).setInteger(70000);
    konten.fieldByName(QStringLiteral("KTOART")).setString(QStringLiteral("02"));
    konten.fieldByName(QStringLiteral("KST")).setBoolean(true);
    konten.post();

    konten.append();
    EXPECT_EQ(konten.fieldByName(QStringLiteral("KTONR")).asInteger(), 70001);
    EXPECT_EQ(text(konten, "KTOART"), QStringLiteral("02"));
    EXPECT_FALSE(konten.fieldByName(QStringLiteral("KST")).asBoolean());
    konten.cancel();

    // On an empty table numbering starts at 1 with kind 00.
    konten.emptyTable();
    konten.append();
    EXPECT_EQ(konten.fieldByName(QStringLiteral("KTONR")).asInteger(), 1);
    EXPECT_EQ(text(konten, "KTOART"), QStringLiteral("00"));
}

TEST_F(DataModuleTest, CostCentresAndUnitsAreNumberedExceptDuringTheImport)
{
    store::Table kst;
    openTable(kst, session.clientDir, tables::kKst);
    dataModule.attachKst(kst);
    store::Table ktr;
    openTable(ktr, session.clientDir, tables::kKtr);
    dataModule.attachKtr(ktr);

    // Cost centres and cost units are numbered separately, each with its own kind value.
    kst.append();
    EXPECT_EQ(kst.fieldByName(QStringLiteral("KTONR")).asInteger(), 301);
    EXPECT_EQ(text(kst, "KTOART"), QStringLiteral("9"));
    kst.cancel();
    ktr.append();
    EXPECT_EQ(ktr.fieldByName(QStringLiteral("KTONR")).asInteger(), 1);
    EXPECT_EQ(text(ktr, "KTOART"), QStringLiteral("10"));
    ktr.cancel();

    // In KIMP mode neither number nor kind is filled in, so the imported 4711 survives the post
    // and KTOART stays null.
    session.mode = QStringLiteral("KIMP");
    kst.append();
    kst.fieldByName(QStringLiteral("KTONR")).setInteger(4711);
    kst.post();
    EXPECT_EQ(kst.fieldByName(QStringLiteral("KTONR")).asInteger(), 4711);
    EXPECT_TRUE(kst.fieldByName(QStringLiteral("KTOART")).isNull());
    EXPECT_EQ(session.mode, QStringLiteral("KIMP")) << "the import clears its own mode";
}

// ---- fiscal years, options, detail tables ----------------------------------------------

TEST_F(DataModuleTest, NewFiscalYearAndOptionsRowsGetTheirDefaults)
{
    store::Table gesch;
    openTable(gesch, session.clientDir, tables::kGesch);
    dataModule.attachGesch(gesch);
    gesch.append();
    // A new fiscal-year row starts with zero counters and 999 in I2; Journalseite is set to 0
    // rather than left null.
    EXPECT_EQ(gesch.fieldByName(QStringLiteral("Belegnummer")).asInteger(), 0);
    EXPECT_EQ(gesch.fieldByName(QStringLiteral("I1")).asInteger(), 0);
    EXPECT_EQ(gesch.fieldByName(QStringLiteral("I2")).asInteger(), 999);
    EXPECT_FALSE(gesch.fieldByName(QStringLiteral("Journalseite")).isNull());
    EXPECT_EQ(gesch.fieldByName(QStringLiteral("Journalseite")).asInteger(), 0);

    // MandNr of a new options row is taken from session.clientNr at append time.
    session.clientNr = QStringLiteral("4711");
    store::Table optionen;
    openTable(optionen, session.clientDir, tables::kOptionen);
    dataModule.attachOptionen(optionen);
    optionen.append();
    EXPECT_EQ(text(optionen, "MandNr"), QStringLiteral("4711"));
    // KZ1 to KZ30 must all be set and all false; null counts as a failure.
    for (int i = 1; i <= 30; ++i) {
        const store::Field kz = optionen.fieldByName(QStringLiteral("KZ%1").arg(i));
        EXPECT_FALSE(kz.isNull() || kz.asBoolean()) << i;
    }
    EXPECT_EQ(optionen.fieldByName(QStringLiteral("Sprache")).asInteger(), 1);
}

TEST_F(DataModuleTest, DetailRowsFollowTheirMasterRow)
{
    store::Table fstamm;
    openTable(fstamm, session.programDir, tables::kFStamm);
    store::Table fstamm2;
    openTable(fstamm2, session.programDir, tables::kFStamm2);
    dataModule.attachFStamm2(fstamm2, fstamm);

    fstamm2.append();
    // INT_FSTAMMNR is copied from the master's IENR; while IENR is empty the field stays null.
    EXPECT_TRUE(fstamm2.fieldByName(QStringLiteral("INT_FSTAMMNR")).isNull()) << "the client has no IENR";
    fstamm2.cancel();
    fstamm.edit();
    fstamm.fieldByName(QStringLiteral("IENR")).setString(QStringLiteral("77"));
    fstamm.post();
    fstamm2.append();
    EXPECT_EQ(text(fstamm2, "INT_FSTAMMNR"), QStringLiteral("77"));

    store::Table user;
    openTable(user, session.programDir, tables::kUser);
    store::Table user2;
    openTable(user2, session.programDir, tables::kUser2);
    dataModule.attachUser2(user2, user);
    user2.append();
    // USERID is taken from the current row of the user table, here 1.
    EXPECT_EQ(user2.fieldByName(QStringLiteral("USERID")).asInteger(), 1);
    user.close();
    user2.cancel();
    user2.append();
    // With the master table closed, append still works and leaves USERID null.
    EXPECT_TRUE(user2.fieldByName(QStringLiteral("USERID")).isNull()) << "user table closed";
}

} // namespace
} // namespace quendo::app
