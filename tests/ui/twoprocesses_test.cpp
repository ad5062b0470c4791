#include "support/tempinstallation.h"

#include "app/opentable.h"
#include "store/tables.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>

namespace quendo::test {
namespace {

// Starts the real program twice against one installation. The program is
// driven by its test hook: it logs in as ADMIN on client 9996 by itself,
// writes its message boxes to stderr and "BEREIT" when its window is up.
class TwoProcessesTest : public ::testing::Test
{
protected:
    static QString executable()
    {
        const QString fromEnvironment = qEnvironmentVariable("QUENDO_EXECUTABLE");
        if (!fromEnvironment.isEmpty())
            return fromEnvironment;
        return QDir::cleanPath(QCoreApplication::applicationDirPath() + "/../src/shell/quendo");
    }

    // A workstation is its own runtime folder (the single-instance lock) and
    // settings folder.
    QString workstation(const QString &name)
    {
        const QString dir = home.path() + "/" + name;
        QDir().mkpath(dir + "/run");
        QFile::setPermissions(dir + "/run", QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        return dir;
    }

    std::unique_ptr<QProcess> start(const QString &station)
    {
        auto process = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QUENDO_TEST_HOOK", "login=ADMIN;password=geheim;client=9996");
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("XDG_RUNTIME_DIR", station + "/run");
        env.insert("XDG_CONFIG_HOME", station + "/config");
        env.insert("TMPDIR", station);
        env.insert("ASAN_OPTIONS", "detect_leaks=0");
        process->setProcessEnvironment(env);
        process->start(executable(), {"--dir", inst.programDir()});
        EXPECT_TRUE(process->waitForStarted(10000));
        return process;
    }

    // Waits for the window or the end of the process; true for the window.
    static bool ready(QProcess &process)
    {
        QByteArray out;
        while (!out.contains("BEREIT")) {
            if (process.state() == QProcess::NotRunning || !process.waitForReadyRead(120000))
                return false;
            out += process.readAllStandardOutput();
        }
        return true;
    }

    static QString endedWith(QProcess &process)
    {
        if (process.state() != QProcess::NotRunning) {
            EXPECT_TRUE(process.waitForFinished(120000));
        }
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
        return QString::fromLocal8Bit(process.readAllStandardError());
    }

    QString aktiv() const
    {
        store::Table user;
        app::openTable(user, inst.programDir(), store::tables::kUser);
        user.locate("KBZ", {"ADMIN"});
        return user.fieldByName("AKTIV").asString();
    }

    // Every line of the client's system protocol files.
    QString protocol() const
    {
        QString text;
        const QDir dir(inst.clientDir() + "/Kasse/Kasse_EventLog");
        for (const QString &name : dir.entryList({"Kasse_Sys*.log"}, QDir::Files, QDir::Name)) {
            QFile f(dir.filePath(name));
            if (f.open(QIODevice::ReadOnly))
                text += QString::fromLatin1(f.readAll());
        }
        return text;
    }

    TempInstallation inst;
    QTemporaryDir home;
};

TEST_F(TwoProcessesTest, SecondStartAndSecondLoginAreRefused)
{
    ASSERT_TRUE(QFileInfo(executable()).isExecutable()) << executable().toStdString();
    const QString a = workstation("a");
    const QString b = workstation("b");

    auto first = start(a);
    ASSERT_TRUE(ready(*first)) << first->readAllStandardError().toStdString();
    EXPECT_EQ(aktiv(), "T");

    // The same computer: the single-instance guard.
    auto again = start(a);
    EXPECT_FALSE(ready(*again));
    EXPECT_TRUE(endedWith(*again).contains("WARNUNG: Das Programm Quendo wird auf diesem PC bereits ausgeführt."));
    EXPECT_EQ(again->exitCode(), 1);

    // Another workstation: the presence flag.
    auto other = start(b);
    EXPECT_FALSE(ready(*other));
    EXPECT_TRUE(endedWith(*other).contains("WARNUNG: Sie sind an einer anderen Station bereits angemeldet."));

    // After the first ends normally, the other workstation gets in.
    first->write("ENDE\n");
    first->closeWriteChannel();
    endedWith(*first);
    EXPECT_EQ(first->exitCode(), 0);
    EXPECT_EQ(aktiv(), "F");

    auto later = start(b);
    ASSERT_TRUE(ready(*later));
    // A crash keeps the user logged in, but does not block the next start.
    ::kill(pid_t(later->processId()), SIGKILL);
    later->waitForFinished(30000);
    auto afterCrash = start(b);
    EXPECT_FALSE(ready(*afterCrash));
    const QString messages = endedWith(*afterCrash);
    EXPECT_FALSE(messages.contains("bereits ausgeführt")) << messages.toStdString();
    EXPECT_TRUE(messages.contains("Sie sind an einer anderen Station bereits angemeldet."));
}

TEST_F(TwoProcessesTest, EndOfTheDesktopSessionEndsTheProgramAsEndeDoes)
{
    ASSERT_TRUE(QFileInfo(executable()).isExecutable()) << executable().toStdString();
    const QString a = workstation("a");
    for (int signalNumber : {SIGTERM, SIGHUP, SIGINT}) {
        SCOPED_TRACE(signalNumber);
        auto running = start(a);
        ASSERT_TRUE(ready(*running)) << running->readAllStandardError().toStdString();
        ASSERT_EQ(aktiv(), "T");
        const qsizetype endLinesBefore = protocol().count("Programmende : QUENDO' Mandant:(9996)");

        ::kill(pid_t(running->processId()), signalNumber);
        const QString messages = endedWith(*running);
        EXPECT_EQ(running->exitCode(), 0) << messages.toStdString();
        EXPECT_EQ(aktiv(), "F") << "the next login would be refused";
        EXPECT_EQ(protocol().count("Programmende : QUENDO' Mandant:(9996)"), endLinesBefore + 1);
    }
}

} // namespace
} // namespace quendo::test
