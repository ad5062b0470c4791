#include "reportfont.h"

#include <QFontMetricsF>
#include <QImage>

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

double textWidthMm(const ReportFont &font, const QString &text)
{
    // Measured on a fine raster, as the printer and the PDF draw it.
    constexpr int kDotsPerInch = 1200;
    constexpr double kMmPerInch = 25.4;
    static QImage device = [] {
        QImage image(1, 1, QImage::Format_Mono);
        image.setDotsPerMeterX(qRound(kDotsPerInch / kMmPerInch * 1000));
        image.setDotsPerMeterY(qRound(kDotsPerInch / kMmPerInch * 1000));
        return image;
    }();
    const QFontMetricsF metrics(font.toQFont(), &device);
    return metrics.horizontalAdvance(text) * kMmPerInch / device.logicalDpiX();
}

} // namespace quendo::reports
