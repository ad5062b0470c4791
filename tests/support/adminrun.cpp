/*
 * Runs the quendo-admin binary as a child process with a prepared environment, feeds it standard
 * input, and collects its exit code and both output streams. makeDemoInstallation uses runAdmin to
 * build a demo installation and find its single register.
 */
#include "adminrun.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>

namespace quendo::test {

QString adminExecutable()
{
    const QString fromEnvironment = qEnvironmentVariable("QUENDO_ADMIN_EXECUTABLE");
    if (!fromEnvironment.isEmpty())
        return fromEnvironment;
    // Without the variable, the binary is looked for relative to the test binary's folder: one
    // level up, then in src/admin.
    return QDir::cleanPath(QCoreApplication::applicationDirPath() + "/../src/admin/quendo-admin");
}

AdminRun runAdmin(const QStringList &arguments, const AdminRunOptions &options)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Removing these variables imitates a scheduled job with no session and no display, so the
    // binary must run without choosing a GUI platform.
    if (options.likeCron) {
        env.remove("XDG_RUNTIME_DIR");
        env.remove("DISPLAY");
        env.remove("WAYLAND_DISPLAY");
        env.remove("QT_QPA_PLATFORM");
    }
    if (!options.home.isEmpty()) {
        env.insert("HOME", options.home);
        env.insert("XDG_CONFIG_HOME", options.home + "/config");
    }
    // Leak detection is switched off for the child, so an AddressSanitizer build does not add leak
    // reports to the run.
    env.insert("ASAN_OPTIONS", "detect_leaks=0");
    QProcess process;
    process.setProcessEnvironment(env);
    process.start(adminExecutable(), arguments);
    process.write(options.input);
    process.closeWriteChannel();
    AdminRun run;
    // After two minutes without finishing, the run comes back with exitCode -1 and no output.
    if (!process.waitForFinished(120000))
        return run;
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

DemoInstallation makeDemoInstallation(const QString &home)
{
    DemoInstallation demo;
    demo.dir = home + QStringLiteral("/quendo");
    // The options are home, no standard input and likeCron set to true.
    const AdminRun run = runAdmin({QStringLiteral("demo"), demo.dir}, {home, {}, true});
    if (run.exitCode != 0) {
        demo.error = run.err;
        return demo;
    }
    demo.clientDir = demo.dir + QStringLiteral("/1000");
    const QStringList registers =
        QDir(demo.clientDir).entryList({QStringLiteral("Kasse_Bu??????????.DB")}, QDir::Files);
    if (registers.size() != 1)
        demo.error = QStringLiteral("%1 Kassen statt einer").arg(registers.size());
    else
        demo.nummer = registers.constFirst().mid(8, 10);
    return demo;
}

} // namespace quendo::test
