/*
 * Creates a demo installation in one directory named on the command line, then prints the folder
 * and the demo login. When the directory already holds an installation, it is left as it is and
 * the same login lines are printed. Otherwise a session with the acting user is built, the demo
 * installation is set up with console prompts and a protocol writer, and the demo format files are
 * written into the directory.
 */
#include "actor.h"
#include "arguments.h"
#include "commands.h"
#include "console.h"

#include "app/installation.h"
#include "app/protocol.h"
#include "app/sessioncontext.h"
#include "demo/installationdemo.h"
#include "fibu/demoformatfiles.h"

#include <QDir>
#include <QFileInfo>

namespace quendo::admin {

namespace installation = app::installation;

namespace {

void printLogin(const QString &dir)
{
    out()
        << QStringLiteral("Demo-Installation in %1").arg(QDir::toNativeSeparators(dir)) << Qt::endl
        << QStringLiteral("Anmeldung: Kürzel %1, Passwort %2").arg(installation::kDemoKbz, installation::kDemoPassword)
        << Qt::endl;
}

} // namespace

int demoCommand(const QStringList &args)
{
    const Arguments arguments(args, {});
    // Exactly one positional argument is needed; no named options are accepted, since the option
    // list is empty.
    if (!arguments.ok() || arguments.positional().size() != 1) {
        err() << (arguments.ok() ? QStringLiteral("Bitte genau ein Verzeichnis angeben.") : arguments.error())
              << Qt::endl
              << QStringLiteral("Aufruf: quendo-admin demo VERZEICHNIS") << Qt::endl;
        return kExitUsage;
    }
    // Made absolute so that the check, the installation and the printed path all name the same
    // folder.
    const QString dir = QFileInfo(arguments.positional().constFirst()).absoluteFilePath();
    // Repeating the run command must work: an existing installation is kept.
    if (installation::isInstallation(dir)) {
        printLogin(dir);
        return kExitOk;
    }

    app::SessionContext session;
    // The session points at the new directory; the user and store session come from the acting
    // user of this process.
    session.programDir = dir;
    session.userKbz = actorName();
    session.store = actorStoreSession();
    ConsolePrompts prompts;
    app::ProtocolWriter protocol(session, prompts);
    try {
        installation::initDemoInstallation(session, prompts, protocol);
        fibu::writeDemoFormatFiles(dir);
    } catch (const installation::InstallationError &e) {
        err() << e.message() << Qt::endl;
        return kExitFailed;
    } catch (const std::exception &e) {
        err() << QStringLiteral("Die Demo-Installation konnte nicht angelegt werden: ") << QString::fromUtf8(e.what())
              << Qt::endl;
        return kExitFailed;
    }
    printLogin(dir);
    return kExitOk;
}

} // namespace quendo::admin
