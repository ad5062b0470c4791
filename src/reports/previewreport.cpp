/*
 * Guards report previews. ReportHasData checks the data set's INTNR and tells the user when there
 * is nothing to show, and PreviewReport runs the viewer only after that check passes.
 */
#include "previewreport.h"

#include "engine/report.h"
#include "engine/reportviewer.h"

#include "app/prompts.h"
#include "store/dataset.h"

#include <QCoreApplication>

namespace quendo::reports {

bool ReportHasData(Report &report, app::Prompts &prompts)
{
    QCoreApplication::processEvents();
    store::DataSet *ds = report.dataSet();
    bool hasData = true;
    // A missing data set, a closed one, or one without an INTNR field all leave hasData true.
    if (ds && ds->isOpen()) {
        if (const auto intNr = ds->findField(QStringLiteral("INTNR")))
            hasData = !ds->isEmpty() && !intNr->asString().isEmpty();
    }
    if (!hasData)
        prompts.information(QStringLiteral("Es sind keine Daten für die gewählte Auswertung vorhanden."));
    QCoreApplication::processEvents();
    return hasData;
}

bool PreviewReport(Report *report, app::Prompts &prompts, ReportViewer &viewer)
{
    if (!report || !ReportHasData(*report, prompts))
        return false;
    viewer.runReport(*report);
    return true;
}

} // namespace quendo::reports
