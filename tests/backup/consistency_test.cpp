// What a backup stores of tables that a writer left or is writing: the
// state of the last commit, never a crashed writer's half-written pages nor
// the engine's journals; and what it leaves behind when it is killed itself.

#include "fixtures.h"

#include "backup/archiveerror.h"
#include "backup/archivereader.h"
#include "backup/archivewriter.h"
#include "backup/backupfiles.h"
#include "backup/progress.h"
#include "store/store.h"
#include "support/adminrun.h"
#include "support/integrity.h"
#include "support/tempinstallation.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <csignal>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace quendo::test::backup {

namespace {

constexpr int kLines = 2000;

// Every entry of an archive (stored name -> content).
QMap<QString, QByteArray> archiveContents(const QString &archive)
{
    QMap<QString, QByteArray> contents;
    quendo::backup::ArchiveReader reader(archive);
    quendo::backup::ArchiveEntry entry;
    while (reader.next(entry)) {
        QByteArray data;
        reader.readData([&data](const char *d, std::size_t n) { data.append(d, qsizetype(n)); });
        contents.insert(QString::fromLatin1(entry.storedName), data);
    }
    return contents;
}

// The texts of a table's lines in line order.
QStringList lineTexts(const QString &dir, const QString &table)
{
    store::Table t;
    t.setDirectory(dir);
    t.setTableName(table);
    t.setIndexName(QStringLiteral("Zeile"));
    t.open();
    QStringList texts;
    for (t.first(); !t.eof(); t.next())
        texts << t.fieldByName(QStringLiteral("Text")).asString();
    return texts;
}

class BackupConsistencyTest : public ::testing::Test
{
protected:
    BackupConsistencyTest() : m_session(m_installation.session(QStringLiteral("9996")))
    {
        QDir().mkpath(m_session.eventLogDir);
    }

    // kLines lines with the text "G1..." in one commit.
    void makeLines(const QString &table)
    {
        store::TableDef def;
        def.fields = {{"INTNR", store::FieldType::AutoInc},
                      {"Zeile", store::FieldType::Integer},
                      {"Text", store::FieldType::Text, 200}};
        def.indexes = {{"Primary", {"INTNR"}, true}, {"Zeile", {"Zeile"}, false}};
        store::createTable(m_session.clientDir, table, def);
        store::Table t;
        t.setDirectory(m_session.clientDir);
        t.setTableName(table);
        t.open();
        store::Transaction tx{&t};
        for (int i = 1; i <= kLines; ++i) {
            t.append();
            t.fieldByName(QStringLiteral("Zeile")).setInteger(i);
            t.fieldByName(QStringLiteral("Text")).setString(QStringLiteral("G1 ") + QString(150, QLatin1Char('a')));
            t.post();
        }
        tx.commit();
    }

    // A writer process that changes every line, has to write part of the
    // change into the table file before its commit (its page cache is
    // tiny) and is killed there: the file holds pages of a save that never
    // happened, its journal the pages to roll back.
    void killWriterMidSave(const QString &table)
    {
        int ready[2];
        ASSERT_EQ(pipe(ready), 0);
        const pid_t pid = fork();
        if (pid == 0) {
            close(ready[0]);
            sqlite3 *db = nullptr;
            const QByteArray path = (m_session.clientDir + QLatin1Char('/') + table).toUtf8();
            if (sqlite3_open_v2(path.constData(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK ||
                sqlite3_exec(db, "PRAGMA cache_size=10; BEGIN; UPDATE data SET \"Text\"='G2 '||substr(\"Text\",4);",
                             nullptr, nullptr, nullptr) != SQLITE_OK)
                _exit(2);
            const char c = 'r';
            if (write(ready[1], &c, 1) != 1)
                _exit(3);
            for (;;)
                pause();
        }
        close(ready[1]);
        char c = 0;
        ASSERT_EQ(read(ready[0], &c, 1), 1) << "the writer failed before its change";
        close(ready[0]);
        kill(pid, SIGKILL);
        int status = 0;
        waitpid(pid, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status));
    }

    TempInstallation m_installation;
    app::SessionContext m_session;
};

TEST_F(BackupConsistencyTest, TableWithTheJournalOfAKilledWriterIsArchivedAsCommitted)
{
    const QString table = QStringLiteral("Kasse_Zeilen.DB");
    makeLines(table);
    killWriterMidSave(table);
    const QString journal = m_session.clientDir + QLatin1Char('/') + table + QStringLiteral("-journal");
    ASSERT_GT(QFileInfo(journal).size(), 0) << "no hot journal beside the table";
    // Working files of writers that the backup meets: a super-journal of a
    // multi-file commit, a write-ahead log, a temporary file.
    for (const char *name : {"Kasse_Zeilen.DB-mj0A1B2C9D3", "Kasse_Alt.DB-wal", "Kasse_Alt.DB-shm", "Kasse_Neu.tmp"})
        writeFile(m_session.clientDir + QLatin1Char('/') + QLatin1String(name), "in Arbeit");

    const AdminRun backup = runAdmin({"backup", "--dir", m_installation.programDir(), "--client", "9996"});
    ASSERT_EQ(backup.exitCode, 0) << backup.err.toStdString();

    const QMap<QString, QByteArray> contents = archiveContents(backup.out.trimmed());
    for (const QString &name : contents.keys())
        EXPECT_FALSE(quendo::backup::isTemporaryFile(name)) << name.toStdString();
    const QString stored = QFileInfo(m_session.clientDir + QLatin1Char('/') + table).absoluteFilePath().toLower();
    ASSERT_TRUE(contents.contains(stored));
    QTemporaryDir restored;
    writeFile(restored.path() + QLatin1Char('/') + table, contents.value(stored));
    EXPECT_EQ(integrityCheck(restored.path() + QLatin1Char('/') + table), QStringLiteral("ok"));
    const QStringList texts = lineTexts(restored.path(), table);
    ASSERT_EQ(texts.size(), kLines);
    EXPECT_EQ(texts.filter(QStringLiteral("G1 ")).size(), kLines) << "pages of the unfinished save were archived";
    // The crashed save is rolled back in the client folder too.
    EXPECT_FALSE(QFileInfo::exists(journal));
    EXPECT_EQ(lineTexts(m_session.clientDir, table).filter(QStringLiteral("G1 ")).size(), kLines);
}

TEST_F(BackupConsistencyTest, TableThatCannotBeReadFailsTheBackupLoudly)
{
    // An engine header over damaged pages: not a table that can be read.
    writeFile(m_session.clientDir + QStringLiteral("/Kasse_Kaputt.DB"),
              QByteArray("SQLite format 3\0", 16) + randomBytes(8000));
    const AdminRun backup = runAdmin({"backup", "--dir", m_installation.programDir(), "--client", "9996"});
    EXPECT_EQ(backup.exitCode, 1);
    EXPECT_TRUE(
        backup.err.contains(QStringLiteral("Kasse_Kaputt.DB< kann nicht in einem gesicherten Zustand gelesen werden")))
        << backup.err.toStdString();
    EXPECT_TRUE(backup.err.contains(QStringLiteral("Die Datensicherung ist fehlgeschlagen!")));
    EXPECT_TRUE(backup.out.isEmpty());
    EXPECT_TRUE(quendo::backup::filesMatching(m_session.backupDir, QStringLiteral("*")).isEmpty());
}

TEST(BackupFiles, WritersWorkingFilesAreNoData)
{
    const std::vector<std::pair<const char *, bool>> cases{
        {"Kasse_Bu2403150001.DB", false},
        {"Kasse_Bu2403150001.DB-journal", true},
        {"Kasse_Bu2403150001.DB-mj0A1B2C9D3", true},
        {"KASSE_BU.DB-MJ7F3E2D9C1", true},
        {"Kasse_Bu.DB-wal", true},
        {"Kasse_Bu.DB-shm", true},
        {"Kasse_Export.tmp", true},
        {".Kasse_Bu.DB", true},
        {"Kasse_Bu.DB.RLK", true},
        {"Kasse_Major.DB", false},
        {"Kasse_Sys202403.log", false},
    };
    for (const auto &[name, working] : cases)
        EXPECT_EQ(quendo::backup::isWorkingFile(QString::fromLatin1(name)), working) << name;
}

// A backup killed while it writes leaves its partial archive; the next
// backup into that folder removes it, but not the one of a backup that is
// still running there.
TEST(PartialArchives, KilledBackupsLeftoverIsRemovedByTheNextRunningOnesIsKept)
{
    QTemporaryDir dir;
    const QString table = dir.path() + QStringLiteral("/Kasse_Gross.DB");
    writeFile(table, randomBytes(3 * 1024 * 1024));
    const auto partials = [&dir] {
        return QDir(dir.path()).entryList({QStringLiteral(".*.tmp")}, QDir::Files | QDir::Hidden);
    };
    // A backup that stops after its first block until it is killed.
    const auto startBackup = [&dir, &table](const QString &name) {
        int ready[2];
        if (pipe(ready) != 0)
            return pid_t(-1);
        const pid_t pid = fork();
        if (pid == 0) {
            close(ready[0]);
            struct Stopping : quendo::backup::SilentProgress
            {
                int fd;
                bool step(const QString &, qint64) override
                {
                    const char c = 'r';
                    if (write(fd, &c, 1) != 1)
                        _exit(3);
                    for (;;)
                        pause();
                }
            } stopping;
            stopping.fd = ready[1];
            try {
                quendo::backup::writeArchive(dir.path() + QLatin1Char('/') + name, QStringLiteral("T"), {table},
                                             stopping);
            } catch (...) {
            }
            _exit(2);
        }
        close(ready[1]);
        char c = 0;
        const bool started = read(ready[0], &c, 1) == 1;
        close(ready[0]);
        return started ? pid : pid_t(-1);
    };
    const auto stop = [](pid_t pid) {
        kill(pid, SIGKILL);
        int status = 0;
        waitpid(pid, &status, 0);
    };
    const auto backupNow = [&dir, &table](const QString &name) {
        quendo::backup::SilentProgress silent;
        quendo::backup::writeArchive(dir.path() + QLatin1Char('/') + name, QStringLiteral("T"), {table}, silent);
    };

    // Started first, so that the other one's own cleaning finds it held.
    const pid_t running = startBackup(QStringLiteral("KASSENDATEN 2.FZH"));
    ASSERT_GT(running, 0);
    // A failed assertion must not leave it running.
    struct Reaper
    {
        pid_t pid;
        ~Reaper()
        {
            if (pid > 0) {
                kill(pid, SIGKILL);
                waitpid(pid, nullptr, 0);
            }
        }
    } reaper{running};
    const pid_t killed = startBackup(QStringLiteral("KASSENDATEN 1.FZH"));
    ASSERT_GT(killed, 0);
    stop(killed);
    ASSERT_EQ(partials().size(), 2);

    backupNow(QStringLiteral("KASSENDATEN 3.FZH"));
    EXPECT_EQ(partials(),
              QStringList{QStringLiteral(".KASSENDATEN 2.FZH.") + QString::number(running) + QStringLiteral(".tmp")});

    stop(running);
    reaper.pid = 0;
    backupNow(QStringLiteral("KASSENDATEN 4.FZH"));
    EXPECT_TRUE(partials().isEmpty());
    EXPECT_TRUE(QFileInfo::exists(dir.path() + QStringLiteral("/KASSENDATEN 4.FZH")));
}

} // namespace

} // namespace quendo::test::backup
