/*
 * Installs the handlers for the three menu commands of the export menu. Export and repeat export
 * differ only in their command and the repeat flag passed to runAssistant. Both share one mail
 * client held through a shared pointer, so it lives as long as either handler. Voucher printing
 * builds the voucher for today's date and shows it in the preview.
 */
#include "fibucommands.h"

#include "tfibuassi.h"

#include "fibu/exportassistant.h"
#include "fibu/exportrun.h"
#include "fibu/postingvoucher.h"

#include "app/maildispatch.h"
#include "app/runcontext.h"
#include "reports/engine/reportviewer.h"
#include "reports/reportservices.h"
#include "ui/commandhost.h"
#include "ui/formlook.h"

#include <QCoreApplication>
#include <QEventLoop>

#include <memory>

namespace quendo::fibu::ui {

void printPostingVoucher(const app::SessionContext &session, reports::ReportServices &services)
{
    // When the table is missing, the warning has already been shown, so nothing else happens here.
    const std::optional<reports::DisplayList> list = postingVoucher(session, services.prompts, QDate::currentDate());
    if (list)
        services.viewer.showReport(*list);
}

namespace {

void runAssistant(quendo::ui::CommandHost &window, app::RunContext &run, app::Prompts &prompts, app::SysLog &sysLog,
                  app::Dialogs &dialogs, reports::ReportServices &services, app::MailClient &mail, bool repeat)
{
    // The run waits for the generator; meanwhile the screen repaints its
    // progress and takes no input.
    ProcessGeneratorStarter starter([] { QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents); });
    ExportRun exportRun(run.session, prompts, sysLog, starter, QCoreApplication::applicationDirPath());
    app::CommandSpec spec;
    spec.title = repeat ? QStringLiteral("FiBu-Export wiederholen") : QStringLiteral("FiBu-Export");
    // The command's precondition runs the export run's start checks with the same repeat flag as
    // the dialog.
    spec.precondition = [&exportRun, repeat] { return exportRun.startChecks(repeat); };
    spec.mode = QStringLiteral("Export");
    spec.clearModeAfter = true;
    // The modal wizard is shown with exec(). The starter and the export run used by it are locals
    // of this function, captured by reference.
    window.commandFrame().run(spec, [&] {
        const quendo::ui::FormLook look = quendo::ui::FormLook::of(run);
        ExportAssistant logic(run.session, prompts, mail.available(), look.userSettings);
        logic.setRepeat(repeat);
        TFIBUAssi form(logic, exportRun, run.session, dialogs, mail, services, look, window.hostWidget());
        form.exec();
        return app::ScreenOutcome::Shown;
    });
}

} // namespace

void installFibuCommands(quendo::ui::CommandHost &window, app::RunContext &run, app::Prompts &prompts,
                         app::SysLog &sysLog, app::Dialogs &dialogs, reports::ReportServices &services)
{
    // Shared by both export handlers through the copies of the pointer they capture.
    auto mail = std::make_shared<app::XdgMailClient>();
    for (const bool repeat : {false, true}) {
        window.setCommandHandler(repeat ? app::Command::FibuExportWiederholen : app::Command::FibuExport,
                                 [&window, &run, &prompts, &sysLog, &dialogs, &services, mail, repeat] {
                                     runAssistant(window, run, prompts, sysLog, dialogs, services, *mail, repeat);
                                 });
    }
    window.setCommandHandler(app::Command::FibuBeleg,
                             [&run, &services] { printPostingVoucher(run.session, services); });
}

} // namespace quendo::fibu::ui
