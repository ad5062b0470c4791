/*
 * Registers the account import command: the frame runs a body that ties a gauge window to the
 * import's progress callbacks and starts the import. The import picks its file through the
 * import-file chooser when it asks for one, and the command reports Shown whatever the import did.
 */
#include "masterdatacommands.h"

#include "app/commandframe.h"
#include "app/menumodel.h"
#include "app/runcontext.h"
#include "entry/dialogs/ui/entrydialogs.h"
#include "masterdata/accountimport.h"
#include "reports/gauge.h"
#include "reports/ui/gaugewindow.h"
#include "ui/commandhost.h"
#include "ui/formlook.h"

namespace quendo::masterdata::ui {

void installImportCommands(const CommandContext &context)
{
    context.window.setCommandHandler(app::Command::KontenImport, [context] {
        // The import writes its own start and end lines and holds the booking
        // lock itself; the frame only turns a store error into its message.
        app::CommandSpec spec;
        spec.screenName = QStringLiteral("Kontenimport");
        context.window.commandFrame().run(spec, [&context] {
            app::SessionContext &session = context.run.session;
            const quendo::ui::FormLook look = quendo::ui::FormLook::of(context.run);
            reports::GaugeWindow gaugeWindow;
            reports::Gauge gauge(gaugeWindow);
            AccountImport::Progress progress;
            // The gauge is built on the window and the callbacks capture it by reference, so both
            // must outlive import.run(); they are locals of this body.
            progress.show = [&gauge](const QString &text, int steps) { gauge.GaugeShow(text, steps, false); };
            progress.step = [&gauge] { gauge.GaugeNext(); };
            progress.close = [&gauge] { gauge.GaugeClose(); };
            AccountImport import(
                session, context.prompts, context.sysLog,
                [&] {
                    return entry::dialogs::ui::chooseImportFile(entry::dialogs::ImportFileChooser::Mode::File, session,
                                                                look, context.window.hostWidget());
                },
                progress);
            import.run();
            // Shown is returned whatever run() did.
            return app::ScreenOutcome::Shown;
        });
    });
}

} // namespace quendo::masterdata::ui
