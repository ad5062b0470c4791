// quendo-admin journal verify|list and report aenderungsprotokoll, run as
// the real program.

#include "journalfixture.h"

#include "support/adminrun.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <QRegularExpression>
#include <pwd.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace quendo::test {
namespace {

// Adds helpers for running the admin program's journal command against the fixture's installation
// and for reading the tab-separated lines it prints.
class JournalAdminTest : public JournalFixture
{
protected:
    // Builds "journal <action> --dir <programDir>" and, unless client is false, adds "--client
    // 9996" so the fixture's client journal is checked. With client false the program directory's
    // own journal is the target, as the second test needs. Extra arguments always go last.
    AdminRun journal(const QString &action, const QStringList &more = {}, bool client = true)
    {
        QStringList args{"journal", action, "--dir", inst.programDir()};
        if (client)
            args << "--client"
                 << "9996";
        return runAdmin(args + more);
    }

    // Today's date moved by offset days, in the day.month.year form the --from and --to filters
    // take; day(1) is tomorrow, so a --from of day(1) excludes every row written today.
    static QString day(int offset) { return QDate::currentDate().addDays(offset).toString("dd.MM.yyyy"); }

    // Keeps the text before the first tab of each non-empty line. For list output that is the
    // entry's sequence number, so a run showing rows 1 and 3 yields {"1", "3"}.
    static QStringList firstFields(const QString &out)
    {
        QStringList result;
        for (const QString &line : out.split('\n', Qt::SkipEmptyParts))
            result << line.section('\t', 0, 0);
        return result;
    }
};

TEST_F(JournalAdminTest, VerifyNamesTheFirstMissingRow)
{
    const AdminRun ok = journal("verify");
    EXPECT_EQ(ok.exitCode, 0) << ok.err.toStdString();
    EXPECT_EQ(ok.out, "Journal in Ordnung: 4 Einträge\n");

    // Deleting the middle row leaves rows 3 and 4 in place, so verify must name the first gap
    // rather than the end of the journal.
    tamper("DELETE FROM data WHERE LFDNR=2");
    const AdminRun broken = journal("verify");
    EXPECT_EQ(broken.exitCode, 1);
    EXPECT_TRUE(broken.err.startsWith("Journal fehlerhaft: Eintrag 2 ")) << broken.err.toStdString();
    EXPECT_TRUE(broken.out.isEmpty());
}

TEST_F(JournalAdminTest, WithoutClientTheProgramDirectorysJournalIsChecked)
{
    // The installation journals its users from the start: the administrator is in it.
    const qsizetype entries = store::journal::readAll(inst.programDir()).size();
    // The count is read back from the file rather than fixed, so the expected message follows
    // whatever the installation wrote; only two rows are required.
    EXPECT_GE(entries, 2);
    const AdminRun users = journal("verify", {}, false);
    EXPECT_EQ(users.exitCode, 0) << users.err.toStdString();
    EXPECT_EQ(users.out, QStringLiteral("Journal in Ordnung: %1 Einträge\n").arg(entries));

    // Once the program directory's journal table is gone, verify must fail with exit 1 instead of
    // calling an empty journal fine.
    store::deleteTable(inst.programDir(), store::tables::kJournal);
    const AdminRun missing = journal("verify", {}, false);
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_TRUE(missing.err.contains("wird kein Änderungsprotokoll geführt")) << missing.err.toStdString();
}

TEST_F(JournalAdminTest, ListShowsOneLinePerEntryThroughTheFilters)
{
    const AdminRun all = journal("list");
    ASSERT_EQ(all.exitCode, 0) << all.err.toStdString();
    const QStringList lines = all.out.split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 4);
    // Row 3 (index 2) is the fixture's edit of the first line of register 0001, the entry whose
    // eight fields carry old and new values.
    const QStringList changed = lines.at(2).split('\t');
    ASSERT_EQ(changed.size(), 8) << lines.at(2).toStdString();
    // Field 1 is the time of the entry as day.month.year hours:minutes:seconds.
    EXPECT_TRUE(QRegularExpression("^\\d\\d\\.\\d\\d\\.\\d{4} \\d\\d:\\d\\d:\\d\\d$").match(changed.at(1)).hasMatch());
    // Fields 2 to 5 are the actor's short name and number set in the fixture, the action, and the
    // booking table of register 0001.
    EXPECT_EQ(changed.mid(2, 4), QStringList({"KA", "00001234", "Geändert", "Kasse_Bu0001"}));
    // Field 7 holds the old values, then " -> " and the new ones, with a decimal comma: the edit
    // from 12.5 to 13.0 shows as Brutto=12,5… -> Brutto=13….
    EXPECT_TRUE(changed.at(7).startsWith("Brutto=12,5")) << changed.at(7).toStdString();
    EXPECT_TRUE(changed.at(7).contains(" -> Brutto=13")) << changed.at(7).toStdString();

    // Each filter maps to the sequence numbers it must keep. Register 0002 holds only row 2.
    // Register 0001 today has rows 1 and 3, and the account row 4 is not among them. Tomorrow
    // onward, or up to yesterday, matches nothing, because SetUp wrote every row today.
    const struct
    {
        QStringList filter;
        QStringList seqs;
    } cases[] = {
        {{"--register", "0002"}, {"2"}},
        {{"--register", "0001", "--from", day(0), "--to", day(0)}, {"1", "3"}},
        {{"--from", day(1)}, {}},
        {{"--to", day(-1)}, {}},
    };
    for (const auto &c : cases) {
        const AdminRun run = journal("list", c.filter);
        EXPECT_EQ(run.exitCode, 0) << c.filter.join(' ').toStdString();
        EXPECT_EQ(firstFields(run.out), c.seqs) << c.filter.join(' ').toStdString();
    }

    // An impossible calendar date is a usage error: exit code 2 and a message quoting the input as
    // given.
    const AdminRun bad = journal("list", {"--from", "31.02.2026"});
    EXPECT_EQ(bad.exitCode, 2);
    EXPECT_TRUE(bad.err.contains("Das Von-Datum \"31.02.2026\" ist kein gültiges Datum")) << bad.err.toStdString();
}

TEST_F(JournalAdminTest, ReportIsWrittenAsPdf)
{
    QTemporaryDir out;
    const QString pdf = out.filePath("journal.pdf");
    // Writes the change-protocol report for register 0001 of client 9996 to a PDF in a temporary
    // directory.
    const AdminRun run = runAdmin({"report", "aenderungsprotokoll", "--dir", inst.programDir(), "--client", "9996",
                                   "--register", "0001", "--out", pdf});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    // The PDF's text is pulled out with pdftotext in layout mode to stdout so it can be searched.
    // This needs that tool on the path, and the wait is capped at 30 seconds.
    QProcess text;
    text.start("pdftotext", {"-layout", pdf, "-"});
    ASSERT_TRUE(text.waitForFinished(30000));
    const QString content = QString::fromUtf8(text.readAllStandardOutput());
    EXPECT_TRUE(content.contains("Änderungsprotokoll"));
    EXPECT_TRUE(content.contains("Kasse: 0001"));
    // The report carries the verify result for all four rows even though it lists only register
    // 0001; register 0002's booking table must not appear.
    EXPECT_TRUE(content.contains("Journal in Ordnung: 4 Einträge")) << content.toStdString();
    EXPECT_FALSE(content.contains("Kasse_Bu0002"));
}

// The name a run of quendo-admin journals: the tool and the account.
QString adminActor()
{
    // The effective user's account name from the password database, wrapped as the tool's actor
    // string: account "kasse" gives "quendo-admin (kasse)".
    const passwd *entry = getpwuid(geteuid());
    return QStringLiteral("quendo-admin (%1)").arg(QString::fromLocal8Bit(entry->pw_name));
}

// Cutting off the newest rows, or editing a booking and computing the chain
// anew, leaves a journal that agrees with itself; the point a backup
// recorded in its archive does not agree any more.
TEST_F(JournalAdminTest, VerifyComparesWithThePointABackupRecorded)
{
    QTemporaryDir elsewhere;
    // Backs up client 9996 to a separate directory. The program prints the archive path on stdout,
    // and that archive is the recorded point the cases compare against.
    const AdminRun backup =
        runAdmin({"backup", "--dir", inst.programDir(), "--client", "9996", "--to", elsewhere.path()});
    ASSERT_EQ(backup.exitCode, 0) << backup.err.toStdString();
    const QString archive = backup.out.trimmed();
    ASSERT_TRUE(QFileInfo::exists(archive)) << archive.toStdString();
    // A copy of the archive in the client's own backup folder is found without being named.
    ASSERT_TRUE(QDir().mkpath(inst.clientDir() + "/Kasse/Kasse_Backup"));
    ASSERT_TRUE(QFile::copy(archive, inst.clientDir() + "/Kasse/Kasse_Backup/" + QFileInfo(archive).fileName()));

    // The journal's bytes are kept so every case starts again from the same untouched file.
    QFile file(clientDir + "/" + store::tables::kJournal);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray original = file.readAll();
    file.close();

    // Each case alters the journal so that it still agrees with itself, and names the phrase
    // verify must print once it compares the journal with the backup's point.
    const struct
    {
        const char *what;
        std::function<void()> tamper;
        const char *reported;
    } cases[] = {
        {"newest rows deleted", [this] { tamper("DELETE FROM data WHERE LFDNR>=3"); },
         "Einträge am Ende wurden entfernt"},
        {"booking edited, chain computed anew", [this] { rechainJournal(clientDir, 3, "Brutto=1300,00"); },
         "neu verkettet"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // Restoring the saved bytes undoes the previous case's tamper, so the second case does not
        // depend on the first.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(original);
        file.close();
        // Before the tamper the journal must match the backup point, so a later failure comes from
        // the tamper alone.
        ASSERT_EQ(journal("verify").exitCode, 0);
        c.tamper();
        // The library's own chain check still passes here, so only the comparison with the backup
        // point can find this change.
        ASSERT_TRUE(store::journal::verify(store::journal::readAll(clientDir)).ok());
        const AdminRun run = journal("verify");
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_TRUE(run.err.contains(c.reported)) << run.err.toStdString();
        // The message must also say where the recorded point came from.
        EXPECT_TRUE(run.err.contains("Kasse_Dasi") || run.err.contains("Sicherung")) << run.err.toStdString();
        EXPECT_TRUE(run.out.isEmpty());
        // Also when only the archive kept elsewhere is left: its title holds the point.
        QDir(inst.clientDir() + "/Kasse/Kasse_Backup").removeRecursively();
        // The .log files are removed as well. With them and the backup folder gone, verify finds
        // no point and exits 0.
        const QDir eventLog(inst.clientDir() + "/Kasse/Kasse_EventLog");
        for (const QString &log : eventLog.entryList({"*.log"}, QDir::Files))
            QFile::remove(eventLog.filePath(log));
        EXPECT_EQ(journal("verify").exitCode, 0) << "nothing left to compare with";
        // --anker names the archive kept elsewhere. Its title carries the point, so the tamper is
        // found again and the message names that archive file.
        const AdminRun named = journal("verify", {"--anker", archive});
        EXPECT_EQ(named.exitCode, 1);
        EXPECT_TRUE(named.err.contains(c.reported)) << named.err.toStdString();
        EXPECT_TRUE(named.err.contains("die Sicherung " + QFileInfo(archive).fileName())) << named.err.toStdString();
        // The backup copy is put back so the next case finds it without naming it.
        ASSERT_TRUE(QDir().mkpath(inst.clientDir() + "/Kasse/Kasse_Backup"));
        ASSERT_TRUE(QFile::copy(archive, inst.clientDir() + "/Kasse/Kasse_Backup/" + QFileInfo(archive).fileName()));
    }
}

// A client with booked lines whose journal was deleted or emptied is not
// opened for writing; only "journal neu --ja" begins a new journal, with a
// first row saying so, journaled with the account that ran the tool.
TEST_F(JournalAdminTest, AMissingOrEmptiedJournalIsRefusedUntilBegunAnew)
{
    // Two ways to lose the journal: remove the file, or delete all its rows and leave an empty
    // table.
    const struct
    {
        const char *what;
        std::function<void()> remove;
    } cases[] = {
        {"deleted", [this] { ASSERT_TRUE(QFile::remove(clientDir + "/" + store::tables::kJournal)); }},
        {"emptied", [this] { tamper("DELETE FROM data"); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from a freshly created journal with one appended event, so what gets
        // lost is a journal that existed. The journal begun anew by the previous case is removed
        // first.
        if (store::journal::exists(clientDir))
            ASSERT_TRUE(QFile::remove(clientDir + "/" + store::tables::kJournal));
        store::journal::createIfMissing(clientDir);
        store::journal::appendEvent(clientDir, {}, nullptr);
        c.remove();

        // Adding a register would write to the client, so it is refused with exit 1 and a hint to
        // run journal neu. The journal must still be missing or empty afterwards.
        const AdminRun add = runAdmin({"register", "add", "--dir", inst.programDir(), "--client", "9996"});
        EXPECT_EQ(add.exitCode, 1);
        EXPECT_TRUE(add.err.contains("Das Änderungsjournal fehlt")) << add.err.toStdString();
        EXPECT_TRUE(add.err.contains("journal neu")) << add.err.toStdString();
        EXPECT_TRUE(store::journal::isMissingOrEmpty(clientDir)) << "nothing recreated it";
        const AdminRun verify = journal("verify");
        EXPECT_EQ(verify.exitCode, 1);
        EXPECT_TRUE(verify.err.contains("Das Änderungsjournal fehlt")) << verify.err.toStdString();

        // Without --ja the new start is refused.
        EXPECT_EQ(journal("neu").exitCode, 1) << "not without --ja";
        const AdminRun begun = journal("neu", {"--ja"});
        ASSERT_EQ(begun.exitCode, 0) << begun.err.toStdString();
        EXPECT_TRUE(begun.err.isEmpty()) << begun.err.toStdString();
        // The new journal holds exactly one row: a Neubeginn entry whose user is the account that
        // ran the tool, in the form adminActor builds.
        const QVector<store::journal::Entry> rows = store::journal::readAll(clientDir);
        ASSERT_EQ(rows.size(), 1);
        EXPECT_EQ(rows.at(0).action, "Neubeginn");
        EXPECT_EQ(rows.at(0).user, adminActor());
        EXPECT_TRUE(rows.at(0).newValues.startsWith("Neues Änderungsjournal begonnen"))
            << rows.at(0).newValues.toStdString();
        // Once the journal has rows, journal neu refuses to start over even with --ja.
        EXPECT_EQ(journal("neu", {"--ja"}).exitCode, 1) << "a journal with rows is kept";
        EXPECT_EQ(journal("verify").exitCode, 0);
    }
}

} // namespace
} // namespace quendo::test
