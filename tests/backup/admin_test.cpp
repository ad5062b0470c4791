// The nightly job's commands as a script runs them.

#include "fixtures.h"

#include "support/tempinstallation.h"
#include "support/adminrun.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace quendo::test::backup {

namespace {


// Drives the admin command line end to end on one client. backup prints the archive path, and
// --list shows each file with its size. restore refuses without confirmation and while a lock file
// is present, and only then writes the saved bytes back.
TEST(AdminBackup, BackupListAndRestoreWithTheirRefusals)
{
    TempInstallation installation;
    const app::SessionContext session = installation.session(QStringLiteral("9996"));
    QDir().mkpath(session.eventLogDir);
    // Exactly 30000 bytes, so the listing line can be matched on that size.
    writeFile(session.clientDir + QStringLiteral("/Kasse_Daten.DB"), tableLikeBytes(30000));
    const QString dir = installation.programDir();

    const AdminRun backup = runAdmin({"backup", "--dir", dir, "--client", "9996"});
    ASSERT_EQ(backup.exitCode, 0) << backup.err.toStdString();
    EXPECT_TRUE(backup.err.isEmpty()) << backup.err.toStdString();
    const QString archive = backup.out.trimmed();
    EXPECT_TRUE(QFileInfo(archive).isFile());
    EXPECT_EQ(QFileInfo(archive).absolutePath(), session.backupDir);

    const AdminRun list = runAdmin({"backup", "--list", archive});
    ASSERT_EQ(list.exitCode, 0);
    // Names appear lower-cased with their full path, followed by a tab and the size in bytes.
    EXPECT_TRUE(list.out.contains(QStringLiteral("/kasse_daten.db\t30000\t"))) << list.out.toStdString();

    writeFile(session.clientDir + QStringLiteral("/Kasse_Daten.DB"), "geändert");
    // Without --ja the overwrite question is answered no: exit code 1, and the file changed since
    // the backup stays as it is.
    const AdminRun unconfirmed = runAdmin({"restore", "--dir", dir, "--client", "9996", "--file", archive});
    EXPECT_EQ(unconfirmed.exitCode, 1);
    EXPECT_TRUE(unconfirmed.err.contains(QStringLiteral("überschreiben möchten? -> Nein")));
    EXPECT_EQ(readFile(session.clientDir + QStringLiteral("/Kasse_Daten.DB")), "geändert");

    const QString lock = session.eventLogDir + QStringLiteral("/KASSE_BUCH.LCK");
    // A lock file in the event log folder, naming another workstation, blocks the restore even
    // when it is confirmed. It is removed afterwards, so the next restore can run.
    writeFile(lock, "00-11-22-33-44-55: Lock-Datei angelegt von Benutzer X am/um 31.03.2024 14:00:00 für Kasse 1\n");
    const AdminRun locked = runAdmin({"restore", "--dir", dir, "--client", "9996", "--file", archive, "--ja"});
    EXPECT_EQ(locked.exitCode, 1);
    EXPECT_TRUE(locked.err.contains(QStringLiteral("an einem anderen Arbeitsplatz"))) << locked.err.toStdString();
    EXPECT_EQ(readFile(session.clientDir + QStringLiteral("/Kasse_Daten.DB")), "geändert");
    QFile::remove(lock);

    const AdminRun restore = runAdmin({"restore", "--dir", dir, "--client", "9996", "--file", archive, "--ja"});
    ASSERT_EQ(restore.exitCode, 0) << restore.err.toStdString();
    EXPECT_EQ(readFile(session.clientDir + QStringLiteral("/Kasse_Daten.DB")), tableLikeBytes(30000));

    // backup without --client is a usage error with exit code 2. Listing a file that is not an
    // archive fails with exit code 1 and a message.
    EXPECT_EQ(runAdmin({"backup", "--dir", dir}).exitCode, 2);
    const AdminRun damaged = runAdmin({"backup", "--list", session.clientDir + QStringLiteral("/Kasse_Daten.DB")});
    EXPECT_EQ(damaged.exitCode, 1);
    EXPECT_FALSE(damaged.err.isEmpty());
}

} // namespace

} // namespace quendo::test::backup
