#pragma once

#include <QPageLayout>
#include <QRectF>
#include <QSizeF>

namespace quendo::reports {

// Paper, orientation and margins of a report; every length is in millimetres.
struct PageSetup
{
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
    double marginLeft = 15.0;
    double marginTop = 10.0;
    double marginRight = 10.0;
    double marginBottom = 10.0;

    // A4 in the chosen orientation.
    QSizeF paperSize() const;
    double paperWidth() const { return paperSize().width(); }
    double paperHeight() const { return paperSize().height(); }
    // The area inside the margins.
    QRectF printableArea() const;
};

} // namespace quendo::reports
