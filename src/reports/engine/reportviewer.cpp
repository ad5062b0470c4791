/*
 * Paginates the whole report before handing it to showReport, and opens written files through the
 * desktop's URL handling.
 */
#include "reportviewer.h"

#include "paginator.h"

#include <QDesktopServices>
#include <QUrl>

namespace quendo::reports {

void ReportViewer::runReport(Report &report)
{
    showReport(paginate(report));
}

bool DesktopDocumentOpener::openDocument(const QString &path)
{
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

} // namespace quendo::reports
