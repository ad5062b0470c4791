/*
 * A4 paper size in millimetres from the orientation, and the printable area inside the margins.
 */
#include "pagesetup.h"

namespace quendo::reports {

namespace {
constexpr double kA4Width = 210.0;
constexpr double kA4Height = 297.0;
} // namespace

QSizeF PageSetup::paperSize() const
{
    return orientation == QPageLayout::Landscape ? QSizeF(kA4Height, kA4Width) : QSizeF(kA4Width, kA4Height);
}

QRectF PageSetup::printableArea() const
{
    const QSizeF paper = paperSize();
    // With the default margins in portrait this is x 15, y 10, width 185, height 277 mm.
    return QRectF(marginLeft, marginTop, paper.width() - marginLeft - marginRight,
                  paper.height() - marginTop - marginBottom);
}

} // namespace quendo::reports
