#include "reportviewer.h"

#include <QDesktopServices>
#include <QUrl>

namespace quendo::reports {

bool DesktopDocumentOpener::openDocument(const QString &path)
{
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

} // namespace quendo::reports
