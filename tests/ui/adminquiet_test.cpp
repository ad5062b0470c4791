#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace quendo::test {
namespace {

QString adminExecutable()
{
    const QString fromEnvironment = qEnvironmentVariable("QUENDO_ADMIN_EXECUTABLE");
    if (!fromEnvironment.isEmpty())
        return fromEnvironment;
    return QDir::cleanPath(QCoreApplication::applicationDirPath() + "/../src/admin/quendo-admin");
}

struct AdminRun
{
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

// quendo-admin as cron or ssh start it: no runtime folder, no display.
AdminRun runAdmin(const QStringList &arguments, const QString &home)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove("XDG_RUNTIME_DIR");
    env.remove("DISPLAY");
    env.remove("WAYLAND_DISPLAY");
    env.remove("QT_QPA_PLATFORM");
    env.insert("HOME", home);
    env.insert("XDG_CONFIG_HOME", home + "/config");
    env.insert("ASAN_OPTIONS", "detect_leaks=0");
    QProcess process;
    process.setProcessEnvironment(env);
    process.start(adminExecutable(), arguments);
    AdminRun run;
    if (!process.waitForFinished(120000))
        return run;
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = process.readAllStandardOutput();
    run.err = process.readAllStandardError();
    return run;
}

TEST(AdminOutput, SuccessPrintsTheResultAndNothingElse)
{
    ASSERT_TRUE(QFileInfo(adminExecutable()).isExecutable()) << adminExecutable().toStdString();
    QTemporaryDir home;
    const QString dir = home.path() + "/quendo";

    const AdminRun demo = runAdmin({"demo", dir}, home.path());
    EXPECT_EQ(demo.exitCode, 0) << demo.err.toStdString();
    EXPECT_EQ(demo.err, QByteArray()) << "nothing but the tool's own messages";
    EXPECT_FALSE(demo.out.isEmpty());

    const AdminRun list = runAdmin({"register", "list", "--dir", dir, "--client", "1000"}, home.path());
    EXPECT_EQ(list.exitCode, 0) << list.err.toStdString();
    EXPECT_EQ(list.err, QByteArray());

    // A refusal still gives its German reason.
    const AdminRun refused = runAdmin({"register", "list", "--dir", dir, "--client", "4711"}, home.path());
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_FALSE(refused.err.isEmpty());
}

} // namespace
} // namespace quendo::test
