/*
 * Runs the FIBU subcommands: export hands one register's postings to the accounting interface,
 * with a repeat mode, and beleg writes the posting voucher into a document file. fibuCommand takes
 * --ja and --wiederholen out of the arguments, parses the rest, and picks a subcommand. Both
 * subcommands first build the client session through prepareSession, which also sets up the
 * private directory and the event-log folder. Export runs ExportRun's start checks, the run or
 * repeat, and the protocol, then prints the generator's output or the export table path.
 */
#include "arguments.h"
#include "clientsession.h"
#include "commands.h"
#include "console.h"

#include "app/environment.h"
#include "app/installation.h"
#include "app/protocol.h"
#include "app/sessioncontext.h"
#include "fibu/exportrun.h"
#include "fibu/formatfile.h"
#include "fibu/generatorstart.h"
#include "fibu/postingvoucher.h"
#include "reports/engine/exportformats.h"
#include "store/store.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace quendo::admin {

namespace {

// The session of the client as the program has it after the client choice,
// with its event-log folder and the private directory of this user.
bool prepareSession(app::SessionContext &session, ConsolePrompts &prompts, const QString &dir, const QString &client)
{
    // The whole session is replaced here, so any field the caller set earlier is lost.
    session = adminSession(dir, client);
    if (!loadInstalledClient(session, prompts))
        return false;
    const app::DirectoryResult privateDir = app::preparePrivateDirectory();
    if (!privateDir.ok()) {
        prompts.error(privateDir.message);
        return false;
    }
    session.privateDir = privateDir.path;
    // The event-log folder is created up front so that writing the protocol later finds it.
    QDir().mkpath(session.eventLogDir);
    return true;
}

int exportCommand(const Arguments &arguments, bool repeat, bool yes)
{
    const auto dir = arguments.option(QStringLiteral("dir"));
    const auto client = arguments.option(QStringLiteral("client"));
    const auto nummer = arguments.option(QStringLiteral("register"));
    // Without --format the maker format from the format files is used.
    const QString format = arguments.option(QStringLiteral("format")).value_or(QString(fibu::kMakerFormat));
    if (!dir || !client || !nummer)
        return wrongCall(QStringLiteral("--dir, --client und --register sind anzugeben."), kFibuUsage);

    app::SessionContext session;
    // Passing yes lets --ja answer the export's questions with Yes; without it every question gets
    // No.
    ConsolePrompts prompts(yes);
    try {
        if (!prepareSession(session, prompts, *dir, *client))
            return kExitFailed;
        app::ProtocolWriter sysLog(session, prompts);
        fibu::ProcessGeneratorStarter starter;
        fibu::ExportRun run(session, prompts, sysLog, starter, QCoreApplication::applicationDirPath());
        // startChecks is told about repeat mode, so its checks can differ between a first export
        // and a repeat.
        if (!run.startChecks(repeat))
            return kExitFailed;
        const QString chosen = nummer->trimmed();
        // The eligibility check applies only to a first export; a repeat may name a register that
        // was already exported.
        if (!repeat && !run.eligibleRegisters().contains(chosen)) {
            prompts.error(QStringLiteral("Die Kasse %1 kann nicht exportiert werden: sie ist nicht für den "
                                         "FIBU-Export vorgesehen, nicht abgeschlossen oder schon exportiert.")
                              .arg(chosen));
            return kExitFailed;
        }
        const QString title = repeat ? QStringLiteral("FiBu-Export wiederholen") : QStringLiteral("FiBu-Export");
        sysLog.WriteSysLogFile(QStringLiteral("Programmstart : ") + title);
        // The third field is false for every call from this command.
        const fibu::RunRequest request{chosen, format, false};
        const fibu::RunResult result = repeat ? run.repeat(request) : run.run(request);
        // The protocol is written before the outcome is judged, so the log file named on failure
        // exists.
        run.writeProtocol();
        sysLog.WriteSysLogFile(QStringLiteral("Programmende : ") + title);
        switch (result.outcome) {
        // No postings to hand over counts as success and prints nothing on stdout.
        case fibu::RunOutcome::NoRecords:
            return kExitOk;
        case fibu::RunOutcome::Exported:
            // The generator's own output wins; when it is empty, the path of the export table is
            // printed with native separators.
            out() << (result.generator.output.isEmpty() ? QDir::toNativeSeparators(result.exportTablePath)
                                                        : result.generator.output)
                  << Qt::endl;
            return kExitOk;
        default:
            // The reason is on stderr already (the generator's own message
            // among it); the protocol has the whole run.
            err() << QStringLiteral("Die Buchungen wurden nicht übergeben; siehe %1.")
                         .arg(QDir::toNativeSeparators(run.logFilePath()))
                  << Qt::endl;
            return kExitFailed;
        }
    } catch (const store::StoreError &e) {
        err() << e.text() << Qt::endl;
        return kExitFailed;
    }
}

int belegCommand(const Arguments &arguments)
{
    const auto dir = arguments.option(QStringLiteral("dir"));
    const auto client = arguments.option(QStringLiteral("client"));
    const auto target = arguments.option(QStringLiteral("out"));
    if (!dir || !client || !target)
        return wrongCall(QStringLiteral("--dir, --client und --out sind anzugeben."), kFibuUsage);
    // The format follows the target file's extension; an extension without a format is a wrong
    // call, rejected before the client is loaded.
    const auto format = reports::exportFormatForFile(*target);
    if (!format)
        return wrongCall(QStringLiteral("Das Format der Datei %1 wird nicht unterstützt.").arg(*target), kFibuUsage);
    app::SessionContext session;
    ConsolePrompts prompts;
    try {
        if (!prepareSession(session, prompts, *dir, *client))
            return kExitFailed;
        // The voucher is built for today's date; empty means the reason was already reported
        // through the prompts.
        const std::optional<reports::DisplayList> list = fibu::postingVoucher(session, prompts, QDate::currentDate());
        if (!list)
            return kExitFailed;
        // The export may produce more than one file, and every one is printed on its own line.
        const QStringList files = reports::exportDocument(*list, *format, QFileInfo(*target).absoluteFilePath());
        for (const QString &file : files)
            out() << QDir::toNativeSeparators(file) << Qt::endl;
        return kExitOk;
    } catch (const reports::ExportError &e) {
        err() << e.message() << Qt::endl;
        return kExitFailed;
    } catch (const store::StoreError &e) {
        err() << e.text() << Qt::endl;
        return kExitFailed;
    }
}

} // namespace

int fibuCommand(const QStringList &args)
{
    QStringList rest = args;
    // Both flags are taken out before parsing and may stand anywhere; removeAll counts each
    // occurrence, so a repeated flag still counts once.
    const bool yes = rest.removeAll(QStringLiteral("--ja")) > 0;
    const bool repeat = rest.removeAll(QStringLiteral("--wiederholen")) > 0;
    const Arguments arguments(rest, {QStringLiteral("dir"), QStringLiteral("client"), QStringLiteral("register"),
                                     QStringLiteral("format"), QStringLiteral("out")});
    if (!arguments.ok())
        return wrongCall(arguments.error(), kFibuUsage);
    // Exactly one positional, the subcommand; none or more than one prints only the call form.
    if (arguments.positional().size() != 1)
        return wrongCall({}, kFibuUsage);
    const QString sub = arguments.positional().front();
    if (sub == QLatin1String("export"))
        return exportCommand(arguments, repeat, yes);
    if (sub == QLatin1String("beleg"))
        return repeat || yes ? wrongCall(QStringLiteral("--wiederholen und --ja gelten nur für export."), kFibuUsage)
                             : belegCommand(arguments);
    return wrongCall(QStringLiteral("Unbekannter Unterbefehl %1.").arg(sub), kFibuUsage);
}

} // namespace quendo::admin
