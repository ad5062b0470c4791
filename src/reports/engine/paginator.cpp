/*
 * Lays out a Report into pages of PageItems and passes each finished page to a PageSink, holding
 * only one page at a time. run walks the data set row by row: headers of the groups whose value
 * changed, then the detail and sub-detail bands, footers of ending groups before the next row, and
 * finally the summary. printBand checks the band's enabled state, beforePrint and the free space,
 * then draws the band and its child. startPage and endPage add the page header, the column header,
 * repeated group headings and the page footer. A group header is also copied into its GroupState
 * while it prints, so it can be repeated on later pages.
 */
#include "paginator.h"

#include "report.h"

#include "common/dates.h"
#include "store/dataset.h"

#include <QHash>
#include <QPair>

namespace quendo::reports {

namespace {

// Tolerance for comparing millimetre positions.
constexpr double kEpsilon = 1e-6;

class Paginator
{
public:
    Paginator(Report &report, const PageSink &pageDone)
        : m_report(report), m_area(report.pageSetup().printableArea()), m_pageDone(pageDone)
    {
    }

    int run();

private:
    struct GroupState
    {
        bool active = false;
        // The items carry y positions counted from the heading's own top, so they can be placed
        // anywhere on a new page.
        QVector<PageItem> heading; // last printed heading, relative to its top
        double headingHeight = 0;
    };

    void walkRows(store::DataSet &ds);
    QStringList groupValues(store::DataSet &ds) const;
    int firstChange(const QStringList &a, const QStringList &b) const;
    void printGroupHeader(int index, store::DataSet *ds);
    void printGroupFooters(int fromInner, int toOuter, store::DataSet *ds);
    void printSubDetails();

    bool printBand(Band &band, store::DataSet *ds, bool forced = false);
    void emitBand(Band &band, store::DataSet *ds);
    QString fieldText(const BandElement &element, store::DataSet &ds);
    void ensureSpace(double height);
    void startPage();
    void endPage();
    void handOver();

    Report &m_report;
    const QRectF m_area;
    const PageSink &m_pageDone;
    // Only the page being laid out is held; a finished one goes to the sink.
    Page m_page;
    bool m_pageOpen = false;
    int m_pageCount = 0;
    // m_y is the current top in mm from the paper's edge. m_bottom is where the body ends, above
    // the page footer. m_bodyStart is the y after page headers and repeated headings.
    double m_y = 0;
    double m_bottom = 0;
    double m_bodyStart = 0;
    // Counts band printings over the whole report; the first printing is 1.
    int m_occurrence = 0;
    QString m_printDate;
    std::vector<GroupState> m_groups;
    // Where the items of the band being printed are also copied (a group heading).
    GroupState *m_capture = nullptr;
    // Field position per (element, data set) pair, so each field is looked up by name only once.
    QHash<QPair<const void *, const void *>, int> m_fieldPositions;
};

int Paginator::run()
{
    // Formatted once for all PrintDate elements.
    m_printDate = common::formatDate(m_report.printDate());
    // One state per group, in the same order as report.groups().
    m_groups.assign(m_report.groups().size(), GroupState{});
    if (m_report.beforeReport)
        m_report.beforeReport();

    // The first page opens before any row, so an empty data set still gives one page with headers,
    // summary and footer.
    startPage();
    store::DataSet *ds = m_report.dataSet();
    if (ds && ds->isOpen() && !ds->isEmpty())
        walkRows(*ds);
    if (Band *summary = m_report.summaryBand())
        printBand(*summary, ds);
    endPage();
    // Hands the last page to the sink.
    handOver();

    if (m_report.afterReport)
        m_report.afterReport();
    return m_pageCount;
}

void Paginator::handOver()
{
    // Makes a second call, or a call with no open page, do nothing.
    if (!m_pageOpen)
        return;
    m_pageOpen = false;
    m_pageDone(m_page);
    // The sink may move out of the page (paginate does), so the member is reset afterwards.
    m_page = Page{};
}

void Paginator::walkRows(store::DataSet &ds)
{
    const int groupCount = int(m_groups.size());
    ds.first();
    QStringList current = groupValues(ds);
    // 0 makes every group header print for the first row.
    int firstNewGroup = 0;
    while (true) {
        for (int g = firstNewGroup; g < groupCount; ++g)
            printGroupHeader(g, &ds);
        if (Band *detail = m_report.detailBand()) {
            // Sub-details follow only a detail band that really printed. Without a detail band
            // they print for every row.
            if (printBand(*detail, &ds))
                printSubDetails();
        } else {
            printSubDetails();
        }

        ds.next();
        if (ds.eof())
            break;
        const QStringList next = groupValues(ds);
        // The index of the outermost changed group; every group inside it restarts too. With two
        // groups, ["1","a"] to ["1","b"] gives 1: only group 1 gets its footer and then its
        // header.
        firstNewGroup = firstChange(current, next);
        if (firstNewGroup < groupCount) {
            // Footers belong to the group that ends: they see its last row.
            ds.prior();
            printGroupFooters(groupCount - 1, firstNewGroup, &ds);
            ds.next();
        }
        current = next;
    }
    // At the end all groups close, innermost first.
    printGroupFooters(groupCount - 1, 0, &ds);
}

QStringList Paginator::groupValues(store::DataSet &ds) const
{
    QStringList values;
    for (const auto &group : m_report.groups())
        values.append(group->expression.evaluate(ds));
    return values;
}

// Both lists come from groupValues and have the same length. Equal lists give a.size(), which
// means no group changes.
int Paginator::firstChange(const QStringList &a, const QStringList &b) const
{
    for (int i = 0; i < a.size(); ++i) {
        if (a.at(i) != b.at(i))
            return i;
    }
    return int(a.size());
}

void Paginator::printGroupHeader(int index, store::DataSet *ds)
{
    GroupState &state = m_groups[index];
    state.active = false; // a page break inside must not repeat the old heading
    state.heading.clear();
    state.headingHeight = 0;
    // While capture is set, emitBand also copies the items of the header and its child bands.
    m_capture = &state;
    printBand(*m_report.groups()[index]->header, ds);
    m_capture = nullptr;
    // The group only becomes active once its whole heading has been captured.
    state.active = true;
}

void Paginator::printGroupFooters(int fromInner, int toOuter, store::DataSet *ds)
{
    for (int g = fromInner; g >= toOuter; --g) {
        if (Band *footer = m_report.groups()[g]->footer.get())
            printBand(*footer, ds);
        // An inactive group is not repeated on later pages.
        m_groups[g].active = false;
    }
}

void Paginator::printSubDetails()
{
    for (auto &sub : m_report.subDetails()) {
        if (!sub->dataSet)
            continue;
        // prepare runs before the isOpen check.
        if (sub->prepare)
            sub->prepare();
        store::DataSet &subSet = *sub->dataSet;
        if (!subSet.isOpen())
            continue;
        for (subSet.first(); !subSet.eof(); subSet.next())
            printBand(*sub->band, &subSet);
    }
}

bool Paginator::printBand(Band &band, store::DataSet *ds, bool forced)
{
    if (!band.isEnabled())
        return false;
    bool print = true;
    // beforePrint can set print to false; the band and its child bands are then skipped.
    if (band.beforePrint)
        band.beforePrint(band, print);
    if (!print)
        return false;
    // Page headers and footers are forced, so they never trigger a page break.
    if (!forced)
        ensureSpace(band.height());
    emitBand(band, ds);
    if (band.afterPrint)
        band.afterPrint(band);
    if (Band *child = band.child())
        printBand(*child, ds, forced);
    return true;
}

void Paginator::emitBand(Band &band, store::DataSet *ds)
{
    const int occurrence = ++m_occurrence;
    const double top = m_y;
    // Taken after ensureSpace, so the number is the 1-based page the band actually lands on.
    const int pageNumber = m_pageCount;
    QVector<PageItem> &items = m_page.items;
    for (const BandElement &e : band.elements()) {
        if (!e.visible)
            continue;
        PageItem item;
        // Element rectangles are relative to the band; they are shifted by the left margin and the
        // band's top.
        item.rect = e.rect.translated(m_area.left(), top);
        item.font = e.font;
        item.color = e.color;
        item.alignment = e.alignment;
        item.penWidth = e.penWidth;
        item.fill = e.fill;
        item.band = band.type();
        item.bandName = band.name();
        item.bandOccurrence = occurrence;
        switch (e.kind) {
        case BandElement::Kind::Label:
            item.text = e.text;
            break;
        case BandElement::Kind::DataField:
            item.text = ds ? fieldText(e, *ds) : QString();
            break;
        case BandElement::Kind::PrintDate:
            item.text = e.text + m_printDate;
            break;
        case BandElement::Kind::PageNumber:
            item.text = e.text + QString::number(pageNumber);
            break;
        case BandElement::Kind::Line:
            item.kind = PageItem::Kind::Line;
            break;
        case BandElement::Kind::Box:
            item.kind = PageItem::Kind::Box;
            break;
        }
        if (m_capture) {
            PageItem copy = item;
            // The copy's y becomes the element's y plus the height captured so far. A child band
            // element at y 1 after an 8 mm header is stored at 9.
            copy.rect.translate(0, m_capture->headingHeight - top);
            m_capture->heading.append(copy);
        }
        items.append(std::move(item));
    }
    if (m_capture)
        m_capture->headingHeight += band.height();
    m_y += band.height();
}

QString Paginator::fieldText(const BandElement &element, store::DataSet &ds)
{
    // An empty or closed set gives empty text and skips the field lookup.
    if (!ds.isOpen() || ds.isEmpty())
        return {};
    const auto key = qMakePair(static_cast<const void *>(&element), static_cast<const void *>(&ds));
    auto it = m_fieldPositions.constFind(key);
    if (it == m_fieldPositions.constEnd())
        it = m_fieldPositions.insert(key, ds.fieldByName(element.fieldName).position());
    const store::Field field(&ds, it.value());
    // The element's format function, if there is one, decides the text; otherwise the field's
    // string value is used.
    return element.format ? element.format(field) : field.asString();
}

void Paginator::ensureSpace(double height)
{
    // A break needs both: the band does not fit, and the body already has content. With m_bottom
    // 277 and m_y 270, a band of 8 mm (278) breaks. A band taller than the whole body prints on
    // the fresh page anyway and runs past m_bottom.
    if (m_y + height > m_bottom + kEpsilon && m_y > m_bodyStart + kEpsilon) {
        endPage();
        startPage();
    }
}

void Paginator::startPage()
{
    // The previous page goes to the sink first.
    handOver();
    m_pageOpen = true;
    ++m_pageCount;
    m_y = m_area.top();
    Band *footer = m_report.pageFooterBand();
    // In portrait with default margins the printable bottom is 287; a 10 mm footer puts the body's
    // end at 277.
    m_bottom = m_area.bottom() - (footer && footer->isEnabled() ? footer->height() : 0.0);

    // Capture is paused, so a break inside a group header does not copy the page header into that
    // heading.
    GroupState *capture = m_capture;
    m_capture = nullptr;
    if (Band *header = m_report.pageHeaderBand())
        printBand(*header, m_report.dataSet(), true);
    if (Band *columns = m_report.columnHeaderBand())
        printBand(*columns, m_report.dataSet(), true);
    // Headings repeat only from page 2, for active groups that ask for it and have a captured
    // heading.
    if (m_pageCount > 1) {
        for (std::size_t g = 0; g < m_groups.size(); ++g) {
            const GroupState &state = m_groups[g];
            if (!state.active || !m_report.groups()[g]->repeatHeaderOnNewPage || state.heading.isEmpty())
                continue;
            const int occurrence = ++m_occurrence;
            // Each copy is shifted to the current y and gets one new occurrence, so bandSequence
            // counts the repeated heading as one printing.
            for (PageItem item : state.heading) {
                item.rect.translate(0, m_y);
                item.bandOccurrence = occurrence;
                item.repeated = true;
                m_page.items.append(item);
            }
            m_y += state.headingHeight;
        }
    }
    m_capture = capture;
    // Content up to here does not count as body, so ensureSpace will not break again on the new
    // page.
    m_bodyStart = m_y;
}

void Paginator::endPage()
{
    Band *footer = m_report.pageFooterBand();
    if (!footer || !footer->isEnabled())
        return;
    GroupState *capture = m_capture;
    m_capture = nullptr;
    // The footer starts at m_bottom and so ends at the printable bottom, however full the page is.
    m_y = m_bottom;
    printBand(*footer, m_report.dataSet(), true);
    m_capture = capture;
}

} // namespace

DisplayList paginate(Report &report)
{
    DisplayList list;
    list.title = report.title();
    list.pageSetup = report.pageSetup();
    // The pages are moved into the list in the order they were finished.
    paginate(report, [&list](Page &page) { list.pages.append(std::move(page)); });
    return list;
}

int paginate(Report &report, const PageSink &pageDone)
{
    // Returns the number of pages laid out.
    return Paginator(report, pageDone).run();
}

} // namespace quendo::reports
