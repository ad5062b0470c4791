/*
 * Drives the admin command line through runAdmin against a demo installation made in a temporary
 * home. The demo register has to be closed before it is exported, and each successful export
 * prints the written file's path on standard output. Exit code 0 means success and 1 a refusal.
 * The test overwrites the output by hand, so a refusal and a rewrite can be told apart by the
 * file's content.
 */
#include "fibu/demoformatfiles.h"
#include "support/adminrun.h"

#include <gtest/gtest.h>

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace quendo::test {

// The demo exports out of the box: its DATEV format file carries consultant
// and client numbers. A repeat writes the fixed-width file again and, like
// the export, replaces a file still there only with --ja.
TEST(FibuAdmin, DemoExportsAndRepeatsWithJaOnly)
{
    // The temporary home, and the demo inside it, are removed when the test ends.
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const DemoInstallation demo = makeDemoInstallation(home.path());
    ASSERT_TRUE(demo.error.isEmpty()) << demo.error.toStdString();
    QFile datev(QDir(demo.dir).filePath(QStringLiteral("DATEV_Buchungsstapel.FBX")));
    ASSERT_TRUE(datev.open(QIODevice::ReadOnly));
    const QString fbx = QString::fromUtf8(datev.readAll());
    // Each key is matched between newlines, so it must stand on its own line with exactly the demo
    // value rather than just begin with it.
    EXPECT_TRUE(fbx.contains(QStringLiteral("\nBerater=") + fibu::kDemoBerater + QLatin1Char('\n')));
    EXPECT_TRUE(fbx.contains(QStringLiteral("\nMandant=") + fibu::kDemoMandant + QLatin1Char('\n')));

    const QStringList where{QStringLiteral("--dir"), demo.dir, QStringLiteral("--client"), QStringLiteral("1000")};
    // Closes the register with today's date in dd.MM.yyyy before any export is tried.
    const AdminRun close = runAdmin(QStringList{QStringLiteral("register"), QStringLiteral("close")} + where +
                                    QStringList{QStringLiteral("--number"), demo.nummer, QStringLiteral("--date"),
                                                QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy"))});
    ASSERT_EQ(close.exitCode, 0) << close.err.toStdString();
    const QStringList exportArgs =
        QStringList{QStringLiteral("fibu"), QStringLiteral("export")} + where +
        QStringList{QStringLiteral("--register"), demo.nummer};
    const AdminRun exported =
        runAdmin(exportArgs + QStringList{QStringLiteral("--format"), QStringLiteral("DATEV_Buchungsstapel")});
    ASSERT_EQ(exported.exitCode, 0) << exported.err.toStdString();
    // Trimming removes the whitespace around the printed path before it is checked.
    EXPECT_TRUE(QFileInfo::exists(exported.out.trimmed())) << exported.out.toStdString();

    // Exported: a second export is refused, a repeat writes extb1000.
    EXPECT_EQ(runAdmin(exportArgs).exitCode, 1);
    const QStringList repeat = exportArgs + QStringList{QStringLiteral("--wiederholen")};
    const AdminRun first = runAdmin(repeat);
    ASSERT_EQ(first.exitCode, 0) << first.err.toStdString();
    const QString path = first.out.trimmed();
    EXPECT_TRUE(path.endsWith(QStringLiteral("/extb1000"))) << path.toStdString();
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    file.close();
    EXPECT_FALSE(bytes.isEmpty());

    // The file is still there: refused without --ja, replaced with it.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write("alt");
    file.close();
    const AdminRun refused = runAdmin(repeat);
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_TRUE(refused.err.contains(QStringLiteral("extb1000"))) << refused.err.toStdString();
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("alt"));
    file.close();
    const AdminRun replaced = runAdmin(repeat + QStringList{QStringLiteral("--ja")});
    ASSERT_EQ(replaced.exitCode, 0) << replaced.err.toStdString();
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // With --ja, the file again holds exactly the bytes of the first repeat.
    EXPECT_EQ(file.readAll(), bytes);
}

} // namespace quendo::test
