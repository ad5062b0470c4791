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
    // A letter spacing other than zero keeps the shaper from joining "fl" or
    // "fi" into one glyph, so that PDF readers find and copy the words.
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0.02);
    return font;
}

} // namespace quendo::reports
