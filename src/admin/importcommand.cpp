/*
 * Imports an account list from a file into one client, as named by --dir, --client and --file,
 * then prints how many accounts were taken over and how many accounts, cost centres and cost units
 * were deleted. The --ja flag is removed before parsing and decides how ConsolePrompts answers.
 * The client is loaded first, then AccountImport runs with the absolute file path; a StoreError
 * from either step ends in exit code failed.
 */
#include "arguments.h"
#include "clientsession.h"
#include "commands.h"
#include "console.h"

#include "app/protocol.h"
#include "app/sessioncontext.h"
#include "masterdata/accountimport.h"
#include "store/storeerror.h"

#include <QFileInfo>

namespace quendo::admin {

namespace {

const char *const kImportUsage = "import-accounts --dir VERZEICHNIS --client NUMMER --file DATEI [--ja]";

} // namespace

int importAccountsCommand(const QStringList &args)
{
    QStringList rest = args;
    const bool yes = rest.removeAll(QStringLiteral("--ja")) > 0;
    const Arguments arguments(rest, {QStringLiteral("dir"), QStringLiteral("client"), QStringLiteral("file")});
    // No positional argument is allowed, and all three options are needed; the reason is printed
    // only when parsing itself failed.
    if (!arguments.ok() || !arguments.positional().isEmpty() || !arguments.has({"dir", "client", "file"})) {
        return wrongCall(arguments.ok() ? QString() : arguments.error(), kImportUsage);
    }
    app::SessionContext session = adminSession(arguments);
    // Made absolute before the client is loaded, so the path the import receives does not depend
    // on any later change of directory.
    const QString file = QFileInfo(*arguments.option(QStringLiteral("file"))).absoluteFilePath();
    // The overwrite question is answered by --ja; without it a client with
    // data keeps its lists.
    ConsolePrompts prompts(yes);
    app::ProtocolWriter protocol(session, prompts);
    try {
        if (!loadClient(session, prompts, app::ShiftTimeMode::Plain))
            return kExitFailed;
        // The import receives the path through a callback that always returns this same file.
        masterdata::AccountImport import(session, prompts, protocol, [&file] { return file; });
        if (!import.run())
            return kExitFailed;
        out() << QStringLiteral("Mandant %1: %2 Konten übernommen (gelöscht: %3 Konten, %4 Kostenstellen, %5 "
                                "Kostenträger)")
                     .arg(session.clientNr)
                     .arg(import.importedKonten())
                     .arg(import.deletedKonten())
                     .arg(import.deletedKst())
                     .arg(import.deletedKtr())
              << Qt::endl;
    } catch (const store::StoreError &e) {
        err() << e.text() << Qt::endl;
        return kExitFailed;
    }
    return kExitOk;
}

} // namespace quendo::admin
