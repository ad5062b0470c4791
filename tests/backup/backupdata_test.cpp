// Backup and restore of a client as the menu commands run them: names,
// contents, protocol lines, questions and refusals.

#include "fixtures.h"

#include "backup/archivechoice.h"
#include "backup/archivereader.h"
#include "backup/backupdata.h"
#include "backup/backupfiles.h"
#include "backup/progress.h"
#include "backup/restoredata.h"

#include "app/protocol.h"
#include "common/latin1file.h"
#include "store/changejournal.h"
#include "support/scriptedprompts.h"
#include "support/tempinstallation.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sys/stat.h>

#include <gtest/gtest.h>

namespace quendo::test::backup {

namespace {

using quendo::backup::ArchiveChoice;

// Chooses the archive by its position in the list (0: "keine Datei gewählt").
class ChooseArchive : public quendo::backup::RestoreDialogs
{
public:
    explicit ChooseArchive(int index) : m_index(index) {}
    void chooseArchive(ArchiveChoice &choice) override
    {
        items = choice.items();
        choice.select(m_index);
        archiveText = choice.archiveText();
        contentText = choice.contentText();
        choice.ok();
    }
    QStringList items;
    QString archiveText;
    QString contentText;

private:
    int m_index;
};

class BackupDataTest : public ::testing::Test
{
protected:
    // Fixture for client "9996": it creates the event-log folder, a 300000-byte table and an empty
    // file with fixed dates, and two log files. The fixed dates let the restore test compare
    // modification times, and the empty file covers a zero-length entry.
    BackupDataTest() : m_session(m_installation.session(QStringLiteral("9996")))
    {
        QDir().mkpath(m_session.eventLogDir);
        writeFile(m_session.clientDir + QStringLiteral("/Kasse_Gross.DB"), tableLikeBytes(300000),
                  QDateTime(QDate(2024, 2, 1), QTime(8, 0, 10)));
        writeFile(m_session.clientDir + QStringLiteral("/Kasse_Leer.txt"), {}, QDateTime(QDate(2024, 2, 2), QTime(9, 0, 0)));
        writeFile(m_session.eventLogDir + QStringLiteral("/Kasse_FIBUExport.log"), "Fibu\n");
        writeFile(m_session.eventLogDir + QStringLiteral("/Kasse_KasseExport.log"), "Export\n");
    }

    // Fixed clock that the protocol writer reads through its lambda. Archive names come from it:
    // 31.03.2024 14:05:33 gives "KASSENDATEN vom 31.03.2024 um 14.05 Uhr.FZH", dropping the
    // seconds. Tests move it by assigning m_now.
    QDateTime m_now{QDate(2024, 3, 31), QTime(14, 5, 33)};
    // Declaration order matters here: m_session is built from m_installation, and m_protocol from
    // m_session and m_prompts, so these members must stay below the ones they use.
    TempInstallation m_installation;
    app::SessionContext m_session;
    ScriptedPrompts m_prompts;
    app::ProtocolWriter m_protocol{m_session, m_prompts, [this] { return m_now; }};
    quendo::backup::SilentProgress m_progress;

    // Runs one backup over the fixture state and keeps its archive path for later checks, even
    // when the run fails.
    bool backup()
    {
        quendo::backup::BackupData data(m_session, m_prompts, m_protocol, m_progress);
        const bool ok = data.run();
        m_archive = data.archivePath();
        return ok;
    }
    QStringList protocolLines() const
    {
        // A missing protocol file gives an empty list, so the value(i) checks in the tests see
        // empty strings instead of failing on an index.
        return common::readLatin1Lines(m_protocol.dasiLogFilePath()).value_or(QStringList());
    }
    QStringList clientFiles() const
    {
        QStringList names;
        for (const QString &dir : {m_session.clientDir, m_session.eventLogDir})
            for (const QString &f : QDir(dir).entryList(QDir::Files))
                names << (dir == m_session.clientDir ? QString() : QStringLiteral("log/")) + f.toLower();
        names.sort();
        return names;
    }
    QString m_archive;
};

TEST_F(BackupDataTest, RestoreGivesBackEveryFileByteForByteWithItsDate)
{
    // Maps each lowercased name to its content and its modification time halved. The integer
    // division compares times in two-second steps, so 08:00:10 and 08:00:11 both become 5 steps
    // past 08:00:00.
    Tree before;
    for (const QString &dir : {m_session.clientDir, m_session.eventLogDir})
        for (const QString &f : quendo::backup::filesMatching(dir, dir == m_session.clientDir ? QStringLiteral("KASSE*.*") : QStringLiteral("*.*")))
            before.insert(f.toLower(), {readFile(dir + QLatin1Char('/') + f),
                                        QFileInfo(dir + QLatin1Char('/') + f).lastModified().toSecsSinceEpoch() / 2});
    ASSERT_TRUE(backup());
    EXPECT_EQ(m_prompts.texts(), QStringList{QStringLiteral("Die Datensicherung wurde erfolgreich durchgeführt.")});
    EXPECT_EQ(QFileInfo(m_archive).fileName(), QStringLiteral("KASSENDATEN vom 31.03.2024 um 14.05 Uhr.FZH"));
    // Title and protocol record the journal's point the archive holds.
    const QString point = quendo::store::journal::anchorText(quendo::store::journal::current(m_session.clientDir));
    EXPECT_EQ(quendo::backup::readArchiveHeader(m_archive).title, QStringLiteral("QUENDO-Backup Mandant 9996 ") + point);
    const QStringList afterBackup = protocolLines();
    EXPECT_EQ(afterBackup.value(7), QStringLiteral("Aktion                            : Daten sichern"));
    EXPECT_EQ(afterBackup.value(9),
              QStringLiteral("... Sicherung erfolgt unter Dateinamen >KASSENDATEN vom 31.03.2024 um 14.05 Uhr.FZH<."));
    EXPECT_EQ(afterBackup.value(10), QStringLiteral("... ") + point);
    EXPECT_TRUE(afterBackup.value(11).startsWith(QStringLiteral("Datensicherung beendet ...Kompressionsrate: ")));
    EXPECT_TRUE(afterBackup.value(11).endsWith(QLatin1Char('%')));

    // Changes after the backup: a new table, a changed one, a removed one.
    writeFile(m_session.clientDir + QStringLiteral("/Kasse_Neu.DB"), "neu");
    writeFile(m_session.clientDir + QStringLiteral("/Kasse_Gross.DB"), "geändert");
    QFile::remove(m_session.clientDir + QStringLiteral("/Kasse_Leer.txt"));
    m_prompts.clear();
    // Scripts "yes" for the overwrite question that the restore asks before touching files.
    m_prompts.answerYes();
    int closed = 0;
    int reopened = 0;
    // The two callbacks count how often the restore closes and reopens the client's data. Each
    // must run exactly once around a successful restore.
    quendo::backup::RestoreData restore(m_session, m_prompts, m_protocol, m_progress,
                                        {[&closed] { ++closed; }, [&reopened] { ++reopened; }});
    // Index 1 is the only archive, because index 0 is the "no file" entry.
    ChooseArchive dialogs(1);
    ASSERT_TRUE(restore.run(dialogs));

    // The list shows archive names without their .FZH extension.
    EXPECT_EQ(dialogs.items, (QStringList{QStringLiteral("keine Datei gewählt"),
                                          QStringLiteral("KASSENDATEN vom 31.03.2024 um 14.05 Uhr")}));
    EXPECT_TRUE(dialogs.archiveText.startsWith(QStringLiteral("QUENDO-Backup Mandant 9996 vom ")));
    EXPECT_TRUE(dialogs.contentText.endsWith(QStringLiteral(" KB gesamt")));
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(reopened, 1);
    // The protocol (Kasse_Dasi*) and the change journal are written by the restore itself, so they
    // are left out of the comparison.
    Tree after;
    for (const QString &dir : {m_session.clientDir, m_session.eventLogDir})
        for (const QString &f : quendo::backup::filesMatching(dir, dir == m_session.clientDir ? QStringLiteral("KASSE*.*") : QStringLiteral("*.*")))
            // The protocol goes on, and the change journal records the restore.
            if (!f.startsWith(QLatin1String("Kasse_Dasi"), Qt::CaseInsensitive)
                && f.compare(QLatin1String("Kasse_Journal.DB"), Qt::CaseInsensitive) != 0)
                after.insert(f.toLower(), {readFile(dir + QLatin1Char('/') + f),
                                           QFileInfo(dir + QLatin1Char('/') + f).lastModified().toSecsSinceEpoch() / 2});
    // Drops the same two names from the earlier map so both maps cover the same files.
    // QMap::remove does nothing for a missing key.
    before.remove(QStringLiteral("kasse_dasi202403.log"));
    before.remove(QStringLiteral("kasse_journal.db"));
    // Kasse_KasseExport.log comes back into the client folder, as the placing rule says.
    ASSERT_TRUE(before.contains(QStringLiteral("kasse_kasseexport.log")));
    // Equality proves three things at once: Kasse_Gross.DB got back its old bytes, Kasse_Leer.txt
    // was recreated with its date, and Kasse_Neu.DB was removed.
    EXPECT_EQ(after, before);
    EXPECT_TRUE(QFileInfo::exists(m_session.clientDir + QStringLiteral("/Kasse_KasseExport.log")));
    EXPECT_TRUE(QFileInfo::exists(m_session.eventLogDir + QStringLiteral("/Kasse_FIBUExport.log")));
    const QVector<store::journal::Entry> journal = store::journal::readAll(m_session.clientDir);
    ASSERT_FALSE(journal.isEmpty());
    EXPECT_TRUE(store::journal::verify(journal).ok());
    EXPECT_EQ(journal.last().action, QStringLiteral("Rücklesen"));
    EXPECT_FALSE(QFileInfo::exists(m_session.clientDir + QStringLiteral("/Kasse_Neu.DB")));

    const QString name = QStringLiteral("KASSENDATEN vom 31.03.2024 um 14.05 Uhr.FZH");
    const QStringList lines = protocolLines();
    // The tail starts two lines after the action line, skipping the one line the protocol writes
    // between them. It must end with the empty line that closes a run.
    const QStringList tail = lines.mid(lines.indexOf(QStringLiteral("Aktion                            : Daten zurücklesen")) + 2);
    // The header's file count fills both numbers of the "N Dateien von N Dateien" line.
    const int count = quendo::backup::readArchiveHeader(m_archive).fileCount;
    EXPECT_EQ(tail, (QStringList{QStringLiteral("... zurücklesen der Daten von Datei >") + name + QStringLiteral("<."),
                                 QStringLiteral("... Überschreiben der Bewegungsdaten des Mandanten 9996 durch Benutzer bestätigt."),
                                 QStringLiteral("... %1 Dateien von %1 Dateien zurückgelesen.").arg(count),
                                 QStringLiteral("... zurücklesen der Daten beendet."), QString()}));
    EXPECT_EQ(m_prompts.texts(),
              (QStringList{QStringLiteral("Sind Sie sicher, dass Sie die Bewegungsdaten des Mandanten 9996 überschreiben möchten?"),
                           QStringLiteral("Das Zurücklesen der Daten von Datei >") + name + QStringLiteral("< wurde erfolgreich beendet.")}));
}

TEST_F(BackupDataTest, SymbolicLinksAreNeitherArchivedNorRestoredThrough)
{
    // Both links point at a file outside the installation, one in the client folder and one in the
    // event-log folder.
    QTemporaryDir outside;
    const QString secret = outside.filePath(QStringLiteral("shadow"));
    writeFile(secret, "root:geheim\n");
    const QString tableLink = m_session.clientDir + QStringLiteral("/Kasse_Schatten.DB");
    const QString logLink = m_session.eventLogDir + QStringLiteral("/Kasse_Sys202403.log");
    ASSERT_TRUE(QFile::link(secret, tableLink));
    ASSERT_TRUE(QFile::link(secret, logLink));
    ASSERT_TRUE(backup());
    // Checked on the raw archive bytes, so the linked content is absent in any stored form, not
    // only under the link's name.
    EXPECT_FALSE(readFile(m_archive).contains("geheim"));
    for (const auto &file : quendo::backup::listArchive(m_archive))
        EXPECT_FALSE(file.name.contains(QLatin1String("schatten")) || file.name.contains(QLatin1String("sys2024")))
            << file.name.toStdString();
    const QStringList lines = protocolLines();
    for (const QString &link : {tableLink, logLink})
        EXPECT_TRUE(lines.contains(QStringLiteral("... symbolische Verknüpfung >") + link +
                                   QStringLiteral("< nicht gesichert.")))
            << link.toStdString();
    // Only the group may read an archive, nobody may change it in place.
    struct stat st
    {
    };
    // Masking with 07777 keeps the permission, setuid, setgid and sticky bits, so any extra bit
    // also fails the 0640 check.
    ASSERT_EQ(::stat(QFile::encodeName(m_archive).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);

    // A restore into a folder where a table's name is a link to a file
    // outside is refused before anything changes.
    QFile::remove(tableLink);
    QFile::remove(logLink);
    const QString target = outside.filePath(QStringLiteral("fremd.DB"));
    writeFile(target, "fremd");
    const QString table = m_session.clientDir + QStringLiteral("/Kasse_Gross.DB");
    ASSERT_TRUE(QFile::remove(table));
    ASSERT_TRUE(QFile::link(target, table));
    m_prompts.clear();
    m_prompts.answerYes();
    quendo::backup::RestoreData restore(m_session, m_prompts, m_protocol, m_progress, {[] {}, [] {}});
    ChooseArchive dialogs(1);
    // The refusal must leave the outside file's content as it was and the link itself in place,
    // and it must be reported as an error prompt.
    EXPECT_FALSE(restore.run(dialogs));
    EXPECT_EQ(readFile(target), QByteArray("fremd"));
    EXPECT_TRUE(QFileInfo(table).isSymLink());
    EXPECT_TRUE(m_prompts.texts(ScriptedPrompts::Kind::Error)
                    .join(QLatin1Char('\n'))
                    .contains(QStringLiteral("symbolische Verknüpfung")))
        << m_prompts.texts().join(QLatin1Char('|')).toStdString();
}

TEST_F(BackupDataTest, BackupsInOneMinuteAreNumbered)
{
    // The first two runs share 14:05:33. The third runs at 14:05:53, still in the same minute, so
    // the runs get the plain name, then [1], then [2]. Hidden files are listed so a leftover
    // partial archive would show up.
    ASSERT_TRUE(backup());
    ASSERT_TRUE(backup());
    m_now = m_now.addSecs(20);
    ASSERT_TRUE(backup());
    EXPECT_EQ(QDir(m_session.backupDir).entryList(QDir::Files | QDir::Hidden),
              (QStringList{QStringLiteral("KASSENDATEN vom 31.03.2024 um 14.05 Uhr [1].FZH"),
                           QStringLiteral("KASSENDATEN vom 31.03.2024 um 14.05 Uhr [2].FZH"),
                           QStringLiteral("KASSENDATEN vom 31.03.2024 um 14.05 Uhr.FZH")}));
}

TEST_F(BackupDataTest, ClientWithoutEventLogFolderIsBackedUpWithItsTablesOnly)
{
    QDir(m_session.eventLogDir).removeRecursively();
    // With the program folder standing in for the event-log folder, every archived name must still
    // begin with "kasse". No other program file may slip in through the event-log pattern.
    m_session.eventLogDir = m_session.programDir; // as the session falls back
    ASSERT_TRUE(backup());
    for (const auto &file : quendo::backup::listArchive(m_archive))
        EXPECT_TRUE(QFileInfo(file.name).fileName().startsWith(QLatin1String("kasse"))) << file.name.toStdString();
}

TEST_F(BackupDataTest, FailedBackupLeavesNoArchiveAndSaysSo)
{
    quendo::backup::BackupData data(m_session, m_prompts, m_protocol, m_progress);
    // With these write options the run fails. It must leave no file in the backup folder, hidden
    // ones included.
    data.setWriteOptions({5000});
    EXPECT_FALSE(data.run());
    EXPECT_TRUE(QDir(m_session.backupDir).entryList(QDir::Files | QDir::Hidden).isEmpty());
    // Exactly two prompts are expected: the error naming the file that cannot be written, then the
    // failure message.
    ASSERT_EQ(m_prompts.texts().size(), 2);
    EXPECT_TRUE(m_prompts.texts(ScriptedPrompts::Kind::Error).value(0).contains(QStringLiteral("kann nicht geschrieben werden")));
    EXPECT_EQ(m_prompts.texts().value(1), QStringLiteral("Die Datensicherung ist fehlgeschlagen!"));
    EXPECT_EQ(protocolLines().mid(protocolLines().size() - 2),
              (QStringList{QStringLiteral("Datensicherung fehlgeschlagen!"), QString()}));
}

// Every way out before the files are touched leaves the client as it was and
// writes its lines.
TEST_F(BackupDataTest, RestoreEndsWithoutChangeWhenNotWantedOrNotPossible)
{
    ASSERT_TRUE(backup());
    // The protocol and Kasse_Sys files change with every run, so they are dropped. erase returns
    // the next iterator, which keeps the loop valid.
    const auto snapshotClient = [this] {
        Tree t = snapshot(m_session.clientDir);
        for (auto it = t.begin(); it != t.end();)
            it = it.key().contains(QLatin1String("Kasse_Dasi")) || it.key().contains(QLatin1String("Kasse_Sys")) ? t.erase(it) : ++it;
        return t;
    };
    const Tree before = snapshotClient();
    const QString name = QStringLiteral("KASSENDATEN vom 31.03.2024 um 14.05 Uhr.FZH");
    struct Case
    {
        const char *what;
        int choice;
        bool answer;
        bool lockElsewhere;
        QStringList lines;
    };
    // Each case stops at a different point: no archive chosen, "no" to the question, or a lock
    // file held by another workstation. In the last case no answer is scripted, so the restore
    // must stop before asking.
    const std::vector<Case> cases{
        {"keine Datei gewählt", 0, false, false,
         {QStringLiteral("... keine Datei gewählt."), QStringLiteral("... Vorgang Daten zurücklesen abgebrochen."), QString()}},
        {"No at the question", 1, false, false,
         {QStringLiteral("... zurücklesen der Daten von Datei >") + name + QStringLiteral("<."),
          QStringLiteral("... Überschreiben der Bewegungsdaten des Mandanten 9996 durch Benutzer abgelehnt"),
          QStringLiteral("... Vorgang Daten zurücklesen abgebrochen"), QString()}},
        {"booked elsewhere", 1, false, true,
         {QStringLiteral("... zurücklesen der Daten von Datei >") + name + QStringLiteral("<."),
          QStringLiteral("... Mandant 9996 wird an einem anderen Arbeitsplatz bebucht."),
          QStringLiteral("... Vorgang Daten zurücklesen abgebrochen."), QString()}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const QString lockFile = m_session.eventLogDir + QStringLiteral("/KASSE_BUCH.LCK");
        if (c.lockElsewhere)
            writeFile(lockFile, "00-11-22-33-44-55: Lock-Datei angelegt von Benutzer X am/um 31.03.2024 14:00:00 für Kasse 1\n");
        else if (c.choice == 1)
            m_prompts.answerNo();
        // Built without close and reopen callbacks, since none of these cases may get that far.
        quendo::backup::RestoreData restore(m_session, m_prompts, m_protocol, m_progress);
        ChooseArchive dialogs(c.choice);
        EXPECT_FALSE(restore.run(dialogs));
        const QStringList lines = protocolLines();
        // Only the last lines are compared, because earlier cases and the backup append to the
        // same protocol.
        EXPECT_EQ(lines.mid(lines.size() - c.lines.size()), c.lines);
        // Removing the lock after each case keeps it from affecting the next one.
        QFile::remove(lockFile);
        EXPECT_EQ(snapshotClient(), before);
    }
}

TEST_F(BackupDataTest, RestoreWithoutBackupFolderSaysThereIsNothing)
{
    // No backup ran, so the restore finds nothing to offer and must stop before the choice dialog
    // matters.
    quendo::backup::RestoreData restore(m_session, m_prompts, m_protocol, m_progress);
    ChooseArchive dialogs(0);
    EXPECT_FALSE(restore.run(dialogs));
    EXPECT_EQ(m_prompts.texts(), QStringList{QStringLiteral("Es sind keine Daten zum Zurücklesen vorhanden!")});
    const QStringList lines = protocolLines();
    EXPECT_EQ(lines.mid(lines.size() - 3), (QStringList{QStringLiteral("... keine Daten zum Zurücklesen vorhanden!"),
                                                        QStringLiteral("... Vorgang Daten zurücklesen abgebrochen!"), QString()}));
}

} // namespace

} // namespace quendo::test::backup
