/*
 * Turns the five register reports into print-menu commands. Each installed command builds fresh
 * options from the run context and calls printRegisterReportCommand. That function runs its checks
 * and writes a start line to the system log. It then lets prepareAndShow build the matching report
 * object on the stack and preview it, and writes the end line even when an exception escapes. The
 * installed commands hold the run context, services and dialogs by reference, so these must
 * outlive them.
 */
#include "registerreportcommands.h"

#include "kassenbericht.h"
#include "kassenprotokoll.h"
#include "steuerauswertung.h"

#include "reports/previewreport.h"
#include "reports/printercheck.h"
#include "reports/reportservices.h"

#include "app/look.h"
#include "app/prompts.h"
#include "app/registerchoice.h"
#include "app/runcontext.h"
#include "app/sessioncontext.h"
#include "app/sortorderchoice.h"
#include "app/syslog.h"

namespace quendo::reports {

namespace {

// Only Kassenbericht II has two layouts, picked by the edition flag; III has its own, and every
// other value falls back to layout I.
CashReportLayout layoutOf(RegisterReport report, bool lirvana)
{
    switch (report) {
    case RegisterReport::KassenberichtII:
        return lirvana ? CashReportLayout::IILirvana : CashReportLayout::II;
    case RegisterReport::KassenberichtIII:
        return CashReportLayout::III;
    default:
        return CashReportLayout::I;
    }
}

QString noAccountsText()
{
    // The break is written as "\n\r" and used twice, leaving an empty line between the two
    // sentences.
    const QString br = QStringLiteral("\n\r");
    return QStringLiteral("Die gewählte Kasse arbeitet nicht mit Konten.") + br + br +
           QStringLiteral("Bitte nutzen Sie den Kassenbericht für Auswertungen.");
}

// Prepares the report and shows it; false when preparing refused.
bool prepareAndShow(RegisterReport report, app::SessionContext &session, ReportServices &services,
                    const RegisterReportOptions &options)
{
    switch (report) {
    // Each case builds its report on the stack, so the report and its rows are gone once the
    // preview returns; the && opens the preview only when prepare succeeded.
    case RegisterReport::Kassenprotokoll: {
        TKAS_Protokoll protokoll(session);
        protokoll.setRowShade(options.rowShade);
        return protokoll.prepare(services.prompts) &&
               PreviewReport(&protokoll.report(), services.prompts, services.viewer);
    }
    case RegisterReport::Steuerauswertung: {
        TKAS_Steuer steuer(session);
        steuer.setRowShade(options.rowShade);
        return steuer.prepare(services.prompts) && PreviewReport(&steuer.report(), services.prompts, services.viewer);
    }
    default: {
        // Without a chooser the sort is 'B'; with one, the dialog comes up here, after the start
        // line has already been logged.
        const QChar sort = options.chooseSort ? options.chooseSort() : QLatin1Char('B');
        TKAS_Bericht bericht(session, layoutOf(report, options.lirvana));
        bericht.setRowShade(options.rowShade);
        return bericht.prepare(services.prompts, services.sysLog, sort) &&
               PreviewReport(&bericht.report(), services.prompts, services.viewer);
    }
    }
}

} // namespace

// The mode handed to KasseWaehlen; the three cash reports share one mode.
QString registerModeOf(RegisterReport report)
{
    switch (report) {
    case RegisterReport::Kassenprotokoll:
        return QStringLiteral("KASPROT");
    case RegisterReport::Steuerauswertung:
        return QStringLiteral("STSTAT");
    default:
        return QStringLiteral("BULIST");
    }
}

QString protocolTitleOf(RegisterReport report, bool lirvana)
{
    switch (report) {
    case RegisterReport::Kassenprotokoll:
        return QStringLiteral("Kassenprotokoll");
    case RegisterReport::KassenberichtI:
        return QStringLiteral("Kassenbericht I");
    case RegisterReport::KassenberichtII:
        return lirvana ? QStringLiteral("Kassenbericht II Lirvana") : QStringLiteral("Kassenbericht II");
    case RegisterReport::KassenberichtIII:
        return QStringLiteral("Kassenbericht III");
    case RegisterReport::Steuerauswertung:
        return QStringLiteral("Steuerauswertung");
    }
    // Reached only for a value outside the enum, giving an empty title.
    return {};
}

bool printRegisterReportCommand(RegisterReport report, app::SessionContext &session, ReportServices &services,
                                app::Dialogs &dialogs, const RegisterReportOptions &options)
{
    // Each refusal returns before the start line, so the log gets a start and end pair only for a
    // report that passed every check.
    if (report == RegisterReport::Steuerauswertung && !session.options.taxKeys()) {
        services.prompts.information(TKAS_Steuer::availabilityText());
        return false;
    }
    if (!GetPrinter(services.prompts, services.printers))
        return false;
    if (!session.hasFiscalYear()) {
        services.prompts.information(QStringLiteral("Es wurde noch kein Geschäftsjahr angelegt!"));
        return false;
    }
    // Any result other than exactly 1 ends the command without a message.
    if (app::KasseWaehlen(session, services.prompts, dialogs, registerModeOf(report)) != 1)
        return false;
    if (report == RegisterReport::Kassenprotokoll && !session.currentRegister.kto) {
        services.prompts.information(noAccountsText());
        return false;
    }
    const QString title = protocolTitleOf(report, options.lirvana);
    services.sysLog.WriteSysLogFile(QStringLiteral("Programmstart : ") + title);
    bool shown = false;
    // The end line is written on both paths: the catch logs it and rethrows, so the exception
    // still reaches the caller.
    try {
        shown = prepareAndShow(report, session, services, options);
    } catch (...) {
        services.sysLog.WriteSysLogFile(QStringLiteral("Programmende : ") + title);
        throw;
    }
    services.sysLog.WriteSysLogFile(QStringLiteral("Programmende : ") + title);
    return shown;
}

void installRegisterReportCommands(const CommandInstaller &install, app::RunContext &run, ReportServices &services,
                                   app::Dialogs &dialogs)
{
    using app::Command;
    // Pairs each menu command with its report; a new report needs a pair here and cases in the
    // switches above.
    const QList<QPair<Command, RegisterReport>> commands{{Command::Kassenprotokoll, RegisterReport::Kassenprotokoll},
                                                         {Command::Kassenbericht1, RegisterReport::KassenberichtI},
                                                         {Command::Kassenbericht2, RegisterReport::KassenberichtII},
                                                         {Command::Kassenbericht3, RegisterReport::KassenberichtIII},
                                                         {Command::Steuerauswertung, RegisterReport::Steuerauswertung}};
    for (const auto &[command, report] : commands) {
        // The binding is copied into a capture of its own because the lambda outlives the loop;
        // the other three are captured by reference.
        install(command, [&run, &services, &dialogs, report = report] {
            // Options are built on every call, so a changed edition flag or colour scheme takes
            // effect on the next run of the command.
            RegisterReportOptions options;
            options.lirvana = run.editions.lirvana;
            // A scheme value of zero leaves rowShade an invalid QColor, which turns shading off.
            if (const quint32 scheme = app::schemeColorValue(run.settings.colorSchema))
                options.rowShade = QColor(app::redOf(scheme), app::greenOf(scheme), app::blueOf(scheme));
            // The chosen sort is also stored in run.sortChoice before being returned.
            options.chooseSort = [&run, &dialogs] {
                app::SortOrderChoice choice;
                run.sortChoice = choice.choose(dialogs);
                return run.sortChoice;
            };
            printRegisterReportCommand(report, run.session, services, dialogs, options);
        });
    }
}

} // namespace quendo::reports
