#include "reportfont.h"

namespace quendo::reports {

ReportFont ReportFont::monospace(double pointSize)
{
    ReportFont font;
    font.family = QStringLiteral("DejaVu Sans Mono");
    font.pointSize = pointSize;
    return font;
}

QFont ReportFont::toQFont() const
{
    QFont font(family);
    font.setPointSizeF(pointSize);
    font.setBold(bold);
    font.setItalic(italic);
    font.setStyleHint(family.contains(QLatin1String("Mono")) ? QFont::Monospace : QFont::SansSerif);
    return font;
}

} // namespace quendo::reports
