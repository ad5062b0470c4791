/*
 * Registers the two exchange commands on the main window. Each handler runs inside the window's
 * command frame with its spec, builds the assistant logic on the run's session, shows a modal form
 * parented to the host widget and reports Shown once the form closes. Each form's protocol button
 * is wired to print the matching protocol file through the report services. The handlers capture
 * window, run, prompts, sysLog, dialogs and services by reference, so those objects must outlive
 * the registered handlers.
 */
#include "exchangecommands.h"

#include "tinternexportassi.h"
#include "tinternimportassi.h"

#include "app/maildispatch.h"
#include "app/runcontext.h"
#include "exchange/exchangecommands.h"
#include "exchange/exportassistant.h"
#include "exchange/importassistant.h"
#include "reports/protocolprint.h"
#include "reports/reportservices.h"
#include "ui/commandhost.h"
#include "ui/formlook.h"

namespace quendo::exchange::ui {

void installExchangeCommands(quendo::ui::CommandHost &window, app::RunContext &run, app::Prompts &prompts,
                             app::SysLog &sysLog, app::Dialogs &dialogs, reports::ReportServices &services)
{
    window.setCommandHandler(app::Command::KasseExport, [&window, &run, &prompts, &sysLog, &dialogs, &services] {
        window.commandFrame().run(kasseExportCommandSpec(run.session, prompts), [&] {
            // The mail client, the logic and the form are locals of this call and are destroyed
            // once exec returns; the logic only receives a pointer to the client.
            app::XdgMailClient mail;
            InternExportAssistant logic(run.session, prompts, sysLog, dialogs, &mail);
            // When FormCreate fails no form is built and the frame gets Refused; the import path
            // has no such check and always reports Shown.
            if (!logic.FormCreate())
                return app::ScreenOutcome::Refused;
            TInternExportAssi form(
                logic,
                [&run, &services] {
                    reports::printProtocolFile(reports::ProtocolFile::KasseExport, run.session, services);
                },
                quendo::ui::FormLook::of(run), window.hostWidget());
            // exec blocks until the dialog closes, and the dialog's done has already run the
            // logic's close handling by then.
            form.exec();
            return app::ScreenOutcome::Shown;
        });
    });
    window.setCommandHandler(app::Command::KasseImport, [&window, &run, &prompts, &sysLog, &services] {
        window.commandFrame().run(kasseImportCommandSpec(), [&] {
            InternImportAssistant logic(run.session, prompts, sysLog);
            TInternImportAssi form(
                logic,
                [&run, &services] {
                    reports::printProtocolFile(reports::ProtocolFile::KasseImport, run.session, services);
                },
                quendo::ui::FormLook::of(run), window.hostWidget());
            form.exec();
            return app::ScreenOutcome::Shown;
        });
    });
}

} // namespace quendo::exchange::ui
