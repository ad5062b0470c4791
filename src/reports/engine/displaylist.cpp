/*
 * Read-only queries over a finished DisplayList, as tests use them. Each walks one page's items in
 * drawing order and filters them by kind, band name or exact text. Page indexes are 0-based and go
 * to pages.at, so they must be below pageCount().
 */
#include "displaylist.h"

namespace quendo::reports {

QString bandTypeName(BandType type)
{
    switch (type) {
    case BandType::PageHeader:
        return QStringLiteral("PageHeader");
    case BandType::ColumnHeader:
        return QStringLiteral("ColumnHeader");
    case BandType::GroupHeader:
        return QStringLiteral("GroupHeader");
    case BandType::Detail:
        return QStringLiteral("Detail");
    case BandType::SubDetail:
        return QStringLiteral("SubDetail");
    case BandType::Child:
        return QStringLiteral("Child");
    case BandType::GroupFooter:
        return QStringLiteral("GroupFooter");
    case BandType::Summary:
        return QStringLiteral("Summary");
    case BandType::PageFooter:
        return QStringLiteral("PageFooter");
    }
    // Reached only for a value outside the listed enumerators; it yields an empty name.
    return {};
}

QStringList DisplayList::texts(int page) const
{
    QStringList result;
    for (const PageItem &item : pages.at(page).items) {
        if (item.kind == PageItem::Kind::Text)
            result.append(item.text);
    }
    return result;
}

QStringList DisplayList::textsOfBand(int page, const QString &bandName) const
{
    QStringList result;
    for (const PageItem &item : pages.at(page).items) {
        if (item.kind == PageItem::Kind::Text && item.bandName == bandName)
            result.append(item.text);
    }
    return result;
}

QStringList DisplayList::allTexts() const
{
    QStringList result;
    for (int p = 0; p < pageCount(); ++p)
        result += texts(p);
    return result;
}

QStringList DisplayList::bandSequence(int page) const
{
    QStringList result;
    // Starting at -1 means the first item always opens an entry, as long as occurrences are not
    // negative.
    int lastOccurrence = -1;
    for (const PageItem &item : pages.at(page).items) {
        // Items of one printing collapse into one name, lines and boxes included. A band printed
        // twice in a row (occurrences 3 and 4) gives its name twice.
        if (item.bandOccurrence != lastOccurrence)
            result.append(item.bandName);
        lastOccurrence = item.bandOccurrence;
    }
    return result;
}

const PageItem *DisplayList::findText(int page, const QString &text) const
{
    for (const PageItem &item : pages.at(page).items) {
        // The pointer points into the list's own pages and stays valid only while the list is not
        // changed.
        if (item.kind == PageItem::Kind::Text && item.text == text)
            return &item;
    }
    return nullptr;
}

} // namespace quendo::reports
