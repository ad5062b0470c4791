/*
 * Returns the same fixed CommandSpec on every call for screen TKAS in mode "Kassen", with
 * fiscal-year check RequiredFullStop and fiscal-year reloads both before and after the screen.
 */
#include "kassencommand.h"

namespace quendo::masterdata {

app::CommandSpec kassenStammCommand()
{
    app::CommandSpec spec;
    spec.title = QStringLiteral("Kassen-Stamm");
    spec.screenName = QStringLiteral("TKAS");
    spec.reloadFiscalYear = true;
    spec.fiscalYear = app::FiscalYearCheck::RequiredFullStop;
    spec.mode = QStringLiteral("Kassen");
    spec.reloadFiscalYearAfter = true;
    spec.refreshStatusBar = true;
    return spec;
}

} // namespace quendo::masterdata
