/*
 * Binds the change-journal print command to a handler that runs the print with the session and a
 * callback. The callback shows the filter dialog over parent and answers true only when the dialog
 * was accepted.
 */
#include "changejournalmenu.h"

#include "journalfilterdialog.h"

#include "reports/journal/changejournalcommand.h"
#include "reports/journal/journalfilterchoice.h"
#include "reports/reportservices.h"

#include "app/runcontext.h"

namespace quendo::reports {

void installChangeJournalCommand(const CommandInstaller &install, app::RunContext &run, ReportServices &services,
                                 QWidget *parent)
{
    install(app::Command::Aenderungsprotokoll, [&run, &services, parent] {
        printChangeJournalCommand(run.session, services, [&services, parent](JournalFilterChoice &choice) {
            JournalFilterDialog dialog(choice, services.prompts, parent);
            return dialog.exec() == QDialog::Accepted;
        });
    });
}

} // namespace quendo::reports
