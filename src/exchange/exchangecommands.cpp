/*
 * Builds the command specs of the register export and import assistants. Before the export runs,
 * it checks that the fiscal year's register table exists and holds a closed register exported
 * neither to another installation nor to accounting; each failure shows a warning.
 */
#include "exchangecommands.h"

#include "app/opentable.h"
#include "app/prompts.h"
#include "app/sessioncontext.h"
#include "store/tablefiles.h"
#include "store/tables.h"

namespace quendo::exchange {

bool hasRegisterToHandOver(const app::SessionContext &session, app::Prompts &prompts)
{
    const QString name = store::tables::registerTable(session.fiscalYear);
    if (!store::tableExists(session.clientDir, name)) {
        prompts.warning(QStringLiteral("Der Kassenstamm wurde nicht gefunden. Abbruch."));
        return false;
    }
    store::Table kassen;
    app::openTable(kassen, session.clientDir, name);
    // Only registers that are closed and marked neither Export nor ExportFibu stay;
    // InternExport::run sets Export, so an exported register drops out.
    kassen.setFilter(QStringLiteral("Abschluss='True' and Export<>'True' and ExportFibu<>'True'"));
    kassen.setFiltered(true);
    if (kassen.isEmpty()) {
        prompts.warning(QStringLiteral("Es existiert keine Kasse die übergeben werden könnte. ... Abbruch."));
        return false;
    }
    return true;
}

app::CommandSpec kasseExportCommandSpec(app::SessionContext &session, app::Prompts &prompts)
{
    app::CommandSpec spec;
    spec.title = QStringLiteral("Export Vornal-Kasse an Vornal-Kasse");
    spec.screenName = QStringLiteral("InternExportAssi");
    spec.fiscalYear = app::FiscalYearCheck::Required;
    // The check runs later, so the captured session and prompts must outlive the spec.
    spec.afterFiscalYear = [&session, &prompts] { return hasRegisterToHandOver(session, prompts); };
    spec.mode = QStringLiteral("IEXP");
    return spec;
}

app::CommandSpec kasseImportCommandSpec()
{
    app::CommandSpec spec;
    spec.screenName = QStringLiteral("InternImportAssi");
    spec.reloadFiscalYear = true;
    spec.fiscalYear = app::FiscalYearCheck::RequiredFullStop;
    return spec;
}

} // namespace quendo::exchange
