/*
 * Checks what only the database-server backend must get right: how a folder path maps to a server
 * schema name, and that copied tables keep their rows and their auto-increment counter past
 * deleted rows. It also checks that two processes creating a folder's journal at once end with
 * exactly one journal, and that a whole installation survives a copy from table files to the
 * server and back. ServerStoreTest skips itself unless the store runs on a server, while the
 * schema-name test runs in both modes. The round-trip test wraps the steps that must touch files
 * in TableFilesOnly objects.
 */
#include "storefixture.h"

#include "store/changejournal.h"
#include "store/database.h"
#include "store/installationvfs.h"
#include "store/migration.h"
#include "store/tables.h"

#include <QFile>
#include <QFileInfo>

#include <QDir>

#include <sys/wait.h>
#include <unistd.h>

using namespace quendo::store;
using quendo::test::StoreFixture;

namespace {

// What only the server has to get right; the run with table files skips it.
class ServerStoreTest : public StoreFixture
{
protected:
    void SetUp() override
    {
        // Skipping before StoreFixture::SetUp means no temporary folder or account table is made
        // in a run on table files.
        if (!onServer())
            GTEST_SKIP() << "nur mit einem Datenbankserver";
        StoreFixture::SetUp();
    }
};

} // namespace

TEST(ServerSchema, EachFolderHasItsOwnNameWithinTheServersLimit)
{
    QTemporaryDir root;
    const QString a = root.path() + "/Mandant_0001";
    const QString b = root.path() + "/mandant-0001";
    // "sehr_langer_ordnername_" has 23 characters, so six repeats give a 138-character folder
    // name, and its schema name must still fit PostgreSQL's 63-byte limit for identifiers.
    const QString deep = root.path() + "/" + QString("sehr_langer_ordnername_").repeated(6);
    for (const QString &d : {a, b, deep})
        ASSERT_TRUE(QDir().mkpath(d));
    const QString sa = serverSchemaOf(a);
    EXPECT_TRUE(sa.startsWith("q_")) << sa.toStdString();
    // A trailing slash names the same folder and so the same schema, while names that differ only
    // in case and punctuation must not map to the same schema.
    EXPECT_EQ(serverSchemaOf(a + "/"), sa);
    EXPECT_NE(serverSchemaOf(b), sa);
    EXPECT_LE(serverSchemaOf(deep).toUtf8().size(), 63);
}

TEST_F(ServerStoreTest, ACopyKeepsRowsAndNumbersAndTwoStationsMakeOneJournal)
{
    {
        Table t;
        fill(t);
    }
    createTable(dir, "Kasse_Bu1.DB", quendo::test::lineDef());
    {
        Table lines;
        lines.setDirectory(dir);
        lines.setTableName("Kasse_Bu1.DB");
        lines.open();
        for (int i = 1; i <= 3; ++i) {
            lines.append();
            lines.fieldByName("Zeile").setInteger(i);
            lines.post();
        }
        lines.last();
        lines.deleteRecord();
    }
    QTemporaryDir copy;
    // The pattern matches Kasse_Kto.DB and Kasse_Bu1.DB, so two tables are copied.
    EXPECT_EQ(copyTables(dir, copy.path(), "Kasse_*.*").size(), 2);
    Table copied;
    copied.setDirectory(copy.path());
    copied.setTableName("Kasse_Bu1.DB");
    copied.open();
    EXPECT_EQ(column(copied, "INTNR"), QStringList({"1", "2"}));
    // The number of the deleted line is not given again, in the copy either.
    copied.append();
    copied.fieldByName("Zeile").setInteger(4);
    copied.post();
    EXPECT_EQ(copied.fieldByName("INTNR").asInteger(), 4);

    // Two stations begin the journal of a folder at the same moment: one
    // makes it, the other finds it, and neither replaces the other's.
    int made = 0;
    pid_t children[2];
    for (pid_t &child : children) {
        // Each child races to create the journal and reports through its exit code: 0 when it made
        // the journal, 1 when it found one, 3 when the call threw.
        child = fork();
        if (child == 0) {
            int rc = 3;
            try {
                rc = journal::createIfMissing(copy.path()) ? 0 : 1;
            } catch (...) {
            }
            // _exit ends the child without running the atexit handlers and static destructors it
            // shares with the parent's test run.
            _exit(rc);
        }
    }
    for (pid_t child : children) {
        int status = 0;
        waitpid(child, &status, 0);
        ASSERT_TRUE(WIFEXITED(status));
        // Exit code 3 means createIfMissing threw in that child, which fails the test instead of
        // counting as "found".
        ASSERT_NE(WEXITSTATUS(status), 3);
        made += WEXITSTATUS(status) == 0 ? 1 : 0;
    }
    EXPECT_EQ(made, 1);
    EXPECT_TRUE(journal::exists(copy.path()));
}

TEST_F(ServerStoreTest, AnInstallationCopiedToTheServerAndBackKeepsRowsNumbersAndJournal)
{
    namespace tables = quendo::store::tables;
    QTemporaryDir root;
    const QString client = root.path() + "/1000";
    ASSERT_TRUE(QDir().mkpath(client));
    {
        // An installation on table files, with a journaled client.
        const TableFilesOnly files;
        createTable(root.path(), "Kasse_Kto.DB", accountDef());
        ASSERT_TRUE(journal::createIfMissing(client));
        createTable(client, tables::bookingTable("0001"), tables::buchungen());
        Table lines;
        lines.setDirectory(client);
        lines.setTableName(tables::bookingTable("0001"));
        lines.open();
        for (const char *text : {"Porto", "Papier", "Miete"}) {
            lines.append();
            lines.fieldByName("BuchungsText").setString(text);
            lines.fieldByName("Brutto").setFloat(1.5);
            lines.post();
        }
        lines.last();
        lines.deleteRecord();
        // This file has the table extension but no table content, and copyFilesToServer must leave
        // it as a plain file.
        QFile foreign(client + "/Notiz.DB");
        ASSERT_TRUE(foreign.open(QIODevice::WriteOnly));
        foreign.write("kein Tabellenformat");
    }
    // The three copies are the root's account table, the client's journal and the client's booking
    // table, since the journal is read back from the server afterwards.
    const QVector<CopiedTable> up = copyFilesToServer(root.path());
    ASSERT_EQ(up.size(), 3); // the foreign file stays a file
    EXPECT_FALSE(tableExists(client, "Notiz.DB"));
    const QVector<journal::Entry> journalOnServer = journal::readAll(client);
    // Four entries come over from the file side, and their chain must still verify on the server.
    ASSERT_EQ(journalOnServer.size(), 4);
    EXPECT_TRUE(journal::verify(journalOnServer).ok());
    {
        Table lines;
        lines.setDirectory(client);
        lines.setTableName(tables::bookingTable("0001"));
        lines.open();
        EXPECT_EQ(column(lines, "BuchungsText"), QStringList({"Porto", "Papier"}));
        // The deleted line's number is not given again; the save is journaled on.
        lines.append();
        lines.fieldByName("BuchungsText").setString("Strom");
        lines.post();
        EXPECT_EQ(lines.fieldByName("INTNR").asInteger(), 4);
    }
    // The save on the server appended one entry, five in all.
    EXPECT_EQ(journal::readAll(client).size(), 5);

    // And back: the files then hold what the server holds.
    {
        const TableFilesOnly files;
        // The old booking file is removed first, so the copy back writes the server's rows into a
        // new file.
        deleteTable(client, tables::bookingTable("0001"));
    }
    EXPECT_EQ(copyServerToFiles(root.path()).size(), 3);
    const TableFilesOnly files;
    // The three rows are Porto, Papier and Strom: the deleted Miete stays gone and the save made
    // on the server came back.
    EXPECT_EQ(fileRowCount(client, tables::bookingTable("0001")), 3);
    const QVector<journal::Entry> journalInFile = journal::readAll(client);
    ASSERT_EQ(journalInFile.size(), 5);
    EXPECT_TRUE(journal::verify(journalInFile).ok());
    Table lines;
    lines.setDirectory(client);
    lines.setTableName(tables::bookingTable("0001"));
    lines.open();
    lines.append();
    lines.fieldByName("BuchungsText").setString("Wasser");
    lines.post();
    // Number 5 follows the 4 given on the server, so the counter also survived the trip back.
    EXPECT_EQ(lines.fieldByName("INTNR").asInteger(), 5);
    // No marker file named after this process's id is left in the client folder once the copy is
    // done.
    EXPECT_FALSE(QFileInfo::exists(client + "/.migrating-" + QString::number(::getpid())));
}
