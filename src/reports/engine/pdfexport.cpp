#include "documentwriters.h"
#include "exportformats.h"
#include "pagerenderer.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

namespace quendo::reports::writers {

namespace {
constexpr int kPdfResolution = 600;
} // namespace

void writePdf(const DisplayList &list, const QString &path)
{
    QPdfWriter writer(path);
    writer.setResolution(kPdfResolution);
    writer.setTitle(list.title);
    writer.setCreator(QStringLiteral("Vornal Quendo'"));
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), list.pageSetup.orientation, QMarginsF(0, 0, 0, 0),
                                     QPageLayout::Millimeter));
    QPainter painter;
    if (!painter.begin(&writer))
        throw ExportError(cannotWriteMessage(path));
    const QRectF target(0, 0, writer.width(), writer.height());
    for (int p = 0; p < list.pageCount(); ++p) {
        if (p > 0)
            writer.newPage();
        renderPage(painter, list.pages.at(p), list.pageSetup, target);
    }
    if (list.pageCount() == 0)
        painter.drawText(QPointF(0, 0), QString());
    if (!painter.end())
        throw ExportError(cannotWriteMessage(path));
}

} // namespace quendo::reports::writers
