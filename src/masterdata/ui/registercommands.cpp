/*
 * Registers the cash-register master command. It runs through the commandFrame with
 * kassenStammCommand's spec. It opens a RegisterMaster over a fresh data module and shows TKAS
 * only when the open succeeds. The form gets a ledger chooser callback that opens the entry
 * chooser and reads the pick back from the session.
 */
#include "masterdatacommands.h"

#include "tkas.h"
#include "tselkonto.h"

#include "app/datamodule.h"
#include "app/runcontext.h"
#include "masterdata/kassencommand.h"
#include "masterdata/registermaster.h"
#include "ui/commandhost.h"
#include "ui/formlook.h"

namespace quendo::masterdata::ui {

namespace {

app::ScreenOutcome showRegisterScreen(const CommandContext &context)
{
    app::SessionContext &session = context.run.session;
    app::TDatamodule1 dataModule(session, context.prompts, context.sysLog);
    RegisterMaster master(session, context.prompts, context.sysLog, dataModule);
    if (!master.open())
        return app::ScreenOutcome::Refused;
    const quendo::ui::FormLook look = quendo::ui::FormLook::of(context.run);
    TKAS form(master, session, context.dialogs, context.reportServices, look, context.window.hostWidget());
    // Captures session, context, look and form by reference; all of them live until form.exec()
    // returns. A cancelled choice returns an empty string. Konten reads session.chosenAccount;
    // every other ledger reads session.chosenKst.
    form.setLedgerChooser([&](Ledger ledger, const QString &current) -> QString {
        if (!chooseLedgerEntry(ledger, session, context.prompts, look, &form, current))
            return {};
        return ledger == Ledger::Konten ? session.chosenAccount.ktoNr : session.chosenKst.ktoNr;
    });
    form.exec();
    return app::ScreenOutcome::Shown;
}

} // namespace

void installRegisterCommands(const CommandContext &context)
{
    context.window.setCommandHandler(app::Command::Kassen, [context] {
        context.window.commandFrame().run(kassenStammCommand(), [&context] { return showRegisterScreen(context); });
    });
}

} // namespace quendo::masterdata::ui
