// quendo-admin restore against other processes and sessions, the archive of
// another client, and the installation archive of the nightly job.

#include "fixtures.h"

#include "backup/progress.h"
#include "backup/restoredata.h"

#include "app/opentable.h"
#include "app/protocol.h"
#include "entry/linesscript.h"
#include "store/changejournal.h"
#include "store/store.h"
#include "store/tables.h"
#include "support/adminrun.h"
#include "support/scriptedprompts.h"
#include "support/tempinstallation.h"

#include <pwd.h>
#include <unistd.h>

#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdio>

namespace quendo::test::backup {

namespace {

namespace tables = store::tables;

// Marks a user as logged in on client lastClient, as a login and the client
// choice do.
void setPresent(const QString &programDir, const QString &kbz, bool present, const QString &lastClient)
{
    // Finds the user row by KBZ and writes AKTIV as T or F and LASTMAND as the client. A failed
    // ASSERT here ends only this helper, and the calling test goes on.
    store::Table user;
    app::openTable(user, programDir, tables::kUser);
    ASSERT_TRUE(user.locate(QStringLiteral("KBZ"), {kbz}));
    user.edit();
    user.fieldByName(QStringLiteral("AKTIV")).setString(present ? QStringLiteral("T") : QStringLiteral("F"));
    user.fieldByName(QStringLiteral("LASTMAND")).setString(lastClient);
    ASSERT_TRUE(user.post());
}

TEST(AdminRestore, ASaveStartedDuringTheRestoreWaitsForItAndTheJournalRecordsTheRestore)
{
    // The demo client 1000 with one register, backed up; then a line is
    // entered after the backup, which the restore drops.
    QTemporaryDir home;
    const QString dir = home.path() + QStringLiteral("/quendo");
    // Builds the demo installation the test works on. Each later quendo-admin step runs as its own
    // process.
    ASSERT_EQ(runAdmin({"demo", dir}, {home.path(), {}, true}).exitCode, 0);
    app::SessionContext session;
    session.programDir = dir;
    session.clientNr = QStringLiteral("1000");
    session.userKbz = QStringLiteral("TEST");
    session.setClientDirectories();
    // Falls back to the program folder when the client has no event log folder of its own, so the
    // lock file check below has an existing folder to look in.
    if (!QFileInfo(session.eventLogDir).isDir())
        session.eventLogDir = dir;
    const QStringList registers =
        QDir(session.clientDir).entryList({QStringLiteral("Kasse_Bu??????????.DB")}, QDir::Files);
    ASSERT_EQ(registers.size(), 1);
    // Skips the eight characters before the number: "Kasse_Bu2403150001.DB" gives "2403150001".
    const QString nummer = registers.constFirst().mid(8, 10);
    const QString csv = home.filePath(QStringLiteral("zeilen.csv"));
    // One booking line dated today, after the import header. The same file is imported three times
    // below.
    writeFile(csv, entry::kImportHeader.toUtf8() + "\r\n" + QDate::currentDate().toString("dd.MM.yyyy").toLatin1() +
                       ";13;E;200,00;0;1890;;;Privateinlage\r\n");
    const QStringList import{"lines", "import", "--dir", dir, "--client", "1000", "--register", nummer, "--file", csv};

    // backup prints the archive path on standard output, which is why out is trimmed.
    const AdminRun backup = runAdmin({"backup", "--dir", dir, "--client", "1000"}, {home.path(), {}, true});
    ASSERT_EQ(backup.exitCode, 0) << backup.err.toStdString();
    const QString archive = backup.out.trimmed();
    const AdminRun afterBackup = runAdmin(import, {home.path(), {}, true});
    ASSERT_EQ(afterBackup.exitCode, 0) << afterBackup.err.toStdString();
    // The journal as it stands after the import that the restore will drop. Its last row is the
    // one the restore row must name.
    const QVector<store::journal::Entry> dropped = store::journal::readAll(session.clientDir);
    ASSERT_FALSE(dropped.isEmpty());

    // Another process starts the same import while the restore swaps the files.
    ScriptedPrompts prompts;
    app::ProtocolWriter protocol(session, prompts);
    quendo::backup::SilentProgress progress;
    quendo::backup::RestoreData restore(session, prompts, protocol, progress);
    AdminRun during;
    bool started = false;
    quendo::backup::RestoreOptions options;
    // The first rename of the swap runs the import in another process and waits for it, so that
    // import meets a half-done restore. started limits this to one run, and the real rename
    // follows.
    options.rename = [&](const char *from, const char *to) {
        if (!started) {
            started = true;
            during = runAdmin(import, {home.path(), {}, true});
        }
        return std::rename(from, to);
    };
    restore.setRestoreOptions(options);
    // One yes for the restore's confirmation question.
    prompts.answerYes();
    ASSERT_TRUE(restore.restoreFile(archive));

    // Refused, so nothing was saved into files that the restore then threw away.
    EXPECT_EQ(during.exitCode, 1) << during.out.toStdString();
    EXPECT_TRUE(during.err.contains(QStringLiteral("Buchungserfassung"))) << during.err.toStdString();
    const QVector<store::journal::Entry> journal = store::journal::readAll(session.clientDir);
    ASSERT_FALSE(journal.isEmpty());
    // The last row is the restore's own. Its old values name the sequence number and chain of the
    // last dropped row, and its new values name the archive file and the source client.
    EXPECT_EQ(journal.last().action, QStringLiteral("Rücklesen"));
    EXPECT_EQ(journal.last().oldValues,
              QStringLiteral("LFDNR=%1; KETTE=%2").arg(dropped.last().seq).arg(dropped.last().chain));
    EXPECT_TRUE(journal.last().newValues.startsWith(QStringLiteral("ARCHIV=") + QFileInfo(archive).fileName() +
                                                    QStringLiteral("; MANDANT=1000;")))
        << journal.last().newValues.toStdString();
    // The journal, with the restore row added, must pass quendo-admin's own check.
    const AdminRun verify = runAdmin({"journal", "verify", "--dir", dir, "--client", "1000"}, {home.path(), {}, true});
    EXPECT_EQ(verify.exitCode, 0) << verify.err.toStdString();
    // The restore removed its lock, which is why the final import can go through.
    EXPECT_FALSE(QFileInfo::exists(session.eventLogDir + QStringLiteral("/KASSE_BUCH.LCK")));

    // After the restore the import goes through again.
    EXPECT_EQ(runAdmin(import, {home.path(), {}, true}).exitCode, 0);
}

TEST(AdminRestore, RefusesAnotherClientsArchiveAndWhileSomebodyIsLoggedIn)
{
    TempInstallation installation;
    const app::SessionContext session = installation.session(QStringLiteral("9996"));
    const QString dir = installation.programDir();
    writeFile(session.clientDir + QStringLiteral("/Kasse_Daten.DB"), "Daten 9996");
    const QString archive = dir + QStringLiteral("/fremd.FZH");
    // An archive whose title and stored path name client 1000, built by the fixture writer rather
    // than by a backup.
    writeFile(archive, fixtureWrite("QUENDO-Backup Mandant 1000",
                                    {{"/q/1000/kasse_daten.db", "Daten 1000", fatTime(2024, 2, 1, 9, 0, 0), {}}}));
    const QStringList restore{"restore", "--dir", dir, "--client", "9996", "--file", archive, "--ja"};

    // Without --anderer-mandant the mismatch is refused with exit code 1. The message names both
    // clients and the option, and the client file keeps its content.
    const AdminRun other = runAdmin(restore);
    EXPECT_EQ(other.exitCode, 1);
    EXPECT_TRUE(other.err.contains(QStringLiteral("enthält die Daten des Mandanten 1000, nicht des Mandanten 9996")))
        << other.err.toStdString();
    EXPECT_TRUE(other.err.contains(QStringLiteral("--anderer-mandant")));
    EXPECT_EQ(readFile(session.clientDir + QStringLiteral("/Kasse_Daten.DB")), "Daten 9996");

    // The other client's archive is now allowed, but the administrator counts as logged in on
    // 9996.
    setPresent(dir, QString::fromLatin1(TempInstallation::kAdminKbz), true, QStringLiteral("9996"));
    const AdminRun present = runAdmin(restore + QStringList{"--anderer-mandant"});
    EXPECT_EQ(present.exitCode, 1);
    EXPECT_TRUE(present.err.contains(QStringLiteral("Am Mandanten 9996 sind noch Benutzer angemeldet (ADMIN)")))
        << present.err.toStdString();
    EXPECT_EQ(readFile(session.clientDir + QStringLiteral("/Kasse_Daten.DB")), "Daten 9996");

    // Logged in on another client does not count.
    setPresent(dir, QString::fromLatin1(TempInstallation::kAdminKbz), true, QStringLiteral("1000"));
    const AdminRun allowed = runAdmin(restore + QStringList{"--anderer-mandant"});
    EXPECT_EQ(allowed.exitCode, 0) << allowed.err.toStdString();
    // The stored lower-case kasse_daten.db lands under the existing spelling Kasse_Daten.DB.
    EXPECT_EQ(readFile(session.clientDir + QStringLiteral("/Kasse_Daten.DB")), "Daten 1000");

    // --installation together with --client ends with 2, not the 1 of the refusals above.
    EXPECT_EQ(
        runAdmin({"restore", "--dir", dir, "--installation", "--client", "9996", "--file", archive, "--ja"}).exitCode,
        2);
}

TEST(AdminRestore, BackupAllKeepsTheInstallationAndRestoreInstallationBringsItBack)
{
    TempInstallation installation;
    const QString dir = installation.programDir();
    // The installation's settings file, whatever its name. After the restore, only this one may
    // exist.
    const QString ini = QDir(dir).entryList({QStringLiteral("*.INI")}, QDir::Files).value(0);
    ASSERT_FALSE(ini.isEmpty());
    const QByteArray iniBefore = readFile(dir + QLatin1Char('/') + ini);

    const AdminRun all = runAdmin({"backup", "--dir", dir, "--all"});
    ASSERT_EQ(all.exitCode, 0) << all.err.toStdString();
    // backup --all prints one archive path per line, and the installation archive comes last.
    const QStringList paths = all.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_GE(paths.size(), 2);
    const QString archive = paths.last();
    EXPECT_EQ(QFileInfo(archive).absolutePath(), dir + QStringLiteral("/Kasse_Backup"));
    EXPECT_TRUE(QFileInfo(archive).fileName().startsWith(QStringLiteral("INSTALLATION vom ")));
    const AdminRun list = runAdmin({"backup", "--list", archive});
    // --list writes each stored name after a '/' and before a tab, in lower case, so these checks
    // match whole file names.
    for (const char *file : {"kasse_user.db", "kasse_profile.db", "kasse_fstamm.db", "kasse_journal.db"})
        EXPECT_TRUE(list.out.contains(QStringLiteral("/") + QLatin1String(file) + QLatin1Char('\t'))) << file;
    EXPECT_TRUE(list.out.contains(QStringLiteral("/") + ini.toLower() + QLatin1Char('\t'))) << list.out.toStdString();

    // A user added and the settings changed after the backup.
    const qint64 journalRows = store::journal::readAll(dir).size();
    {
        store::Table user;
        app::openTable(user, dir, tables::kUser);
        user.append();
        user.fieldByName(QStringLiteral("KBZ")).setString(QStringLiteral("NEU"));
        ASSERT_TRUE(user.post());
    }
    writeFile(dir + QLatin1Char('/') + ini, "[geändert]\n");
    const QStringList restore{"restore", "--dir", dir, "--installation", "--file", archive};

    // Without --ja the restore ends with 1. So does passing an archive other than the installation
    // one, the first path printed.
    EXPECT_EQ(runAdmin(restore).exitCode, 1);
    EXPECT_EQ(runAdmin({"restore", "--dir", dir, "--installation", "--file", paths.first(), "--ja"}).exitCode, 1);
    // A user marked present, here on 9996, blocks the installation restore, and the settings file
    // stays as changed.
    setPresent(dir, QString::fromLatin1(TempInstallation::kAdminKbz), true, QStringLiteral("9996"));
    const AdminRun present = runAdmin(restore + QStringList{"--ja"});
    EXPECT_EQ(present.exitCode, 1);
    EXPECT_TRUE(present.err.contains(QStringLiteral("noch Benutzer angemeldet (ADMIN)"))) << present.err.toStdString();
    EXPECT_EQ(readFile(dir + QLatin1Char('/') + ini), "[geändert]\n");
    // Clearing the presence lets the next run through.
    setPresent(dir, QString::fromLatin1(TempInstallation::kAdminKbz), false, QStringLiteral("9996"));

    const AdminRun restored = runAdmin(restore + QStringList{"--ja"});
    ASSERT_EQ(restored.exitCode, 0) << restored.err.toStdString();
    EXPECT_EQ(readFile(dir + QLatin1Char('/') + ini), iniBefore);
    // Exactly the original INI, with no second copy under another spelling.
    EXPECT_EQ(QDir(dir).entryList({QStringLiteral("*.INI")}, QDir::Files), QStringList{ini});
    store::Table user;
    app::openTable(user, dir, tables::kUser);
    EXPECT_FALSE(user.locate(QStringLiteral("KBZ"), {QStringLiteral("NEU")}));
    // The program journal is the one of the backup plus the restore.
    const QVector<store::journal::Entry> journal = store::journal::readAll(dir);
    ASSERT_FALSE(journal.isEmpty());
    EXPECT_EQ(journal.last().action, QStringLiteral("Rücklesen"));
    // Written by quendo-admin: it names the account that ran it.
    EXPECT_EQ(journal.last().user,
              QStringLiteral("quendo-admin (%1)").arg(QString::fromLocal8Bit(getpwuid(geteuid())->pw_name)));
    EXPECT_EQ(journal.size(), journalRows + 1);
    const AdminRun verify = runAdmin({"journal", "verify", "--dir", dir});
    EXPECT_EQ(verify.exitCode, 0) << verify.err.toStdString();
}

} // namespace

} // namespace quendo::test::backup
