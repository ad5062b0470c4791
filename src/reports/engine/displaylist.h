#pragma once

#include "pagesetup.h"
#include "reportfont.h"

#include <QColor>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <QVector>

namespace quendo::reports {

enum class BandType {
    PageHeader,
    ColumnHeader,
    GroupHeader,
    Detail,
    SubDetail,
    Child,
    GroupFooter,
    Summary,
    PageFooter,
};

QString bandTypeName(BandType type);

// One thing drawn on a page, positioned in millimetres from the paper's
// top-left corner, with the band it came from.
struct PageItem
{
    enum class Kind { Text, Line, Box };

    Kind kind = Kind::Text;
    // Text and box: the rectangle. Line: from topLeft() to bottomRight().
    QRectF rect;
    QString text;
    ReportFont font;
    QColor color = Qt::black;
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
    double penWidth = 0.2; // mm; lines and box borders
    QColor fill;           // boxes; invalid = no fill
    BandType band = BandType::Detail;
    QString bandName;
    int bandOccurrence = 0; // counts band printings over the whole report
    bool repeated = false;  // a group heading printed again on a new page
};

struct Page
{
    QVector<PageItem> items;
};

// The paginated report: everything every output (screen, printer, files)
// draws, and what tests look at.
struct DisplayList
{
    QString title;
    PageSetup pageSetup;
    QVector<Page> pages;

    int pageCount() const { return int(pages.size()); }
    // Texts of a page (0-based) in drawing order; optionally only of one band.
    QStringList texts(int page) const;
    QStringList textsOfBand(int page, const QString &bandName) const;
    // Every text of the report, page after page.
    QStringList allTexts() const;
    // Band names in the order their occurrences were drawn on a page.
    QStringList bandSequence(int page) const;
    // First text item of a page with exactly this text; nullptr when absent.
    const PageItem *findText(int page, const QString &text) const;
};

} // namespace quendo::reports
