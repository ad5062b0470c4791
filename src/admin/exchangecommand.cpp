/*
 * Moves a closed register between installations from the command line: export writes it into a
 * target folder, import reads it back from a file. exchangeCommand checks that the options fit one
 * action, builds the session with client and fiscal year, and hands over to exportRegister or
 * importFile. Both run an exchange job with a CollectedProtocol, and flushProtocol writes that
 * protocol into the event-log folder once the job is over. Store errors from any step end in exit
 * code failed.
 */
#include "arguments.h"
#include "clientsession.h"
#include "commands.h"
#include "console.h"

#include "app/collectedprotocol.h"
#include "app/protocol.h"
#include "app/sessioncontext.h"
#include "exchange/exchangeexport.h"
#include "exchange/exchangeimport.h"
#include "exchange/exchangeprotocol.h"
#include "store/store.h"
#include "store/tables.h"

#include <QFileInfo>

namespace quendo::admin {

namespace {

// Only a closed register that was not handed over yet may leave.
bool offeredForExport(const app::SessionContext &session, app::Prompts &prompts, const QString &nummer)
{
    // The register table name depends on the fiscal year, so the year must be set before this is
    // called.
    const QString name = store::tables::registerTable(session.fiscalYear);
    if (!store::tableExists(session.clientDir, name)) {
        prompts.warning(QStringLiteral("Der Kassenstamm wurde nicht gefunden. Abbruch."));
        return false;
    }
    store::Table kassen;
    kassen.setDirectory(session.clientDir);
    kassen.setTableName(name);
    kassen.open();
    if (!kassen.locate(QStringLiteral("Nummer"), {nummer})) {
        prompts.error(QStringLiteral("Die Kasse ") + nummer + QStringLiteral(" wurde nicht gefunden."));
        return false;
    }
    // Two conditions: Abschluss must be true and Export false; a register that is still open, or
    // already handed over, fails with one shared message.
    if (!kassen.fieldByName(QStringLiteral("Abschluss")).asBoolean() ||
        kassen.fieldByName(QStringLiteral("Export")).asBoolean()) {
        prompts.error(QStringLiteral("Die Kasse ") + nummer +
                      QStringLiteral(" ist nicht abgeschlossen oder wurde bereits übergeben."));
        return false;
    }
    return true;
}

int exportRegister(app::SessionContext &session, ConsolePrompts &prompts, app::SysLog &sysLog, const QString &nummer,
                   const QString &folder)
{
    exchange::ExportTarget target;
    target.folder = QFileInfo(folder).absoluteFilePath();
    // The short-circuit order means the target folder is only checked once the register qualifies.
    if (!offeredForExport(session, prompts, nummer) || !exchange::checkTarget(target, prompts))
        return kExitFailed;
    app::CollectedProtocol protocol;
    exchange::InternExport run(session, prompts, sysLog, protocol);
    sysLog.WriteSysLogFile(QStringLiteral("Programmstart : Export Vornal-Kasse an Vornal-Kasse"));
    const exchange::ExportOutcome outcome = run.run(nummer, target);
    // The protocol is flushed before the outcome is judged, so a failed export still leaves its
    // protocol in the event-log folder.
    exchange::flushProtocol(protocol, session.eventLogDir, exchange::kExportProtocol);
    sysLog.WriteSysLogFile(QStringLiteral("Programmende : Export Vornal-Kasse an Vornal-Kasse"));
    // Success needs both flags: the file written and the dispatch done; only then is the target
    // path printed on stdout.
    if (!outcome.written || !outcome.dispatched)
        return kExitFailed;
    out() << outcome.targetPath << Qt::endl;
    return kExitOk;
}

int importFile(app::SessionContext &session, ConsolePrompts &prompts, app::SysLog &sysLog, const QString &path)
{
    const auto file = exchange::chooseImportFile(path, prompts);
    if (!file)
        return kExitFailed;
    app::CollectedProtocol protocol;
    exchange::InternImport run(session, prompts, sysLog, protocol);
    exchange::ImportOutcome outcome;
    try {
        outcome = run.run(*file, false);
    } catch (...) {
        exchange::flushProtocol(protocol, session.eventLogDir, exchange::kImportProtocol);
        throw;
    }
    exchange::flushProtocol(protocol, session.eventLogDir, exchange::kImportProtocol);
    if (!outcome.imported)
        return kExitFailed;
    out() << outcome.nummer << Qt::endl;
    return kExitOk;
}

} // namespace

// A closed register to another installation and back, without the
// assistants.
int exchangeCommand(const QStringList &args)
{
    const Arguments arguments(args, {QStringLiteral("dir"), QStringLiteral("client"), QStringLiteral("register"),
                                     QStringLiteral("to"), QStringLiteral("file"), QStringLiteral("year")});
    const QString action = arguments.positional().value(0);
    const auto has = [&arguments](const char *name) { return arguments.has({name}); };
    // Each action needs its own options and forbids the other's; for example "export --register 3
    // --to X --file Y" is rejected because --file belongs to import.
    const bool known = (action == QLatin1String("export") && has("register") && has("to") && !has("file")) ||
                       (action == QLatin1String("import") && has("file") && !has("register") && !has("to"));
    if (!arguments.ok() || arguments.positional().size() != 1 || !known || !arguments.has({"dir", "client"})) {
        // A parse error is printed above the usage; when the call only has the wrong option mix,
        // the usage alone is printed.
        if (!arguments.ok())
            err() << arguments.error() << Qt::endl;
        err() << QString::fromUtf8(kExchangeUsage) << Qt::endl;
        return kExitUsage;
    }
    app::SessionContext session = adminSession(arguments);
    ConsolePrompts prompts;
    app::ProtocolWriter sysLog(session, prompts);
    try {
        // The steps run in order: client first, then the --year option, then the check that a
        // fiscal year exists, since the register table needs the year.
        if (!loadClient(session, prompts, app::ShiftTimeMode::SelMand))
            return kExitFailed;
        if (!takeYearOption(session, prompts, arguments.option(QStringLiteral("year"))))
            return kExitUsage;
        if (!session.hasFiscalYear()) {
            // Sent as information, so it is held; it reaches stderr only through the held-message
            // handling of a failed command.
            prompts.information(QStringLiteral("Es wurde noch kein Geschäftsjahr angelegt."));
            return kExitFailed;
        }
        if (action == QLatin1String("export"))
            return exportRegister(session, prompts, sysLog, arguments.option(QStringLiteral("register"))->trimmed(),
                                  *arguments.option(QStringLiteral("to")));
        return importFile(session, prompts, sysLog, *arguments.option(QStringLiteral("file")));
    } catch (const store::StoreError &e) {
        err() << e.text() << Qt::endl;
        return kExitFailed;
    }
}

} // namespace quendo::admin
