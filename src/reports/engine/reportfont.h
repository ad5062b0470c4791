#pragma once

#include <QFont>
#include <QString>

namespace quendo::reports {

// Font of a printed text. Families are looked up through the system's font
// configuration; DejaVu is the default because it carries every German letter
// and is on every Debian desktop.
struct ReportFont
{
    QString family = QStringLiteral("DejaVu Sans");
    double pointSize = 8.0;
    bool bold = false;
    bool italic = false;

    static ReportFont monospace(double pointSize = 8.0);
    // The default family at this size.
    static ReportFont sized(double pointSize, bool bold = false)
    {
        ReportFont f;
        f.pointSize = pointSize;
        f.bold = bold;
        return f;
    }
    QFont toQFont() const;
    friend bool operator==(const ReportFont &, const ReportFont &) = default;
};

// Width of a text in this font on the page, in millimetres.
double textWidthMm(const ReportFont &font, const QString &text);

} // namespace quendo::reports
