/*
 * Registers the main-window handlers for the three ledger master screens (accounts, cost centres,
 * cost units) and for the tax-rate table. Each handler fills an app::CommandSpec with a title and
 * hands the commandFrame a callback that builds the screen. That callback creates a data module
 * and a master-logic object on the stack and opens the logic. It shows the form only when the open
 * succeeds, and it reports Refused or Shown to the frame. The tax table follows the same steps
 * inline, with TaxMaster and no Ledger argument.
 */
#include "masterdatacommands.h"

#include "tkto.h"
#include "tsteuer.h"

#include "app/commandframe.h"
#include "app/datamodule.h"
#include "app/menumodel.h"
#include "app/runcontext.h"
#include "ui/commandhost.h"

namespace quendo::masterdata::ui {

namespace {

// Form is the screen class, built from the logic, the session, the report services, the look and
// the host widget. If open() fails, Refused is returned before any form exists. The locals are
// destroyed in reverse order (form, logic, data module), so the logic and data module outlive the
// form that uses them until exec() returns.
template <typename Form>
app::ScreenOutcome runLedgerScreen(const CommandContext &context, Ledger ledger)
{
    app::TDatamodule1 dataModule(context.run.session, context.prompts, context.sysLog);
    LedgerMaster logic(ledger, context.run.session, context.prompts, context.sysLog, dataModule);
    if (!logic.open())
        return app::ScreenOutcome::Refused;
    Form form(logic, context.run.session, context.reportServices, quendo::ui::FormLook::of(context.run),
              context.window.hostWidget());
    form.exec();
    return app::ScreenOutcome::Shown;
}

void installLedger(const CommandContext &context, app::Command command, const QString &title, Ledger ledger)
{
    // context is captured by value, but CommandContext holds only references, so the copy points
    // at the same window, run context and services. title and ledger are copied so that they stay
    // valid after installLedger returns.
    context.window.setCommandHandler(command, [context, title, ledger] {
        app::CommandSpec spec;
        spec.title = title;
        context.window.commandFrame().run(spec, [&context, ledger] {
            // A ledger value with no case of its own leaves the switch through the break and
            // reaches the TKTRStamm line below. The same happens for Ktr.
            switch (ledger) {
            case Ledger::Konten: return runLedgerScreen<TKTO>(context, ledger);
            case Ledger::Kst: return runLedgerScreen<TKST>(context, ledger);
            case Ledger::Ktr: break;
            }
            return runLedgerScreen<TKTRStamm>(context, ledger);
        });
    });
}

} // namespace

void installLedgerCommands(const CommandContext &context)
{
    installLedger(context, app::Command::Konten, QStringLiteral("Konten-Stamm bearbeiten"), Ledger::Konten);
    installLedger(context, app::Command::Kostenstellen, QStringLiteral("Kostenstellen-Stamm"), Ledger::Kst);
    installLedger(context, app::Command::Kostentraeger, QStringLiteral("Kostenträger-Stamm"), Ledger::Ktr);

    // The tax table is not a Ledger value, so it repeats the runLedgerScreen steps by hand with
    // TaxMaster and TSteuer.
    context.window.setCommandHandler(app::Command::SteuerTabelle, [context] {
        app::CommandSpec spec;
        spec.title = QStringLiteral("Steuersatz-Tabelle");
        context.window.commandFrame().run(spec, [&context] {
            app::TDatamodule1 dataModule(context.run.session, context.prompts, context.sysLog);
            TaxMaster logic(context.run.session, context.prompts, context.sysLog, dataModule);
            if (!logic.open())
                return app::ScreenOutcome::Refused;
            TSteuer form(logic, context.run.session, context.reportServices, quendo::ui::FormLook::of(context.run),
                         context.window.hostWidget());
            form.exec();
            return app::ScreenOutcome::Shown;
        });
    });
}

} // namespace quendo::masterdata::ui
