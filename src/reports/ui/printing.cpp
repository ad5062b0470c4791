/*
 * Renders a display list page by page onto a printer set to full page, zero-margin A4 in the
 * list's orientation.
 */
#include "printing.h"

#include "reports/engine/pagerenderer.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrinter>

namespace quendo::reports {

bool printDocument(const DisplayList &list, QPrinter &printer)
{
    printer.setDocName(list.title);
    printer.setFullPage(true);
    printer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), list.pageSetup.orientation, QMarginsF(0, 0, 0, 0),
                                      QPageLayout::Millimeter));
    int from = 1;
    int to = list.pageCount();
    // A range applies only when the printer asks for one with a positive start; for 10 pages and a
    // range of 3 to 20 it prints pages 3 to 10.
    if (printer.printRange() == QPrinter::PageRange && printer.fromPage() > 0) {
        from = qMax(1, printer.fromPage());
        to = qMin(to, printer.toPage());
    }
    QPainter painter;
    if (!painter.begin(&printer))
        return false;
    const QRectF target(0, 0, printer.width(), printer.height());
    for (int p = from; p <= to; ++p) {
        if (p > from)
            printer.newPage();
        renderPage(painter, list.pages.at(p - 1), list.pageSetup, target);
    }
    return painter.end();
}

} // namespace quendo::reports
