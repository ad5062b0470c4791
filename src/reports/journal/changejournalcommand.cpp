/*
 * Runs the change-journal print command. It checks the printer, checks that the journal is
 * present, asks for the filter through the caller's callback, and shows the report between a start
 * line and an end line in the system log. The journal is read once; its registers feed the filter
 * choice, and the report is built from the same entries.
 */
#include "changejournalcommand.h"

#include "changejournalreport.h"
#include "journalfilterchoice.h"

#include "reports/previewreport.h"
#include "reports/printercheck.h"
#include "reports/reportservices.h"

#include "app/prompts.h"
#include "app/sessioncontext.h"
#include "app/syslog.h"
#include "store/changejournal.h"

namespace quendo::reports {

namespace journal = store::journal;

bool printChangeJournalCommand(app::SessionContext &session, ReportServices &services,
                               const AskJournalFilter &askFilter)
{
    if (!GetPrinter(services.prompts, services.printers))
        return false;
    if (!journal::exists(session.clientDir)) {
        services.prompts.information(QStringLiteral("Für diesen Mandanten wird kein Änderungsprotokoll geführt."));
        return false;
    }
    // All entries are read before the dialog because the registers it offers come from them.
    const QVector<journal::Entry> entries = journal::readAll(session.clientDir);
    JournalFilterChoice choice(JournalFilterChoice::registersOf(entries));
    if (!askFilter(choice))
        return false;

    const QString start = QStringLiteral("Programmstart : ") + ChangeJournalReport::title();
    const QString end = QStringLiteral("Programmende : ") + ChangeJournalReport::title();
    services.sysLog.WriteSysLogFile(start);
    // Stays false when no entry passes the filter, because then no preview opens.
    bool shown = false;
    try {
        ChangeJournalReport report(session);
        if (report.build(entries, choice.filter()) == 0)
            services.prompts.information(
                QStringLiteral("Für die gewählte Auswahl sind keine Änderungen protokolliert."));
        else
            shown = PreviewReport(&report.report(), services.prompts, services.viewer);
    } catch (...) {
        // The end line is still written when building or previewing throws; the exception then
        // goes on unchanged.
        services.sysLog.WriteSysLogFile(end);
        throw;
    }
    services.sysLog.WriteSysLogFile(end);
    return shown;
}

} // namespace quendo::reports
