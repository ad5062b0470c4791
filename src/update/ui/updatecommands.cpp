/*
 * Registers two entry points on the main window: the "Internetupdate" command and a
 * "Programmparameter bearbeiten..." action. The command builds an UpdateEnvironment from the run
 * context and runs the TINETAssis wizard on an UpdateAssistant inside the window's command frame.
 * When the wizard reports kEndProgram, the program ends the way "Ende" ends it. The action opens
 * TSwitchPGM over whichever modal window is active. Its colour changes are written into
 * run.settings and applied application-wide.
 */
#include "updatecommands.h"

#include "tinetassis.h"
#include "tswitchpgm.h"

#include "update/updateassistant.h"

#include "app/commandframe.h"
#include "app/menumodel.h"
#include "app/presence.h"
#include "app/prompts.h"
#include "app/runcontext.h"
#include "ui/commandhost.h"

#include <QAction>
#include <QApplication>

namespace quendo::update::ui {

void installUpdateCommands(quendo::ui::CommandHost &window, app::RunContext &run, app::Prompts &prompts,
                           app::SysLog &sysLog)
{
    (void)sysLog;
    // The handler captures window, run and prompts by reference, so all three must outlive the
    // window's command table.
    window.setCommandHandler(app::Command::Internetupdate, [&window, &run, &prompts] {
        app::CommandSpec spec;
        spec.title = QStringLiteral("Internetupdate");
        spec.screenName = QStringLiteral("INETAssis");
        // This flag is set inside the screen lambda and read only after commandFrame().run has
        // returned.
        bool endProgram = false;
        window.commandFrame().run(spec, [&] {
            UpdateEnvironment environment;
            environment.programDir = run.session.programDir;
            environment.privateDir = run.session.privateDir;
            environment.installedVersion = run.dottedVersion;
            // The proxy and address come from the in-memory run.settings, while the public key is
            // read fresh from the program directory's INI each time.
            environment.settings = updateSettingsFrom(run.settings, loadUpdatePublicKey(run.session.programDir));
            environment.freeAktUser = [&run] { app::FreeAktUser(run.session); };
            UpdateAssistant logic(environment);
            TINETAssis form(logic, run.session.userKbz, quendo::ui::FormLook::of(run), window.hostWidget());
            // kEndProgram means the assistant's finish cleared the user's presence; a hand-over
            // error is shown only in that case, right before the program ends.
            endProgram = form.exec() == TINETAssis::kEndProgram;
            if (endProgram && !logic.handOverError().isEmpty())
                prompts.error(logic.handOverError());
            return app::ScreenOutcome::Shown;
        });
        // The installer replaces the program's files: the program ends as
        // "Ende" ends it.
        if (endProgram) {
            window.endProgram();
            QApplication::quit();
        }
    });

    // The action is parented to the host widget, so Qt deletes it together with that widget.
    auto *action = new QAction(QStringLiteral("Programmparameter bearbeiten..."), window.hostWidget());
    action->setObjectName(kProgramParametersAction);
    QObject::connect(action, &QAction::triggered, window.hostWidget(), [&window, &run, &prompts] {
        ProgramParameters logic(run.session.programDir);
        // Only the two colour-scheme fields of the chosen settings are copied into run.settings;
        // the address and proxy values stay as they were.
        const auto applyLook = [&run](const app::ProgramSettings &chosen) {
            run.settings.colorSchema = chosen.colorSchema;
            run.settings.tableColorSchema = chosen.tableColorSchema;
            // The look is the application's: the main window, the client
            // screen and this dialog take it at once.
            quendo::ui::applyApplicationLook(run.settings);
        };
        // The dialog is parented to the active modal window when there is one, so it opens above
        // that window and not behind it.
        QWidget *parent = QApplication::activeModalWidget() ? QApplication::activeModalWidget() : window.hostWidget();
        TSwitchPGM form(logic, prompts, quendo::ui::FormLook::of(run), applyLook, parent);
        form.exec();
    });
    window.hostWidget()->addAction(action);
}

} // namespace quendo::update::ui
