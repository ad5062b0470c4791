/*
 * Installs the handler for the receipt menu command. Each run builds fresh printer, output and
 * dialog services, the command logic and the TQuittung dialog inside the command frame. None of
 * them outlive the run.
 */
#include "receiptcommands.h"

#include "qtreceiptservices.h"
#include "tquittung.h"

#include "app/commandframe.h"
#include "app/runcontext.h"
#include "receipts/receiptcommand.h"
#include "reports/engine/reportviewer.h"
#include "reports/ui/systemprinterquery.h"
#include "ui/commandhost.h"
#include "ui/formlook.h"

namespace quendo::receipts::ui {

void installReceiptCommand(quendo::ui::CommandHost &window, app::RunContext &run, app::Prompts &prompts,
                           app::Dialogs &dialogs)
{
    // The handler keeps references to the window, the run context, the prompts and the dialogs, so
    // all of them must outlive the installed command.
    window.setCommandHandler(app::Command::Quittung, [&window, &run, &prompts, &dialogs] {
        window.commandFrame().run(app::CommandSpec{}, [&] {
            reports::SystemPrinterQuery printers;
            reports::DesktopDocumentOpener opener;
            PreviewReceiptOutput output(opener, prompts, dialogs);
            QtReceiptDialogs receiptDialogs(window.hostWidget());
            ReceiptServices services{prompts, printers, receiptDialogs, output};
            ReceiptCommand logic(run.session, dialogs, services);
            const quendo::ui::FormLook look = quendo::ui::FormLook::of(run);
            // The logic and the services are locals and outlive the dialog only because exec
            // blocks until the dialog closes.
            TQuittung form(logic, look.programDir, window.hostWidget());
            quendo::ui::PrepareForm(&form, look);
            form.exec();
            // Shown is returned however the dialog was closed.
            return app::ScreenOutcome::Shown;
        });
    });
}

} // namespace quendo::receipts::ui
