/*
 * Tests the client master screen on a temporary installation that holds the default client and a
 * second client "12", created in SetUp. Each test builds a ClientMaster from the shared session,
 * scripted prompts, recording syslog and data module, opens it, and then checks its captions,
 * navigation, deletion, register-range checks and saving over several tables, or the static
 * helpers for the client range file.
 */
#include "app/datamodule.h"
#include "masterdata/clientcreation.h"
#include "masterdata/clientmaster.h"
#include "store/store.h"
#include "store/tables.h"
#include "support/recordingsyslog.h"
#include "support/scriptedprompts.h"
#include "support/tempinstallation.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace quendo;
using namespace quendo::masterdata;
using quendo::test::ScriptedPrompts;

namespace {

class ClientMasterTest : public ::testing::Test
{
protected:
    // The data module is built only after session.clientDir is set. Client 12 is created through
    // ClientCreation so that the client list has two rows. A failed creation stops the test before
    // any ClientMaster exists.
    void SetUp() override
    {
        ASSERT_TRUE(install.isValid());
        session = install.session();
        session.clientDir = install.clientDir();
        dataModule = std::make_unique<app::TDatamodule1>(session, prompts, sysLog);
        ClientCreation creation(session, prompts, sysLog);
        ASSERT_TRUE(creation.createClient("12", "Zweiter"));
        // This drops whatever creating client 12 logged, so the deletion test can compare the
        // whole log against its single expected line.
        sysLog.clear();
    }

    test::TempInstallation install;
    app::SessionContext session;
    ScriptedPrompts prompts;
    test::RecordingSysLog sysLog;
    std::unique_ptr<app::TDatamodule1> dataModule;
};

} // namespace

// The client in use (9996) is never offered for deletion, and deleteClient refuses it. Client 12
// is offered, and after a Yes it is deleted with one syslog line.
TEST_F(ClientMasterTest, CurrentClientVersusOthers)
{
    ClientMaster master(session, prompts, sysLog, *dataModule);
    ASSERT_TRUE(master.open(QDate(2024, 5, 2)));
    EXPECT_EQ(master.caption(), "Bearbeiten Mandantenstamm - Benutzer ADMIN");
    EXPECT_EQ(master.header(), "9996 Vorlage");
    // No fiscal year exists yet, so the text reads "Nicht angelegt" and the proposed year is the
    // year of the date passed to open, 2024.
    EXPECT_EQ(master.currentYearText(), "Nicht angelegt");
    EXPECT_EQ(master.proposedYear(), "2024");
    EXPECT_TRUE(master.isCurrentClient());
    EXPECT_FALSE(master.deleteOffered());
    EXPECT_FALSE(master.deleteClient());

    master.move(ClientMaster::Move::First); // "12" sorts before "9996"
    EXPECT_EQ(master.header(), "12 Zweiter");
    EXPECT_TRUE(master.deleteOffered());
    prompts.answerYes();
    EXPECT_TRUE(master.deleteClient());
    EXPECT_EQ(sysLog.lines(), QStringList{"Mandant 12 Zweiter gelöscht!"});
    // The client's tables remain under programDir + "/12", so deletion removes only the entry in
    // the client list; recordCount falls from 2 to 1.
    EXPECT_TRUE(store::tableExists(session.programDir + "/12", store::tables::kKonten)); // the folder stays
    EXPECT_EQ(master.clients().recordCount(), 1);
}

// Register ranges are compared as numbers: "10" to "5" is refused with one prompt, even though
// "10" sorts before "5" as text. "5" to "10" passes, and an empty start passes without asking.
TEST_F(ClientMasterTest, RegisterRangeAndSavingOverFourTables)
{
    ClientMaster master(session, prompts, sysLog, *dataModule);
    ASSERT_TRUE(master.open());
    EXPECT_FALSE(master.checkRegisterRange("10", "5"));
    EXPECT_TRUE(master.checkRegisterRange("5", "10"));
    EXPECT_TRUE(master.checkRegisterRange("", "5"));
    EXPECT_EQ(prompts.texts(), QStringList{"Kassennummer von GRÖßER Kassennummer bis?"});
    prompts.clear();

    master.clients().edit();
    master.clients().fieldByName("ORT").setString("Köln");
    master.clients().fieldByName("IENR").setString("77");
    master.clients().post();
    master.editTaxData();
    master.taxData().fieldByName("SteuerNr").setString("214/5678/9012");
    prompts.answerYes();
    // Both the posted client row and the unsaved tax edit are still pending here, so cancel asks
    // once, and Yes saves both. The reopened master below reads both back.
    master.cancel(); // asks, then saves both
    EXPECT_EQ(prompts.texts(), QStringList{"Änderungen speichern?"});

    ClientMaster again(session, prompts, sysLog, *dataModule);
    ASSERT_TRUE(again.open());
    EXPECT_EQ(again.clients().fieldByName("ORT").asString(), "Köln");
    // IENR typed on the client row comes back as INT_FSTAMMNR on the tax row, so saving carries
    // that value across tables.
    EXPECT_EQ(again.taxData().fieldByName("INT_FSTAMMNR").asString(), "77");
    EXPECT_EQ(again.taxData().fieldByName("SteuerNr").asString(), "214/5678/9012");
    again.move(ClientMaster::Move::First);
    again.editTaxData(); // another client: a row of its own, not the first client's
    again.taxData().fieldByName("SteuerNr").setString("anders");
    EXPECT_TRUE(again.ok());
}

// Deleting the fiscal-years table makes open fail with an abort message naming that file, and the
// client table is left closed.
TEST_F(ClientMasterTest, MissingTablesStopTheScreen)
{
    store::deleteTable(session.clientDir, store::tables::kGesch);
    ClientMaster master(session, prompts, sysLog, *dataModule);
    EXPECT_FALSE(master.open());
    EXPECT_EQ(prompts.texts(), QStringList{"Die Datei Geschäftsjahre wurde nicht gefunden. Abbruch."});
    EXPECT_FALSE(master.clients().isOpen());
}

// With nothing saved, the range starts at "0". After saving 1 to 250, the file
// Vornal_SubSettings.INI exists in programDir and a new load returns the saved pair.
TEST_F(ClientMasterTest, ClientRangeLivesInTheSubSettingsFile)
{
    EXPECT_EQ(ClientMaster::loadClientRange(session.programDir).from, "0");
    ASSERT_TRUE(ClientMaster::saveClientRange(session.programDir, {"1", "250"}));
    const ClientMaster::ClientRange range = ClientMaster::loadClientRange(session.programDir);
    EXPECT_EQ(range.from, "1");
    EXPECT_EQ(range.to, "250");
    EXPECT_TRUE(QFile::exists(session.programDir + "/Vornal_SubSettings.INI"));
}
