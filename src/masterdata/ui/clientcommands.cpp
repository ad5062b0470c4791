/*
 * Registers the two client commands with the window, each run through the command frame with its
 * own spec. Editing the client opens ClientMaster on a data module and shows TEdtMAND; when open()
 * fails the command is refused. After the screen closes the shift time is read again, and the spec
 * asks the frame to reload the fiscal year and refresh the status bar. Creating a client first
 * requires the Firmenstamm table in the program directory and then runs the ClientCreation
 * assistant.
 */
#include "masterdatacommands.h"

#include "tassist.h"
#include "tedtmand.h"

#include "app/commandframe.h"
#include "app/datamodule.h"
#include "app/fiscalyear.h"
#include "app/menumodel.h"
#include "app/prompts.h"
#include "app/runcontext.h"
#include "store/tablefiles.h"
#include "store/tables.h"
#include "ui/commandhost.h"

namespace quendo::masterdata::ui {

void installClientCommands(const CommandContext &context)
{
    context.window.setCommandHandler(app::Command::MandantBearbeiten, [context] {
        app::CommandSpec spec;
        spec.title = QStringLiteral("Mandanten-Stamm");
        spec.screenName = QStringLiteral("EdtMAND");
        spec.reloadFiscalYearAfter = true;
        spec.refreshStatusBar = true;
        context.window.commandFrame().run(spec, [&context] {
            app::SessionContext &session = context.run.session;
            {
                // The inner block ends the form, the logic and the data module before GetShiftTime
                // runs.
                app::TDatamodule1 dataModule(session, context.prompts, context.sysLog);
                ClientMaster logic(session, context.prompts, context.sysLog, dataModule);
                // Refused returns before GetShiftTime, so the shift time is read only after the
                // screen was shown.
                if (!logic.open())
                    return app::ScreenOutcome::Refused;
                TEdtMAND form(logic, session, context.dialogs, quendo::ui::FormLook::of(context.run),
                              context.window.hostWidget());
                form.exec();
            }
            // The options may have changed on the screen.
            app::GetShiftTime(session, context.prompts, app::ShiftTimeMode::Plain);
            return app::ScreenOutcome::Shown;
        });
    });

    context.window.setCommandHandler(app::Command::MandantAnlegen, [context] {
        app::CommandSpec spec;
        spec.title = QStringLiteral("Mandant anlegen");
        spec.screenName = QStringLiteral("Assist");
        context.window.commandFrame().run(spec, [&context] {
            const app::SessionContext &session = context.run.session;
            // Checked in the program directory, not the client directory.
            if (!store::tableExists(session.programDir, store::tables::kFStamm)) {
                context.prompts.error(QStringLiteral("Die Datei Firmenstamm fehlt. Abbruch."));
                return app::ScreenOutcome::Refused;
            }
            ClientCreation logic(session, context.prompts, context.sysLog);
            // No owning screen is passed to the assistant beside its parent widget.
            TAssist assistant(logic, quendo::ui::FormLook::of(context.run), nullptr, context.window.hostWidget());
            assistant.exec();
            return app::ScreenOutcome::Shown;
        });
    });
}

} // namespace quendo::masterdata::ui
