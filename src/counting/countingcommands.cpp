/*
 * Builds the command specs for the count list and the amount split. It also holds the check the
 * count list runs after the fiscal year, which tells the user why before it refuses.
 */
#include "countingcommands.h"

#include "app/opentable.h"
#include "app/prompts.h"
#include "app/sessioncontext.h"
#include "store/tablefiles.h"
#include "store/tables.h"

namespace quendo::counting {

namespace tables = store::tables;

bool hasCountableRegister(const app::SessionContext &session, app::Prompts &prompts)
{
    const QString name = tables::registerTable(session.fiscalYear);
    if (!store::tableExists(session.clientDir, name)) {
        prompts.warning(QStringLiteral("Der Kassenstamm wurde nicht gefunden. Abbruch."));
        return false;
    }
    store::Table kassen;
    app::openTable(kassen, session.clientDir, name);
    // The filter keeps only rows flagged Aktuell with BESTAND above 0, so isEmpty answers whether
    // any such register is left.
    kassen.setFilter(QStringLiteral("Aktuell and BESTAND>0"));
    kassen.setFiltered(true);
    if (kassen.isEmpty()) {
        prompts.information(QStringLiteral("Es wurde keine aktuelle Kasse mit positivem Bestand gefunden!"));
        return false;
    }
    return true;
}

app::CommandSpec zaehllisteCommandSpec(app::SessionContext &session, app::Prompts &prompts)
{
    app::CommandSpec spec;
    spec.title = QStringLiteral("Zählliste");
    spec.screenName = QStringLiteral("Kassensturz");
    spec.reloadFiscalYear = true;
    spec.fiscalYear = app::FiscalYearCheck::Required;
    // The lambda holds references to session and prompts, so both must outlive the returned spec
    // and every call of afterFiscalYear.
    spec.afterFiscalYear = [&session, &prompts] { return hasCountableRegister(session, prompts); };
    spec.registerMode = QStringLiteral("KASSTURZ");
    return spec;
}

app::CommandSpec betragsaufteilungCommandSpec()
{
    app::CommandSpec spec;
    spec.title = QStringLiteral("Neue Betragsstückelung");
    spec.screenName = QStringLiteral("Stueck");
    return spec;
}

} // namespace quendo::counting
