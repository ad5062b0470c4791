#include "receiptcommands.h"

#include "qtreceiptservices.h"
#include "tquittung.h"

#include "app/commandframe.h"
#include "app/runcontext.h"
#include "app/ui/formlook.h"
#include "app/ui/thauptpgm.h"
#include "receipts/receiptcommand.h"
#include "reports/engine/reportviewer.h"
#include "reports/ui/systemprinterquery.h"

namespace quendo::receipts::ui {

void installReceiptCommand(quendo::ui::THauptPGM &window, app::RunContext &run, app::Prompts &prompts,
                           app::Dialogs &dialogs)
{
    window.setCommandHandler(app::Command::Quittung, [&window, &run, &prompts, &dialogs] {
        window.commandFrame().run(app::CommandSpec{}, [&] {
            reports::SystemPrinterQuery printers;
            reports::DesktopDocumentOpener opener;
            PreviewReceiptOutput output(opener, prompts, dialogs);
            QtReceiptDialogs receiptDialogs(&window);
            ReceiptServices services{prompts, printers, receiptDialogs, output};
            ReceiptCommand logic(run.session, dialogs, services);
            const quendo::ui::FormLook look = quendo::ui::FormLook::of(run);
            TQuittung form(logic, look.programDir, &window);
            quendo::ui::PrepareForm(&form, look);
            form.exec();
            return app::ScreenOutcome::Shown;
        });
    });
}

} // namespace quendo::receipts::ui
