/*
 * Tests ClientCreation against a temporary installation, checking what it shows the user, what it
 * logs and what it leaves on disk. Each test builds a ClientCreation over the fixture's session,
 * scripted prompts and recording syslog. It then drives CheckENR, createClient or CreateAllFiles
 * and compares the prompt texts, log lines and tables. Prompts are cleared between steps so that
 * each check sees only its own messages.
 */
#include "masterdata/clientcreation.h"
#include "store/store.h"
#include "store/tables.h"
#include "support/recordingsyslog.h"
#include "support/scriptedprompts.h"
#include "support/tempinstallation.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

using namespace quendo;
using quendo::masterdata::ClientCreation;
using quendo::test::ScriptedPrompts;

namespace {

class ClientCreationTest : public ::testing::Test
{
protected:
    // Stops the test if the temporary installation is unusable; session is copied only after this
    // check, so every path comes from a valid program directory.
    void SetUp() override
    {
        ASSERT_TRUE(install.isValid());
        session = install.session();
    }

    // Joins a client number onto the program directory without validation, e.g. "12" gives
    // programDir + "/12", while "../16" points outside it.
    QString target(const QString &enr) const { return session.programDir + "/" + enr; }

    test::TempInstallation install;
    app::SessionContext session;
    // Collects dialog texts by kind and returns pre-scripted Yes/No answers.
    ScriptedPrompts prompts;
    test::RecordingSysLog sysLog;
};

} // namespace

TEST_F(ClientCreationTest, CheckENRInOrderWithBothUniquenessWarnings)
{
    ClientCreation creation(session, prompts, sysLog);
    struct Case
    {
        QString enr, kbz;
        ClientCreation::Focus focus;
        QStringList warnings;
    };
    // Each row pairs a number and short name with the focus and exact warnings expected, in order;
    // "9996"/"Vorlage" clashes on both and expects focus on Number with both warnings, while
    // "12"/"Vorlage" focuses ShortName; only the last row passes with no warnings.
    const Case cases[] = {
        {"", "X", ClientCreation::Focus::Number, {"Sie müssen eine eindeutige Mandantennummer vergeben."}},
        {"12", "", ClientCreation::Focus::ShortName, {"Sie müssen eine Kurzbezeichnung für den Mandanten 12 eingeben."}},
        {"9996", "Vorlage", ClientCreation::Focus::Number,
         {"Die von Ihnen gewählte Mandentennummer >9996< existiert bereits. Sie müssen eine eindeutige Mandantennummer vergeben.",
          "Die von Ihnen gewählte Mandantenbezeichnung >Vorlage< existiert bereits. Sie müssen eine eindeutige Mandantenbezeichnung vergeben."}},
        {"12", "Vorlage", ClientCreation::Focus::ShortName,
         {"Die von Ihnen gewählte Mandantenbezeichnung >Vorlage< existiert bereits. Sie müssen eine eindeutige Mandantenbezeichnung vergeben."}},
        {"../12", "Neu", ClientCreation::Focus::Number, {"Die Mandantennummer darf nur aus Ziffern bestehen."}},
        {"12", "Neu", ClientCreation::Focus::None, {}},
    };
    for (const Case &c : cases) {
        // Without clearing, texts() would also hold the previous case's warnings.
        prompts.clear();
        EXPECT_EQ(creation.CheckENR(c.enr, c.kbz), c.focus) << c.enr.toStdString();
        EXPECT_EQ(prompts.texts(ScriptedPrompts::Kind::Warning), c.warnings) << c.enr.toStdString();
    }
    // Letters, slash, dot, space and umlaut are expected to be dropped while digits and the euro
    // sign stay: "1a2/3.4 ü€5" becomes "1234€5".
    EXPECT_EQ(ClientCreation::filterNumberInput("1a2/3.4 ü\u20ac5"), QString("1234\u20ac5"));
}

TEST_F(ClientCreationTest, NewFolderGetsTemplatesOptionsAndProtocol)
{
    ClientCreation creation(session, prompts, sysLog);
    QVector<QPair<int, int>> steps;
    // The progress callback records (done, total) pairs, and later checks require the first done
    // to be 0 and the last done to equal total.
    ASSERT_TRUE(creation.createClient("12", "Neu GmbH", [&](int done, int total) { steps.append({done, total}); }));
    EXPECT_TRUE(prompts.texts().isEmpty());
    const QString t = QDir::toNativeSeparators(target("12"));
    // The log must hold exactly these four lines, in this order, with native separators in the
    // paths.
    EXPECT_EQ(sysLog.lines(), QStringList({"Mandant anlegen gestartet für Mandant (12) Neu GmbH",
                                           "Verzeichnis für GP-Dateien (" + t + ") angelegt.",
                                           "Dateien (GP) für Verzeichnis (" + t + ") angelegt.",
                                           "Dateien (Kasse) für Verzeichnis (" + t + ") angelegt."}));
    ASSERT_FALSE(steps.isEmpty());
    EXPECT_EQ(steps.first().first, 0);
    EXPECT_EQ(steps.last().first, steps.last().second);
    for (const auto &name : {store::tables::kKonten, store::tables::kGesch, store::tables::kSteuer})
        EXPECT_TRUE(store::tableExists(target("12"), name));

    store::Table options;
    options.setDirectory(target("12"));
    options.setTableName(store::tables::kOptionen);
    options.open();
    ASSERT_TRUE(options.locate("MandNr", {"12"}));
    QString flags;
    // Builds a '1'/'0' string from KZ1..KZ9; "110010000" means only KZ1, KZ2 and KZ5 are set for a
    // new client.
    for (int i = 1; i <= 9; ++i)
        flags += options.fieldByName(QString("KZ%1").arg(i)).asBoolean() ? '1' : '0';
    EXPECT_EQ(flags, "110010000");

    store::Table clients;
    clients.setDirectory(session.programDir);
    clients.setTableName(store::tables::kFStamm);
    clients.open();
    // The new client must also be registered in the program directory's client table under both
    // number and short name.
    EXPECT_TRUE(clients.locate("ENR;KBZ", {"12", "Neu GmbH"}));
}

TEST_F(ClientCreationTest, ExistingFolderPaths)
{
    ClientCreation creation(session, prompts, sysLog);
    // A folder that already holds the client's tables: No copies nothing.
    QDir().mkpath(target("13"));
    // Copying only the Kasse_Konten tables makes the folder count as holding data; answering No
    // then copies nothing, which the missing Gesch table shows, yet the call still returns true.
    store::copyTables(store::tables::sourceDir(session.programDir), target("13"), "Kasse_Konten.*");
    prompts.answerNo();
    EXPECT_TRUE(creation.CreateAllFiles("13", "B"));
    EXPECT_EQ(prompts.texts().last(), "Für den von Ihnen angegebenen Mandanten existieren bereits Daten.");
    EXPECT_EQ(sysLog.lines().last(),
              "Hinweis: Verzeichnis (" + QDir::toNativeSeparators(target("13")) + ") ist bereits vorhanden! Neuanlage nicht nötig!");
    EXPECT_FALSE(store::tableExists(target("13"), store::tables::kGesch));

    // An empty folder and Yes: templates copied, but no options row on this path.
    QDir().mkpath(target("14"));
    prompts.clear();
    prompts.answerYes();
    EXPECT_TRUE(creation.CreateAllFiles("14", "C"));
    EXPECT_EQ(prompts.texts(), QStringList{"Sind Sie wirklich sicher, dass Sie in das bestehende Verzeichnis 14 installieren möchten?"});
    store::Table options;
    options.setDirectory(target("14"));
    options.setTableName(store::tables::kOptionen);
    options.open();
    // CreateAllFiles on its own copies templates but writes no options row, unlike createClient.
    EXPECT_TRUE(options.isEmpty());
}

TEST_F(ClientCreationTest, MissingSourceAndUncreatableFolderAreReported)
{
    ClientCreation creation(session, prompts, sysLog);
    const QString source = store::tables::sourceDir(session.programDir);
    // The source directory is renamed away to simulate its absence and renamed back afterwards so
    // the later steps find it.
    ASSERT_TRUE(QDir(source).rename(source, source + ".weg"));
    EXPECT_FALSE(creation.CreateAllFiles("15", "D"));
    EXPECT_EQ(prompts.texts(), QStringList{"Das Quellverzeichnis " + QDir::toNativeSeparators(source) + " existiert nicht."});
    EXPECT_EQ(sysLog.lines().last(), "Fataler Fehler: Quellverzeichnis DB (" + QDir::toNativeSeparators(source) + ") existiert nicht!");
    ASSERT_TRUE(QDir(source).rename(source + ".weg", source));

    // A file where the folder should be.
    QFile blocker(target("16"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    prompts.clear();
    EXPECT_FALSE(creation.CreateAllFiles("16", "E"));
    EXPECT_EQ(prompts.texts(ScriptedPrompts::Kind::Error),
              QStringList{"Das Verzeichnis " + QDir::toNativeSeparators(target("16"))
                          + " konnte nicht angelegt werden. Nicht genügend Rechte?"});
    EXPECT_FALSE(creation.CreateAllFiles("../16", "E"));
}
