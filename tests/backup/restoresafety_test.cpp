// What keeps a restore from losing data: the names it restores to, the
// archive of another client, a restore killed half-way, and the change
// journal that records it.

#include "fixtures.h"

#include "backup/archivereader.h"
#include "backup/archivewriter.h"
#include "backup/killedrestore.h"
#include "backup/progress.h"
#include "backup/restorearchive.h"
#include "backup/restoredata.h"
#include "backup/restorestaging.h"

#include "app/protocol.h"
#include "common/latin1file.h"
#include "store/changejournal.h"
#include "support/scriptedprompts.h"
#include "support/tempinstallation.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <sys/wait.h>
#include <unistd.h>

namespace quendo::test::backup {

namespace {

using quendo::backup::RestoreData;
using quendo::backup::SilentProgress;

// Client 9996 with two tables and a protocol file, and an archive of client
// nr holding a changed table, a new one and the protocol file.
class RestoreSafetyTest : public ::testing::Test
{
protected:
    // m_installation is declared before m_session, so it already exists when session() is called
    // here.
    RestoreSafetyTest() : m_session(m_installation.session(QStringLiteral("9996")))
    {
        // A gets a fixed old time and B the current one, so snapshots compare times as well as
        // content.
        writeFile(m_session.clientDir + QStringLiteral("/Kasse_A.DB"), "alt A",
                  QDateTime(QDate(2024, 1, 5), QTime(8, 0, 0)));
        writeFile(m_session.clientDir + QStringLiteral("/Kasse_B.DB"), "alt B");
        writeFile(m_session.eventLogDir + QStringLiteral("/Kasse_Sys202401.log"), "alt Protokoll\n");
    }

    QString archiveOf(const QString &nr)
    {
        // This file name appears in the prompts, e.g. ">KASSENDATEN 1000.FZH<".
        const QString path = m_session.backupDir + QStringLiteral("/KASSENDATEN ") + nr + QStringLiteral(".FZH");
        const QByteArray dir = "c:\\quendo\\" + nr.toLatin1() + "\\";
        // Stored under Windows-style lower-case paths of client nr: A changed, C new, and the
        // protocol file below kasse\kasse_eventlog. B is absent, so a full restore removes it.
        writeFile(path, fixtureWrite("QUENDO-Backup Mandant " + nr.toLatin1(),
                                     {{dir + "kasse_a.db", "neu A", fatTime(2024, 2, 1, 9, 0, 0), {}},
                                      {dir + "kasse_c.db", "neu C", fatTime(2024, 2, 1, 9, 0, 0), {}},
                                      {dir + "kasse\\kasse_eventlog\\kasse_sys202401.log",
                                       "neu Protokoll\n",
                                       fatTime(2024, 2, 1, 9, 0, 0),
                                       {}}}));
        return path;
    }

    // Runs a restore in a child process and kills it at a step of its swap:
    // 0 once staged (nothing moved), n before the n-th rename.
    void killRestoreAt(const QString &archive, int killAt)
    {
        // The child writes one byte on ready when it reaches the chosen step, and the parent kills
        // it only then.
        int ready[2];
        ASSERT_EQ(::pipe(ready), 0);
        // Flushed before fork so that buffered output is not written twice, once by each process.
        std::fflush(nullptr);
        const pid_t child = ::fork();
        if (child == 0) {
            ::close(ready[0]);
            ::alarm(60); // never outlives a failed test
            // Tells the parent, then waits to be killed, so the kill lands exactly before the
            // step.
            const auto stop = [&ready] {
                const char r = 'r';
                if (::write(ready[1], &r, 1) == 1)
                    for (;;)
                        ::pause();
            };
            int renames = 0;
            quendo::backup::RestoreOptions options;
            options.beforeSwap = [&](const QString &) {
                if (killAt == 0)
                    stop();
            };
            // Counts every rename of the swap; reaching killAt stops before that rename runs.
            options.rename = [&](const char *from, const char *to) {
                if (++renames == killAt)
                    stop();
                return ::rename(from, to);
            };
            SilentProgress progress;
            // If the restore returns or throws without reaching the step, the child exits with no
            // byte written. _exit skips the destructors and exit handlers of the copied test
            // process.
            try {
                quendo::backup::restoreArchive(archive, {m_session.clientDir, m_session.eventLogDir}, progress,
                                               options);
            } catch (...) {
            }
            ::_exit(1);
        }
        ::close(ready[1]);
        char r = 0;
        // The parent closed its copy of the write end first, so a child that exited early gives
        // end of file here and the assertion fails instead of blocking. SIGKILL then leaves the
        // folders exactly as the step found them, and waitpid reaps the child.
        ASSERT_EQ(::read(ready[0], &r, 1), 1);
        ::close(ready[0]);
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);
    }

    // The client's files without the backup protocol, which goes on.
    Tree clientTree() const
    {
        Tree t = snapshot(m_session.clientDir);
        // erase returns the next position, so the loop advances on both branches.
        for (auto it = t.begin(); it != t.end();)
            it = it.key().contains(QLatin1String("Kasse_Dasi")) ? t.erase(it) : ++it;
        return t;
    }

    QStringList protocolLines() const
    {
        // A missing backup protocol reads as no lines.
        return common::readLatin1Lines(m_protocol.dasiLogFilePath()).value_or(QStringList());
    }

    bool restore(const QString &archive, RestoreData::OtherClient otherClient = RestoreData::OtherClient::Ask)
    {
        // A fresh RestoreData for each call, sharing the fixture's prompts, protocol and progress.
        // Ask is the default policy for another client's archive.
        RestoreData data(m_session, m_prompts, m_protocol, m_progress);
        data.setOtherClient(otherClient);
        return data.restoreFile(archive);
    }

    QString staging() const { return quendo::backup::stagingFolder(m_session.clientDir); }

    TempInstallation m_installation;
    app::SessionContext m_session;
    ScriptedPrompts m_prompts;
    // A fixed clock for m_protocol, so the names and lines it writes do not depend on when the
    // test runs. m_protocol is declared after m_session, m_prompts and m_now, which it uses.
    QDateTime m_now{QDate(2024, 3, 31), QTime(14, 5, 33)};
    app::ProtocolWriter m_protocol{m_session, m_prompts, [this] { return m_now; }};
    SilentProgress m_progress;
};

TEST_F(RestoreSafetyTest, RestoredFilesKeepTheNamesTheProgramUses)
{
    // Stored names are lower case; an existing file or the catalogue gives
    // the spelling, anything else stays as stored.
    struct Case
    {
        const char *stored;
        const char *existing; // file present before, or nullptr
        const char *expected;
    };
    // Each row holds a stored name, an optional file created beforehand, and the name expected
    // afterwards. A file that is already present gives the spelling (KASSE_Eigen2.TXT); otherwise
    // known names get the program's spelling and unknown ones stay lower case.
    const std::vector<Case> cases{
        {"kasse_a.db", "Kasse_A.DB", "Kasse_A.DB"},
        {"kasse_journal.db", nullptr, "Kasse_Journal.DB"},
        {"kasse_konten.db", nullptr, "Kasse_Konten.DB"},
        {"kasse_bu2403150001.db", nullptr, "Kasse_Bu2403150001.DB"},
        {"kasse_bu2403150001_at.db", nullptr, "Kasse_Bu2403150001_AT.DB"},
        {"kasse_kassen2024.db", nullptr, "Kasse_Kassen2024.DB"},
        {"kasse_kasseexport.log", nullptr, "Kasse_KasseExport.log"},
        {"kasse_eigen.txt", nullptr, "kasse_eigen.txt"},
        {"kasse_eigen2.txt", "KASSE_Eigen2.TXT", "KASSE_Eigen2.TXT"},
    };
    std::vector<FixtureFile> files;
    QStringList expected;
    for (const Case &c : cases) {
        // Each file's content is its own stored name, so reading a restored file shows which entry
        // it came from.
        files.push_back({QByteArray("/q/9996/") + c.stored, c.stored, fatTime(2024, 2, 1, 9, 0, 0), {}});
        if (c.existing)
            writeFile(m_session.clientDir + QLatin1Char('/') + QLatin1String(c.existing), "alt");
        expected << QLatin1String(c.expected);
    }
    // Two protocol files under the event log path, both expected back with capitalised names.
    files.push_back({"/q/9996/kasse/kasse_eventlog/kasse_sys202401.log", "neu\n", fatTime(2024, 2, 1, 9, 0, 0), {}});
    files.push_back({"/q/9996/kasse/kasse_eventlog/kasse_dasi202402.log", "neu\n", fatTime(2024, 2, 1, 9, 0, 0), {}});
    const QString archive = m_session.backupDir + QStringLiteral("/namen.FZH");
    writeFile(archive, fixtureWrite("QUENDO-Backup Mandant 9996", files));

    SilentProgress progress;
    // Called directly, without RestoreData, so no question and no other-client check is involved.
    quendo::backup::restoreArchive(archive, {m_session.clientDir, m_session.eventLogDir}, progress);

    expected.sort();
    QStringList clientFiles = QDir(m_session.clientDir).entryList({QStringLiteral("kasse*")}, QDir::Files);
    clientFiles.sort();
    EXPECT_EQ(clientFiles, expected);
    EXPECT_EQ(QDir(m_session.eventLogDir).entryList(QDir::Files, QDir::Name),
              (QStringList{"Kasse_Dasi202402.log", "Kasse_Sys202401.log"}));
    // Kasse_A.DB holds the content of kasse_a.db: the existing file was replaced, not joined by a
    // lower-case twin.
    EXPECT_EQ(readFile(m_session.clientDir + QStringLiteral("/Kasse_A.DB")), "kasse_a.db");

    // The program's protocol goes on in the restored file, not in a second one.
    app::ProtocolWriter protocol(m_session, m_prompts, [] { return QDateTime(QDate(2024, 1, 20), QTime(9, 0)); });
    protocol.WriteSysLogFile(QStringLiteral("weiter"));
    EXPECT_EQ(QDir(m_session.eventLogDir).entryList(QDir::Files).size(), 2);
}

TEST_F(RestoreSafetyTest, AnArchiveOfAnotherClientIsRestoredOnlyWhenWanted)
{
    // Client 1000's archive, restored into client 9996.
    const QString archive = archiveOf(QStringLiteral("1000"));
    const Tree before = clientTree();
    const QString question = QStringLiteral("Die Datensicherung >KASSENDATEN 1000.FZH< enthält die Daten des "
                                            "Mandanten 1000, nicht des Mandanten 9996. Möchten Sie sie trotzdem in "
                                            "den Mandanten 9996 zurücklesen?");

    // Declining the question aborts with nothing changed. The protocol then ends with the refusal,
    // the abort and an empty last line.
    m_prompts.answerNo();
    EXPECT_FALSE(restore(archive));
    EXPECT_EQ(m_prompts.texts(), QStringList{question});
    EXPECT_EQ(clientTree(), before);
    EXPECT_EQ(protocolLines().mid(protocolLines().size() - 3),
              (QStringList{"... Zurücklesen in den Mandanten 9996 durch Benutzer abgelehnt.",
                           "... Vorgang Daten zurücklesen abgebrochen.", QString()}));

    // An administrator's command refuses instead of asking.
    m_prompts.clear();
    // With Refuse, the same mismatch gives an error message and no question.
    EXPECT_FALSE(restore(archive, RestoreData::OtherClient::Refuse));
    EXPECT_EQ(m_prompts.texts(ScriptedPrompts::Kind::Error),
              QStringList{"Die Datensicherung >KASSENDATEN 1000.FZH< enthält die Daten des Mandanten 1000, nicht "
                          "des Mandanten 9996. Sie wird nicht zurückgelesen."});
    EXPECT_EQ(clientTree(), before);

    // The archive of the client itself is restored without that question.
    m_prompts.clear();
    // The client's own archive still asks one question, the general confirmation.
    m_prompts.answerYes();
    EXPECT_TRUE(restore(archiveOf(QStringLiteral("9996"))));
    EXPECT_EQ(m_prompts.texts(ScriptedPrompts::Kind::Question).size(), 1);

    m_prompts.clear();
    // Two yes answers: the first for the other-client question, which comes first, the second for
    // the confirmation.
    m_prompts.answerYes();
    m_prompts.answerYes();
    EXPECT_TRUE(restore(archive));
    EXPECT_EQ(m_prompts.texts(ScriptedPrompts::Kind::Question).value(0), question);
    // kasse_c.db has no existing file or known name, so it keeps its stored spelling.
    EXPECT_EQ(readFile(m_session.clientDir + QStringLiteral("/kasse_c.db")), "neu C");
    const QVector<store::journal::Entry> journal = store::journal::readAll(m_session.clientDir);
    ASSERT_FALSE(journal.isEmpty());
    EXPECT_TRUE(store::journal::verify(journal).ok()) << store::journal::verify(journal).problem.toStdString();
    EXPECT_EQ(journal.last().action, QStringLiteral("Rücklesen"));
    // The row's key is the target client 9996, while MANDANT names the archive's client 1000.
    EXPECT_EQ(journal.last().key, QStringLiteral("9996"));
    EXPECT_TRUE(journal.last().newValues.startsWith("ARCHIV=KASSENDATEN 1000.FZH; MANDANT=1000; DATEIEN="))
        << journal.last().newValues.toStdString();
}

TEST_F(RestoreSafetyTest, RestoreIsWrittenIntoTheRestoredJournalAfterItsLastRow)
{
    // The journal at backup time, then a row written after it, which the
    // restore drops: the restore row names the row it was dropped after.
    store::journal::createIfMissing(m_session.clientDir);
    store::journal::Entry event;
    event.action = QStringLiteral("Neu");
    event.table = QStringLiteral("Kasse_A");
    store::journal::appendEvent(m_session.clientDir, event, nullptr);
    SilentProgress progress;
    const QString archive = m_session.backupDir + QStringLiteral("/KASSENDATEN eigen.FZH");
    QDir().mkpath(m_session.backupDir);
    quendo::backup::writeArchive(archive, QStringLiteral("QUENDO-Backup Mandant 9996"),
                                 {m_session.clientDir + QStringLiteral("/Kasse_A.DB"),
                                  m_session.clientDir + QStringLiteral("/Kasse_Journal.DB")},
                                 progress);
    // Written after the backup, so the restore drops it.
    const store::journal::Entry dropped = store::journal::appendEvent(m_session.clientDir, event, nullptr);

    m_prompts.answerYes();
    ASSERT_TRUE(restore(archive));

    // The journal of the backup, then the restore in place of the dropped row.
    const QVector<store::journal::Entry> journal = store::journal::readAll(m_session.clientDir);
    // The restore row takes the dropped row's place: if the dropped row had seq n, the restored
    // journal has n rows, the last of them the restore.
    ASSERT_EQ(journal.size(), dropped.seq);
    EXPECT_TRUE(store::journal::verify(journal).ok()) << store::journal::verify(journal).problem.toStdString();
    EXPECT_EQ(journal.last().action, QStringLiteral("Rücklesen"));
    EXPECT_EQ(journal.last().table, QStringLiteral("Datensicherung"));
    // The dropped row's chain value is appended as it is.
    EXPECT_EQ(journal.last().oldValues, QStringLiteral("LFDNR=%1; KETTE=").arg(dropped.seq) + dropped.chain);
}

// A restore process killed at a step of its swap; the next restore puts the
// folders back as they were, says so in the protocol, and then restores.
TEST_F(RestoreSafetyTest, ARestoreKilledOnItsWayIsRolledBackByTheNextOne)
{
    const QString archive = archiveOf(QStringLiteral("9996"));
    const Tree before = clientTree();
    struct Case
    {
        int killAt; // 0: staged, nothing moved; n: before the n-th rename
        const char *line;
    };
    // The client's files and the protocol file go aside, then the three
    // files of the archive come in.
    const int aside =
        int(quendo::backup::replaceableFiles(m_session.clientDir, {QStringLiteral("Kasse_*.*")}).size()) + 1;
    // At least Kasse_A, Kasse_B and the protocol file.
    ASSERT_GE(aside, 3);
    const char *unchanged = "< eines abgebrochenen Zurücklesens entfernt; die Daten waren unverändert.";
    const char *rolledBack =
        "< eines abgebrochenen Zurücklesens gefunden; die vorherigen Daten wurden wiederhergestellt.";
    // Kills at 0 and 1 come before any rename, so the staging is simply removed. From 2 on, at
    // least one file has moved and must be put back, including at each rename that brings a file
    // in.
    const std::vector<Case> cases{
        {0, unchanged},          {1, unchanged},          {2, rolledBack},
        {aside + 1, rolledBack}, {aside + 2, rolledBack}, {aside + 3, rolledBack},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.killAt);
        killRestoreAt(archive, c.killAt);
        // The killed child always leaves its staging folder behind.
        ASSERT_TRUE(QFileInfo::exists(staging()));

        m_prompts.clear();
        // The next restore first recovers and is then declined. The tree must equal the one before
        // the kill, and the staging must be gone.
        m_prompts.answerNo();
        EXPECT_FALSE(restore(archive));
        EXPECT_EQ(clientTree(), before);
        EXPECT_FALSE(QFileInfo::exists(staging()));
        const QStringList lines = protocolLines();
        // The protocol line names the staging folder and whether data had to be put back.
        EXPECT_TRUE(lines.contains(QStringLiteral("... Ordner >") + staging() + QString::fromUtf8(c.line)))
            << lines.join('\n').toStdString();
    }

    m_prompts.clear();
    m_prompts.answerYes();
    // Only now does a confirmed restore go through: A is replaced, B is removed because the
    // archive lacks it, and the protocol file is replaced.
    ASSERT_TRUE(restore(archive));
    EXPECT_EQ(readFile(m_session.clientDir + QStringLiteral("/Kasse_A.DB")), "neu A");
    EXPECT_FALSE(QFileInfo::exists(m_session.clientDir + QStringLiteral("/Kasse_B.DB")));
    EXPECT_EQ(readFile(m_session.eventLogDir + QStringLiteral("/Kasse_Sys202401.log")), "neu Protokoll\n");
}

TEST_F(RestoreSafetyTest, AStagingFolderOfARunningRestoreIsLeftAlone)
{
    const QString archive = archiveOf(QStringLiteral("9996"));
    QDir().mkpath(staging());
    // The returned descriptor marks the staging folder as held by a running restore until it is
    // closed.
    const int held = quendo::backup::holdStaging(staging());
    const Tree before = clientTree();
    // No answers are queued; the restore refuses with an error naming the running restore and
    // leaves the client files and the staging folder alone.
    EXPECT_FALSE(restore(archive));
    EXPECT_TRUE(m_prompts.texts(ScriptedPrompts::Kind::Error).value(0).contains("laufenden Zurücklesen"));
    EXPECT_EQ(clientTree(), before);
    EXPECT_TRUE(QFileInfo::exists(staging()));
    ::close(held);
    m_prompts.clear();
}

// Whatever opens the client after a killed restore puts the folder right
// first, so nothing reads half-swapped files.
TEST_F(RestoreSafetyTest, OpeningTheClientAfterAKilledRestoreBringsThePreviousFilesBack)
{
    const QString archive = archiveOf(QStringLiteral("9996"));
    const Tree before = clientTree();
    // Killed before the third rename, so two files already sit in the staging and the tree
    // differs.
    killRestoreAt(archive, 3);
    ASSERT_TRUE(QFileInfo::exists(staging()));
    ASSERT_NE(clientTree(), before);

    // Recovery runs without any prompt and writes exactly one line to the system protocol.
    EXPECT_TRUE(quendo::backup::recoverKilledRestore(m_session, m_prompts, m_protocol));
    const QStringList said = common::readLatin1Lines(m_protocol.sysLogFilePath()).value_or(QStringList());
    ASSERT_EQ(said.size(), 1);
    EXPECT_TRUE(said.first().endsWith(
        "< eines abgebrochenen Zurücklesens gefunden; die vorherigen Daten wurden wiederhergestellt."))
        << said.first().toStdString();
    // The protocol file just written is removed, so the comparison covers only the recovered
    // files.
    QFile::remove(m_protocol.sysLogFilePath());
    EXPECT_EQ(clientTree(), before);
    EXPECT_FALSE(QFileInfo::exists(staging()));
    EXPECT_TRUE(m_prompts.shown().isEmpty());
}

} // namespace

} // namespace quendo::test::backup
