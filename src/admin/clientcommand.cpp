/*
 * Adds one client: the call must be exactly the word "add" with --dir, --enr and --kbz; number and
 * short name are trimmed, checked, then created, and the success line reminds that the client has
 * no user rights yet.
 */
#include "arguments.h"
#include "clientsession.h"
#include "commands.h"
#include "console.h"

#include "app/protocol.h"
#include "app/sessioncontext.h"
#include "masterdata/clientcreation.h"
#include "store/storeerror.h"

#include <QFileInfo>

namespace quendo::admin {

namespace {

const char *const kClientUsage = "client add --dir VERZEICHNIS --enr NUMMER --kbz KURZBEZEICHNUNG [--ja]";

} // namespace

// The new-client assistant without its pages: the same checks, the same files.
int clientCommand(const QStringList &args)
{
    QStringList rest = args;
    // --ja is a flag, stripped before parsing, and handed to ConsolePrompts.
    const bool yes = rest.removeAll(QStringLiteral("--ja")) > 0;
    const Arguments arguments(rest, {QStringLiteral("dir"), QStringLiteral("enr"), QStringLiteral("kbz")});
    // For example "add extra" or a missing --kbz goes to wrongCall, with an empty message when the
    // parser itself succeeded.
    if (!arguments.ok() || arguments.positional() != QStringList{QStringLiteral("add")} ||
        !arguments.has({"dir", "enr", "kbz"})) {
        return wrongCall(arguments.ok() ? QString() : arguments.error(), kClientUsage);
    }
    app::SessionContext session = adminSession(arguments);
    ConsolePrompts prompts(yes);
    app::ProtocolWriter protocol(session, prompts);
    masterdata::ClientCreation creation(session, prompts, protocol);
    const QString enr = arguments.option(QStringLiteral("enr"))->trimmed();
    const QString kbz = arguments.option(QStringLiteral("kbz"))->trimmed();
    try {
        // Any focus other than None means a check failed; the exit is then 1.
        if (creation.CheckENR(enr, kbz) != masterdata::ClientCreation::Focus::None)
            return kExitFailed;
        if (!creation.createClient(enr, kbz))
            return kExitFailed;
    } catch (const store::StoreError &e) {
        err() << e.text() << Qt::endl;
        return kExitFailed;
    }
    out() << QStringLiteral("Mandant (%1) %2 wurde angelegt. Er braucht noch Benutzerrechte.").arg(enr, kbz) << Qt::endl;
    return kExitOk;
}

} // namespace quendo::admin
