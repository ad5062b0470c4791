/*
 * Loads a protocol text file line by line into an in-memory table with one memo field and lays out
 * a report over it. The constructor fills the table and moves back to its first row before setting
 * it as the report's data set. It then builds the page header, detail and footer bands, all placed
 * by the report's content width. Each detail row prints one file line in a small monospace font.
 */
#include "tprot.h"

#include "common/latin1file.h"

#include <QDir>

namespace quendo::reports {

namespace {
// Used both as the detail band's height and as the height of its single field, so one protocol
// line fills exactly one band.
constexpr double kProtocolLineHeight = 3.6;
} // namespace

TProt::TProt(const QString &title, const QString &directory, const QString &fileName)
    : m_lines(QStringLiteral("Protokoll")), m_report(QStringLiteral("Ereignisprotokoll ") + title)
{
    // No INTNR field: an empty protocol is still a report to print.
    m_lines.setFieldDefs({{QStringLiteral("Zeile"), store::FieldType::Memo, 0, false}});
    // The table must be open before rows are appended. A file that cannot be read yields no line
    // list, so value_or gives an empty list and the loop adds nothing.
    m_lines.open();
    const auto lines = common::readLatin1Lines(QDir(directory).filePath(fileName));
    for (const QString &line : lines.value_or(QStringList())) {
        m_lines.append();
        m_lines.fieldByName(QStringLiteral("Zeile")).setString(line);
        m_lines.post();
    }
    // Moves back to the first row so the printout starts at the top of the protocol.
    m_lines.first();
    m_report.setDataSet(&m_lines);

    // Every element is placed relative to the content width. For example, the page number sits at
    // width - 12 and its "Seite" label at width - 25, so both end at the right margin.
    const double width = m_report.contentWidth();
    Band &header = m_report.pageHeader();
    header.setHeight(10);
    BandElement &heading = header.addLabel(QStringLiteral("Ueberschrift"), QRectF(0, 0, width, 7), m_report.title());
    heading.font.pointSize = 12;
    heading.font.bold = true;
    header.addLine(QPointF(0, 8), QPointF(width, 8), 0.3);

    Band &detail = m_report.detail();
    detail.setHeight(kProtocolLineHeight);
    detail.addDataField(QStringLiteral("Zeile"), QRectF(0, 0, width, kProtocolLineHeight), QStringLiteral("Zeile"))
        .font = ReportFont::monospace(7.5);

    Band &footer = m_report.pageFooter();
    footer.setHeight(8);
    footer.addLine(QPointF(0, 1.5), QPointF(width, 1.5), 0.2);
    footer.addLabel(QStringLiteral("DatumText"), QRectF(0, 2.5, 12, 4), QStringLiteral("Datum:")).font.pointSize = 7;
    footer.addPrintDate(QStringLiteral("Datum"), QRectF(12, 2.5, 30, 4)).font.pointSize = 7;
    BandElement &pageText =
        footer.addLabel(QStringLiteral("SeiteText"), QRectF(width - 25, 2.5, 12, 4), QStringLiteral("Seite"));
    pageText.font.pointSize = 7;
    pageText.alignment = Qt::AlignRight | Qt::AlignVCenter;
    BandElement &page = footer.addPageNumber(QStringLiteral("Seite"), QRectF(width - 12, 2.5, 12, 4));
    page.font.pointSize = 7;
    page.alignment = Qt::AlignRight | Qt::AlignVCenter;
}

} // namespace quendo::reports
