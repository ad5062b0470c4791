/*
 * Derives the client's folders from the program directory and client number, and the fiscal-year
 * text that screens show.
 */
#include "sessioncontext.h"

namespace quendo::app {

void SessionContext::setClientDirectories()
{
    clientDir = programDir + QLatin1Char('/') + clientNr;
    eventLogDir = clientDir + QStringLiteral("/Kasse/Kasse_EventLog");
    splitDir = clientDir + QStringLiteral("/Kasse/Kasse_Aufteilung");
    backupDir = clientDir + QStringLiteral("/Kasse/Kasse_Backup");
}

QString SessionContext::fiscalYearText() const
{
    // An empty year shows as "Nicht angelegt" only when noCurrentFiscalYear is set; otherwise it
    // shows as empty.
    return fiscalYear.isEmpty() && noCurrentFiscalYear ? QStringLiteral("Nicht angelegt") : fiscalYear;
}

} // namespace quendo::app
