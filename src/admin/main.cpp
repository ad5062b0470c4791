// quendo-admin: the headless companion of quendo for administrators and
// scripts. Every command is one function in its own file (commands.h); the
// table of commands with their help texts lives in commandtable.cpp, because
// the manual page (manpage.cpp) is written from it as well. A new command is
// one entry there.

#include "actor.h"
#include "commands.h"
#include "commandtable.h"
#include "console.h"
#include "manpage.h"

#include "app/environment.h"
#include "app/programsettings.h"
#include "store/database.h"
#include "store/installationvfs.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QProcessEnvironment>
#include <QString>

#include <cstdio>

namespace {

// Run from cron, ssh or as root, Qt remarks on the environment (a missing
// runtime folder, fonts): a command-line tool prints only its own messages,
// which go through out() and err(). Only a fatal message is still shown.
void keepQtQuiet(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (type == QtFatalMsg)
        std::fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
}

// The program folder a command works on: --dir, or the folder init and demo
// create.
QString installationDir(const QString &command, const QStringList &args)
{
    const qsizetype at = args.indexOf(QStringLiteral("--dir"));
    if (at >= 0 && at + 1 < args.size())
        return args.at(at + 1);
    if ((command == QLatin1String("init") || command == QLatin1String("demo")) && !args.isEmpty() &&
        !args.first().startsWith(QLatin1Char('-')))
        return args.first();
    return {};
}

} // namespace

int main(int argc, char *argv[])
{
    qInstallMessageHandler(&keepQtQuiet);
    // Reports draw text, which needs the GUI library but no display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("quendo-admin"));
    QStringList args = QCoreApplication::arguments();
    args.removeFirst();

    if (args.isEmpty()) {
        quendo::admin::printUsage(quendo::admin::err());
        return quendo::admin::kExitUsage;
    }
    const QString name = args.takeFirst();
    // Journals of an interrupted save name their files relative to the
    // program folder, so that every workstation can roll them back.
    quendo::store::setInstallationRoot(installationDir(name, args));
    // Where the tables live: --db, QUENDO_DB or the installation's setting.
    {
        const QString dir = installationDir(name, args);
        const quendo::app::DirectoryResult database = quendo::app::databaseFrom(
            args, QProcessEnvironment::systemEnvironment(),
            dir.isEmpty() ? QString() : quendo::app::loadProgramSettings(dir).database);
        if (!database.ok()) {
            quendo::admin::err() << database.message << Qt::endl;
            return quendo::admin::kExitUsage;
        }
        const qsizetype at = args.indexOf(QStringLiteral("--db"));
        if (at >= 0)
            args.remove(at, std::min<qsizetype>(2, args.size() - at));
        args.removeIf([](const QString &a) { return a.startsWith(QStringLiteral("--db=")); });
        quendo::store::setDatabase(database.path);
    }
    if (name == QLatin1String("help") || name == QLatin1String("--help") || name == QLatin1String("-h")) {
        quendo::admin::printUsage(quendo::admin::out());
        return quendo::admin::kExitOk;
    }
    if (name == QLatin1String("--version")) {
        quendo::admin::out() << quendo::admin::versionLine() << Qt::endl;
        return quendo::admin::kExitOk;
    }
    // Hidden: the build writes the manual page with it.
    if (name == QLatin1String("--man")) {
        quendo::admin::out() << quendo::admin::manPage();
        return quendo::admin::kExitOk;
    }
    for (const quendo::admin::Command &c : quendo::admin::commandTable()) {
        if (name == QLatin1String(c.name)) {
            const int rc = c.run(args);
            if (rc == quendo::admin::kExitOk)
                quendo::admin::dropHeldMessages();
            else
                quendo::admin::showHeldMessages();
            return rc;
        }
    }
    quendo::admin::err() << QStringLiteral("Unbekannter Befehl: ") << name << Qt::endl << Qt::endl;
    quendo::admin::printUsage(quendo::admin::err());
    return quendo::admin::kExitUsage;
}
