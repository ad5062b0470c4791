/*
 * Runs the user subcommands of the admin tool: add, passwd, list and grant. userCommand parses all
 * options once, requires exactly one action word and --dir, builds an admin session for that
 * directory with olvenar and tesmo set, then dispatches on the action. Each action checks its own
 * required options and hands a filled NewUser or Grant, or a kbz and password, to the users module
 * together with console prompts and a sys log that writes nothing. A password comes from the first
 * line of --password-file or, without it, from the terminal. Store errors and other std exceptions
 * are printed to stderr and give kExitFailed.
 */
#include "arguments.h"
#include "clientsession.h"
#include "commands.h"
#include "console.h"

#include "app/sessioncontext.h"
#include "app/syslog.h"
#include "common/dates.h"
#include "store/storeerror.h"
#include "users/useradmin.h"
#include "users/usersearch.h"

#include <QDir>
#include <QFileInfo>

namespace quendo::admin {

namespace {

// Passed to wrongCall with every refused call in this file, whichever action was asked for.
const char *const kUserUsage =
    "user add --dir VERZEICHNIS --kbz KÜRZEL --name NAME [--vorname VORNAME]\n"
    "                              [--bis TT.MM.JJJJ] [--password-file DATEI]\n"
    "        quendo-admin user passwd --dir VERZEICHNIS --kbz KÜRZEL [--password-file DATEI]\n"
    "        quendo-admin user list --dir VERZEICHNIS\n"
    "        quendo-admin user grant --dir VERZEICHNIS --kbz KÜRZEL --client NUMMER (--profile NAME | --all 1|2)";

// The administration has no protocol of its own: the user changes are marked
// in LASTCHANGE with the caller.
class LastChangeOnlySysLog : public app::SysLog
{
public:
    // Reports success without writing anything, so the users functions that log through it carry
    // on as if the line had been written.
    bool WriteSysLogFile(const QString &) override { return true; }
};

// Gives nullopt when the terminal read yields none or the file cannot be read; the file error is
// printed here, so callers only need to return kExitFailed.
std::optional<QString> password(const Arguments &arguments)
{
    const std::optional<QString> file = arguments.option(QStringLiteral("password-file"));
    if (!file)
        return readPasswordFromTerminal(QStringLiteral("Kennwort: "));
    // Only the file's first line is taken as the password.
    const std::optional<QString> line = readFirstLine(*file);
    if (!line)
        err() << QStringLiteral("Die Kennwortdatei %1 kann nicht gelesen werden.").arg(QDir::toNativeSeparators(*file))
              << Qt::endl;
    return line;
}

// One tab-separated line per user: kbz, name, vorname, bis, then the clients joined by commas; an
// empty search prints nothing and still returns kExitOk.
int list(const QString &programDir)
{
    for (const users::UserListRow &row : users::searchUsers(programDir)) {
        out() << row.kbz << '\t' << row.name << '\t' << row.vorname << '\t' << row.bis << '\t'
              << row.clients.join(QLatin1Char(',')) << Qt::endl;
    }
    return kExitOk;
}

} // namespace

int userCommand(const QStringList &args)
{
    // Every option of all four actions is declared here, so an option meant for another action
    // (say --name with passwd) is accepted by the parser and then left unused.
    const Arguments arguments(args, {QStringLiteral("dir"), QStringLiteral("kbz"), QStringLiteral("name"),
                                     QStringLiteral("vorname"), QStringLiteral("bis"), QStringLiteral("password-file"),
                                     QStringLiteral("client"), QStringLiteral("profile"), QStringLiteral("all")});
    if (!arguments.ok())
        return wrongCall(arguments.error(), kUserUsage);
    // Exactly one positional word, the action, plus --dir; e.g. "user list extra --dir X" has two
    // positional words and is refused.
    if (arguments.positional().size() != 1 || !arguments.option(QStringLiteral("dir")))
        return wrongCall({}, kUserUsage);
    const QString action = arguments.positional().constFirst();
    // Each call asks arguments again, so the repeated option("kbz") calls below all see the same
    // value.
    const auto option = [&](const char *name) { return arguments.option(QString::fromLatin1(name)); };

    // Dereferencing is sound because calls without --dir were refused above.
    app::SessionContext session = adminSession(*option("dir"));
    // Every right of the tree, whatever the edition shows.
    session.olvenar = true;
    session.tesmo = true;
    ConsolePrompts prompts;
    LastChangeOnlySysLog sysLog;

    try {
        // list is handled before the --kbz check, as it needs no user.
        if (action == QLatin1String("list"))
            return list(session.programDir);
        if (!option("kbz"))
            return wrongCall(QStringLiteral("Bitte das Kürzel mit --kbz angeben."), kUserUsage);
        // Trimmed once and shared by add, passwd and grant; name, vorname and the password are not
        // trimmed.
        const QString kbz = option("kbz")->trimmed();

        if (action == QLatin1String("add")) {
            if (!option("name"))
                return wrongCall(QStringLiteral("Bitte den Namen mit --name angeben."), kUserUsage);
            users::NewUser user;
            user.kbz = kbz;
            user.name = *option("name");
            user.vorname = option("vorname").value_or(QString());
            // --bis is optional; when given it must parse (TT.MM.JJJJ, e.g. 31.12.2030), and an
            // invalid date refuses the call before any password is asked.
            if (option("bis")) {
                user.bis = common::parseDate(*option("bis"));
                if (!user.bis.isValid())
                    return wrongCall(QStringLiteral("Das Datum %1 ist ungültig (TT.MM.JJJJ).").arg(*option("bis")),
                                     kUserUsage);
            }
            // The password is read only after every option check, so a wrong call never prompts
            // for one.
            const std::optional<QString> typed = password(arguments);
            if (!typed)
                return kExitFailed;
            user.password = *typed;
            // A false result from addUser gives kExitFailed with no further message from this
            // function.
            if (!users::addUser(session, prompts, sysLog, user))
                return kExitFailed;
            out() << QStringLiteral("Benutzer %1 wurde angelegt.").arg(kbz) << Qt::endl;
            return kExitOk;
        }
        if (action == QLatin1String("passwd")) {
            const std::optional<QString> typed = password(arguments);
            if (!typed)
                return kExitFailed;
            if (!users::changePassword(session, prompts, sysLog, kbz, *typed))
                return kExitFailed;
            out() << QStringLiteral("Das Kennwort von %1 wurde geändert.").arg(kbz) << Qt::endl;
            return kExitOk;
        }
        if (action == QLatin1String("grant")) {
            users::Grant grant;
            grant.kbz = kbz;
            if (!option("client"))
                return wrongCall(QStringLiteral("Bitte den Mandanten mit --client angeben."), kUserUsage);
            grant.enr = option("client")->trimmed();
            grant.profile = option("profile");
            const std::optional<QString> all = option("all");
            // Both given or both missing compare equal, so exactly one of --profile and --all
            // passes.
            if (grant.profile.has_value() == all.has_value())
                return wrongCall(QStringLiteral("Bitte genau eines von --profile und --all angeben."), kUserUsage);
            if (all) {
                // Only the literal strings 1 and 2 pass, so toInt cannot fail; e.g. --all 02 is
                // refused.
                if (*all != u"1" && *all != u"2")
                    return wrongCall(QStringLiteral("--all nimmt 1 (kein Zugriff) oder 2 (Zugriff)."), kUserUsage);
                grant.allValue = all->toInt();
            }
            if (!users::grantClient(session, prompts, sysLog, grant))
                return kExitFailed;
            out() << QStringLiteral("Benutzer %1 hat Rechte für Mandant %2.").arg(kbz, grant.enr) << Qt::endl;
            return kExitOk;
        }
    } catch (const store::StoreError &e) {
        err() << e.text() << Qt::endl;
        return kExitFailed;
    } catch (const std::exception &e) {
        err() << QString::fromUtf8(e.what()) << Qt::endl;
        return kExitFailed;
    }
    // Reached only for an action other than list, add, passwd and grant, and only after --kbz was
    // checked, so an unknown action without --kbz reports the missing --kbz instead.
    return wrongCall(QStringLiteral("Unbekannte Aktion: ") + action, kUserUsage);
}

} // namespace quendo::admin
