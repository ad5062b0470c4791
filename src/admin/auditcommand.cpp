/*
 * Runs the tax-audit export of one fiscal year from the command line: it requires all four options
 * and no positional value, checks that the year has four digits, loads the client with its journal
 * check, brackets the run with start and end lines in the system protocol, and prints either the
 * summary lines or the refusal.
 */
#include "arguments.h"
#include "clientsession.h"
#include "commands.h"
#include "console.h"

#include "app/protocol.h"
#include "app/sessioncontext.h"
#include "audit/auditcommand.h"
#include "audit/auditexport.h"
#include "store/storeerror.h"

#include <QFileInfo>

namespace quendo::admin {

// The data of one fiscal year for a tax audit, written into a folder.
int auditExportCommand(const QStringList &args)
{
    const Arguments arguments(
        args, {QStringLiteral("dir"), QStringLiteral("client"), QStringLiteral("year"), QStringLiteral("to")});
    // Any positional value or missing option is a usage error (exit 2); the parser's own message
    // is printed only when parsing itself failed.
    if (!arguments.ok() || !arguments.positional().isEmpty() || !arguments.has({"dir", "client", "year", "to"})) {
        if (!arguments.ok())
            err() << arguments.error() << Qt::endl;
        err() << QString::fromUtf8(kAuditExportUsage) << Qt::endl;
        return kExitUsage;
    }
    const QString year = arguments.option(QStringLiteral("year"))->trimmed();
    if (!isFourDigitYear(year)) {
        err() << QStringLiteral("Bitte geben Sie ein vierstelliges Geschäftsjahr ein.") << Qt::endl;
        return kExitUsage;
    }
    app::SessionContext session = adminSession(arguments);
    ConsolePrompts prompts;
    app::ProtocolWriter sysLog(session, prompts);
    try {
        if (!loadClient(session, prompts, app::ShiftTimeMode::Plain))
            return kExitFailed;
        sysLog.WriteSysLogFile(QStringLiteral("Programmstart : ") + audit::kAuditTitle);
        audit::AuditExport run(
            audit::requestFor(session, year, QFileInfo(*arguments.option(QStringLiteral("to"))).absoluteFilePath()));
        const audit::AuditOutcome outcome = run.run();
        // The end line is written for a refused run too, but not when a StoreError leaves run().
        sysLog.WriteSysLogFile(QStringLiteral("Programmende : ") + audit::kAuditTitle);
        if (!outcome.written) {
            err() << outcome.refusal << Qt::endl;
            return kExitFailed;
        }
        for (const QString &line : audit::summaryLines(outcome))
            out() << line << Qt::endl;
        return kExitOk;
    } catch (const store::StoreError &e) {
        err() << e.text() << Qt::endl;
        return kExitFailed;
    }
}

} // namespace quendo::admin
