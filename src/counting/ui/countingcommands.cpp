/*
 * Registers the two counting commands on the host window. Each handler runs inside the window's
 * command frame with its command spec, builds the logic object and shows the matching modal dialog
 * over the host widget. It then reports the screen as shown. The count list logic runs FormCreate
 * before its dialog is built, as that dialog's constructor expects.
 */
#include "countingcommands.h"

#include "tkassensturz.h"
#include "tstueck.h"

#include "app/runcontext.h"
#include "counting/amountdenomination.h"
#include "counting/countingcommands.h"
#include "counting/countlist.h"
#include "ui/commandhost.h"
#include "ui/formlook.h"

namespace quendo::counting::ui {

void installCountingCommands(quendo::ui::CommandHost &window, app::RunContext &run, app::Prompts &prompts,
                             app::SysLog &sysLog, app::Dialogs &dialogs, reports::ReportServices &services)
{
    // The handlers capture references, so run, prompts, sysLog, dialogs and services must outlive
    // the window's handlers.
    window.setCommandHandler(app::Command::Zaehlliste, [&window, &run, &prompts, &sysLog, &dialogs, &services] {
        window.commandFrame().run(zaehllisteCommandSpec(run.session, prompts), [&] {
            CountList logic(run.session, prompts, sysLog, dialogs);
            logic.FormCreate();
            TKassensturz form(logic, services, quendo::ui::FormLook::of(run), window.hostWidget());
            form.exec();
            return app::ScreenOutcome::Shown;
        });
    });
    window.setCommandHandler(app::Command::Betragsaufteilung, [&window, &run, &services] {
        window.commandFrame().run(betragsaufteilungCommandSpec(), [&] {
            AmountDenomination logic(run.session);
            TStueck form(logic, services, quendo::ui::FormLook::of(run), window.hostWidget());
            form.exec();
            return app::ScreenOutcome::Shown;
        });
    });
}

} // namespace quendo::counting::ui
