/*
 * Creates a new installation in one directory: it checks that none exists there, gets the
 * administrator password, sets up the installation, and writes the default format files. The
 * password comes from the first line of the file given with --password-file, or else from the
 * terminal. On success the folder and the login (administrator short name and template client) are
 * printed on stdout.
 */
#include "actor.h"
#include "arguments.h"
#include "commands.h"
#include "console.h"

#include "app/installation.h"
#include "fibu/formatfile.h"

#include <QDir>
#include <QFileInfo>

namespace quendo::admin {

namespace installation = app::installation;

namespace {

std::optional<QString> administratorPassword(const std::optional<QString> &passwordFile)
{
    // Without a password file, the password is asked twice on the terminal, or read from stdin
    // when there is no terminal.
    if (!passwordFile)
        return readPasswordFromTerminal(QStringLiteral("Kennwort des Administrators: "));
    const std::optional<QString> line = readFirstLine(*passwordFile);
    // Only the file case reports here; the terminal path has already written its own reason.
    if (!line)
        err() << QStringLiteral("Die Kennwortdatei %1 kann nicht gelesen werden.")
                     .arg(QDir::toNativeSeparators(*passwordFile))
              << Qt::endl;
    return line;
}

} // namespace

int initCommand(const QStringList &args)
{
    const Arguments arguments(args, {QStringLiteral("admin"), QStringLiteral("password-file")});
    if (!arguments.ok() || arguments.positional().size() != 1) {
        err() << (arguments.ok() ? QStringLiteral("Bitte genau ein Verzeichnis angeben.") : arguments.error())
              << Qt::endl
              << QStringLiteral("Aufruf: quendo-admin init VERZEICHNIS [--admin KÜRZEL] [--password-file DATEI]")
              << Qt::endl;
        return kExitUsage;
    }
    const QString dir = QFileInfo(arguments.positional().constFirst()).absoluteFilePath();
    // Refused before the password is asked for, so nobody types it in vain.
    if (installation::isInstallation(dir)) {
        err() << QStringLiteral("Im Verzeichnis %1 ist bereits eine Installation vorhanden. Es wurde nichts geändert.")
                     .arg(QDir::toNativeSeparators(dir))
              << Qt::endl;
        return kExitFailed;
    }

    installation::Administrator admin;
    // Without --admin the administrator's short name is ADMIN, and that name is also printed in
    // the login line.
    admin.kbz = arguments.option(QStringLiteral("admin")).value_or(QStringLiteral("ADMIN"));
    const std::optional<QString> password = administratorPassword(arguments.option(QStringLiteral("password-file")));
    if (!password)
        return kExitFailed;
    admin.password = *password;

    try {
        // The store session of the acting user is passed as a raw pointer from get(), so it must
        // outlive this call.
        installation::initInstallation(dir, admin, actorStoreSession().get());
        fibu::writeDefaultFormatFiles(dir);
    } catch (const installation::InstallationError &e) {
        err() << e.message() << Qt::endl;
        return kExitFailed;
    } catch (const std::exception &e) {
        // Anything other than an InstallationError, such as a failure while writing the format
        // files, gets this lead-in with its what() text.
        err() << QStringLiteral("Die Installation konnte nicht angelegt werden: ") << QString::fromUtf8(e.what())
              << Qt::endl;
        return kExitFailed;
    }
    out() << QStringLiteral("Installation angelegt in %1").arg(QDir::toNativeSeparators(dir)) << Qt::endl
          << QStringLiteral("Anmeldung: Kürzel %1, Mandant %2").arg(admin.kbz, installation::kTemplateClient)
          << Qt::endl;
    return kExitOk;
}

} // namespace quendo::admin
