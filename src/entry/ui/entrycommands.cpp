/*
 * Binds the Buchen command of the host window to the cash entry screen, run inside the command
 * frame. Each run builds the entry logic and form for the session's current register, reports
 * Refused when that register does not open, and otherwise prepares and runs the form.
 */
#include "entrycommands.h"

#include "tbuchungen.h"

#include "app/runcontext.h"
#include "entry/cashentry.h"
#include "entry/entrycommand.h"
#include "ui/commandhost.h"
#include "ui/formlook.h"

namespace quendo::entry::ui {

void installEntryCommands(quendo::ui::CommandHost &window, app::RunContext &run, app::Prompts &prompts,
                          app::SysLog &sysLog, app::Dialogs &dialogs)
{
    // The handler captures its arguments by reference, so the window, run context, prompts, log
    // and dialogs must outlive the command handler.
    window.setCommandHandler(app::Command::Buchen, [&window, &run, &prompts, &sysLog, &dialogs] {
        window.commandFrame().run(entryCommandSpec(), [&] {
            CashEntry logic(run.session, prompts, dialogs, sysLog);
            TBuchungen form(logic, run.session, prompts, dialogs, quendo::ui::FormLook::of(run), window.hostWidget());
            // Refused is returned before the form is prepared or run.
            if (!form.openRegister(run.session.currentRegister.nummer))
                return app::ScreenOutcome::Refused;
            quendo::ui::PrepareForm(&form, quendo::ui::FormLook::of(run));
            form.exec();
            return app::ScreenOutcome::Shown;
        });
    });
}

} // namespace quendo::entry::ui
