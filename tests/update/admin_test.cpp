// The release side and the headless check with the real quendo-admin.

#include "loopbackserver.h"

#include "app/version.h"
#include "update/installercheck.h"
#include "update/updatedescription.h"

#include "support/adminrun.h"

#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace quendo::test {
namespace {

// Returns the whole file, or an empty array when it cannot be opened. A missing key or installer
// file then makes the following comparisons fail instead of stopping the test.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// quendo-admin while this process's event loop keeps the loopback server answering.
AdminRun runAdminServing(const QStringList &arguments)
{
    // The loopback server answers through this thread's event loop. A blocking waitForFinished
    // would leave its requests unanswered, so a local loop runs until finished quits it.
    QProcess process;
    QEventLoop loop;
    QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
    process.start(adminExecutable(), arguments);
    // If the start failed or the process has already ended, finished may never arrive. Running the
    // loop then would wait forever, so it is skipped.
    if (process.waitForStarted(10000) && process.state() != QProcess::NotRunning)
        loop.exec();
    AdminRun run;
    // A crash or failed start is reported as -1, which differs from the 0, 1 and 2 exit codes the
    // tests expect.
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

TEST(AdminUpdate, KeygenThenSignGivesADescriptionTheProgramAccepts)
{
    QTemporaryDir dir;
    const QString prefix = dir.path() + QStringLiteral("/release");
    const AdminRun keygen =
        runAdmin({QStringLiteral("update"), QStringLiteral("keygen"), QStringLiteral("--out"), prefix});
    ASSERT_EQ(keygen.exitCode, 0) << keygen.err.toStdString();
    // Only read and write for the owner. The User flags also appear because the test's own user
    // owns the file.
    EXPECT_EQ(QFileInfo(prefix + QStringLiteral(".key")).permissions(),
              QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser);
    const QString publicLine = QString::fromLatin1(readAll(prefix + QStringLiteral(".pub"))).trimmed();
    ASSERT_TRUE(publicLine.startsWith(QStringLiteral("UpdatePublicKey=")));
    // A second keygen never overwrites the secret key.
    EXPECT_EQ(runAdmin({QStringLiteral("update"), QStringLiteral("keygen"), QStringLiteral("--out"), prefix}).exitCode,
              1);

    // The script written below is 17 bytes: 10 for the first line and 7 for the second. This is
    // the fileSize that the signed description must report.
    const QString installer = dir.path() + QStringLiteral("/quendo-setup-1.0.10.0");
    QFile file(installer);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("#!/bin/sh\nexit 0\n");
    file.close();
    const AdminRun sign = runAdmin({QStringLiteral("update"), QStringLiteral("sign"), QStringLiteral("--key"),
                                    prefix + QStringLiteral(".key"), QStringLiteral("--file"), installer,
                                    QStringLiteral("--version"), QStringLiteral("1.0.10.0"), QStringLiteral("--url"),
                                    QStringLiteral("https://update.example/quendo-setup-1.0.10.0")});
    ASSERT_EQ(sign.exitCode, 0) << sign.err.toStdString();
    EXPECT_TRUE(sign.err.isEmpty());
    // The signed description is printed on stdout as one data section, and stderr stays empty on
    // success.
    const QStringList lines = sign.out.trimmed().split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 8);
    EXPECT_EQ(lines.constFirst(), QStringLiteral("[Data]"));
    const update::UpdateDescription description = update::parseUpdateDescription(sign.out.toUtf8());
    EXPECT_TRUE(description.isFound());
    EXPECT_EQ(description.destFile, QStringLiteral("quendo-setup-1.0.10.0"));
    EXPECT_EQ(description.fileSize, QStringLiteral("17"));
    // sizeof on the literal counts its terminating zero. Subtracting one gives the 16 characters
    // of the prefix to skip, which leaves only the key.
    const QString publicKey = publicLine.mid(int(sizeof("UpdatePublicKey=")) - 1);
    // An empty message means the installer is accepted. One appended byte changes both the size
    // and the hash, so the second call must be refused.
    EXPECT_EQ(update::checkInstaller(readAll(installer), description, publicKey), QString());
    EXPECT_FALSE(update::checkInstaller(readAll(installer) + "x", description, publicKey).isEmpty());

    // Versions that are not four numbers are refused.
    EXPECT_EQ(
        runAdmin({QStringLiteral("update"), QStringLiteral("sign"), QStringLiteral("--key"),
                  prefix + QStringLiteral(".key"), QStringLiteral("--file"), installer, QStringLiteral("--version"),
                  QStringLiteral("1.0.x"), QStringLiteral("--url"), QStringLiteral("https://u.example/s")})
            .exitCode,
        1);
}

TEST(AdminUpdate, CheckPrintsBothVersionsAndTheVerdict)
{
    QTemporaryDir dir;
    LoopbackServer server;
    // The check reads its address and key from this INI in the --dir folder, so the test can point
    // it at the loopback server with a freshly made key pair.
    QFile ini(dir.path() + QStringLiteral("/Vornal_Quendo.INI"));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    // Dereferences without a check, so the test relies on key generation succeeding.
    const update::SigningKeyPair keys = *update::generateSigningKeyPair();
    ini.write("[System]\nCurrent_URL=" + server.url("/kasseupdate.ini").toEncoded() +
              "\nUpdatePublicKey=" + keys.publicKey.toLatin1() + "\n");
    ini.close();

    update::UpdateDescription description;
    description.fileDate = QStringLiteral("13.12.2026");
    // Offering exactly the installed version leads to the "gleich" verdict below, with both
    // printed versions equal.
    description.fileVersion = app::dottedVersion();
    description.file = QStringLiteral("https://update.example/setup");
    description.destFile = QStringLiteral("setup");
    description.fileSize = QStringLiteral("10");
    description.fileSha256 = update::sha256Hex("0123456789");
    description.fileSignature = *update::signDescription(description, keys.secretKey);
    server.serveFile("/kasseupdate.ini", description.toDataSection().toUtf8());
    const AdminRun same =
        runAdminServing({QStringLiteral("update"), QStringLiteral("check"), QStringLiteral("--dir"), dir.path()});
    ASSERT_EQ(same.exitCode, 0) << same.err.toStdString();
    EXPECT_EQ(same.out, QStringLiteral("Installierte Version: %1\nAngebotene Version: %1\n"
                                       "Ergebnis: ... Programmversionen Internet/Aktuell sind gleich.\n")
                            .arg(app::dottedVersion()));

    // A version the release did not sign is not compared.
    update::UpdateDescription relabelled = description;
    // Changing the version after signing breaks the signature. The check must then refuse with
    // exit code 1 and print neither version.
    relabelled.fileVersion = QStringLiteral("99.0.0.0");
    server.serveFile("/kasseupdate.ini", relabelled.toDataSection().toUtf8());
    const AdminRun unsigned_ =
        runAdminServing({QStringLiteral("update"), QStringLiteral("check"), QStringLiteral("--dir"), dir.path()});
    EXPECT_EQ(unsigned_.exitCode, 1);
    EXPECT_TRUE(unsigned_.err.contains(QStringLiteral("Die Signatur der Updateinformation ist ungültig.")))
        << unsigned_.err.toStdString();
    EXPECT_FALSE(unsigned_.out.contains(QStringLiteral("99.0.0.0")));

    server.serve("/kasseupdate.ini", {404, "Not Found", "weg"});
    const AdminRun missing =
        runAdminServing({QStringLiteral("update"), QStringLiteral("check"), QStringLiteral("--dir"), dir.path()});
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_TRUE(missing.err.contains(QStringLiteral("FEHLER : 404 Not Found"))) << missing.err.toStdString();

    // Without --dir the command exits with 2, which keeps a usage error apart from the 1 of a
    // failed check.
    EXPECT_EQ(runAdmin({QStringLiteral("update"), QStringLiteral("check")}).exitCode, 2);
}

} // namespace
} // namespace quendo::test
