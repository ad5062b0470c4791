/*
 * Registers the handlers of the main window's backup and restore commands, each run inside the
 * window's command frame. Backing up first asks the user, with a help button for the backup topic,
 * then runs BackupData with a progress window. Restoring runs RestoreData with a progress window,
 * Qt dialogs for the archive choice and a database session whose callbacks pause the store. Both
 * handlers report the screen as shown whatever the outcome.
 */
#include "backupcommands.h"

#include "progresswindow.h"
#include "trestoredlg.h"

#include "app/commandframe.h"
#include "app/helpandsupport.h"
#include "app/menumodel.h"
#include "app/prompts.h"
#include "app/protocol.h"
#include "app/runcontext.h"
#include "backup/backupdata.h"
#include "backup/restoredata.h"
#include "ui/commandhost.h"
#include "ui/helpbutton.h"

#include <QApplication>
#include <QCursor>

namespace quendo::backup::ui {

// The handlers keep references to all four arguments, so these must live as long as the window can
// still invoke the commands.
void installBackupCommands(quendo::ui::CommandHost &window, app::RunContext &run, app::Prompts &prompts,
                           app::ProtocolWriter &protocol)
{
    // DASI1Click
    window.setCommandHandler(app::Command::DatenSichern, [&window, &run, &prompts, &protocol] {
        window.commandFrame().run({}, [&] {
            const auto help = [&] {
                quendo::ui::showHelpPage(window.hostWidget(), app::topicPageName(BackupData::kHelpTopic),
                                         run.session.programDir);
            };
            // Declining returns at once, before any progress window is created.
            if (!prompts.questionWithHelp(QStringLiteral("Möchten Sie die Datensicherung jetzt starten?"), help))
                return app::ScreenOutcome::Shown;
            // The window lives on the stack for the run only; its destructor deletes the dialog
            // when the handler returns.
            ProgressWindow progress(QStringLiteral("Bitte warten!       Die Datensicherung läuft ..."),
                                    window.hostWidget());
            BackupData(run.session, prompts, protocol, progress).run();
            return app::ScreenOutcome::Shown;
        });
    });

    // DASI2Click
    window.setCommandHandler(app::Command::DatenZuruecklesen, [&window, &run, &prompts, &protocol] {
        window.commandFrame().run({}, [&] {
            ProgressWindow progress(QStringLiteral("Bitte warten!    Das Zurücklesen der Daten läuft ..."),
                                    window.hostWidget());
            // The second callback undoes the first in reverse order: the wait cursor is restored
            // before the store is activated again. RestoreData receives the session and decides
            // when the callbacks run.
            DatabaseSession database{[&run] {
                                         run.session.store->deactivate();
                                         QApplication::setOverrideCursor(Qt::WaitCursor);
                                     },
                                     [&run] {
                                         QApplication::restoreOverrideCursor();
                                         run.session.store->activate();
                                     }};
            RestoreData restore(run.session, prompts, protocol, progress, database);
            QtRestoreDialogs dialogs(window.hostWidget(), run.session.programDir);
            restore.run(dialogs);
            // Runs after every restore run, whether it finished or was cancelled.
            window.refreshStatusBar();
            return app::ScreenOutcome::Shown;
        });
    });
}

} // namespace quendo::backup::ui
