#pragma once

#include "reports/engine/report.h"
#include "reports/engine/reportfont.h"

namespace quendo::counting {

// A text of a counting printout in the report font, vertically centred.
inline reports::BandElement &label(reports::Band &band, const QString &name, const QRectF &rect, const QString &text,
                                   double size, bool bold = false, Qt::Alignment alignment = Qt::AlignLeft)
{
    reports::BandElement &e = band.addLabel(name, rect, text);
    e.font = reports::ReportFont::sized(size, bold);
    e.alignment = alignment | Qt::AlignVCenter;
    return e;
}

} // namespace quendo::counting
