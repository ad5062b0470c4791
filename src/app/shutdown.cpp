/*
 * Ends the run: frees the user's login and deactivates the database session. "Ende" also writes
 * the closing protocol lines.
 */
#include "shutdown.h"

#include "presence.h"
#include "runcontext.h"
#include "syslog.h"

namespace quendo::app {

void Ende(RunContext &run, SysLog &sysLog)
{
    FreeAktUser(run.session);
    run.session.store->deactivate();
    sysLog.WriteSysLogFile(QStringLiteral("Programmende : QUENDO' Mandant:(") + run.session.clientNr +
                           QLatin1Char(')'));
    sysLog.WriteSysLogFile(QString(44, QLatin1Char('=')));
}

void closeMainWindow(RunContext &run)
{
    // The check keeps a window closed after "Ende", whose session is already deactivated, from
    // freeing the user a second time.
    if (run.session.store->isActive()) {
        FreeAktUser(run.session);
        run.session.store->deactivate();
    }
}

} // namespace quendo::app
