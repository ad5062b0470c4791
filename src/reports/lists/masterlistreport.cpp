/*
 * Builds the layout shared by the master-data lists. A MasterListLayout supplies the title, table
 * name, row order, orientation and columns. The constructor binds that table in the client's
 * directory as the report's data set, then builds the header, detail band and footer. open must
 * succeed before previewing, since it opens the table and sets its order. The listformat functions
 * turn field values into cell text, and addCreationNoteFooter is also used by the change-journal
 * report.
 */
#include "masterlistreport.h"

#include "app/prompts.h"
#include "app/sessioncontext.h"
#include "app/version.h"
#include "common/dates.h"
#include "common/money.h"
#include "store/tablefiles.h"

namespace quendo::reports {

namespace {

constexpr double kLineHeight = 4.5;
constexpr double kHeaderHeight = 30.0;
constexpr double kFooterHeight = 8.0;
constexpr double kCellGap = 1.0;

} // namespace

QString clientText(const app::SessionContext &session)
{
    // For example, clientNr "12" and clientKbz "ABC" give "(12) ABC".
    return QLatin1Char('(') + session.clientNr + QStringLiteral(") ") + session.clientKbz;
}

void addCreationNoteFooter(Report &report)
{
    Band &footer = report.pageFooter();
    footer.setHeight(kFooterHeight);
    const double width = report.contentWidth();
    footer.addLine(QPointF(0, 1.5), QPointF(width, 1.5), 0.2);
    // The creation note takes the year of the report's print date.
    footer
        .addLabel(QStringLiteral("Erstellungshinweis"), QRectF(0, 2.5, width * 0.75, 4),
                  app::reportCreationNote(report.printDate().year()))
        .font = reports::ReportFont::sized(7);
    // The "Seite:" caption ends at width - 10, right next to the 10 mm page number at the right
    // edge.
    BandElement &caption =
        footer.addLabel(QStringLiteral("SeiteText"), QRectF(width - 22, 2.5, 12, 4), QStringLiteral("Seite:"));
    caption.font = reports::ReportFont::sized(7);
    caption.alignment = Qt::AlignRight | Qt::AlignVCenter;
    BandElement &page = footer.addPageNumber(QStringLiteral("Seite"), QRectF(width - 10, 2.5, 10, 4));
    page.font = reports::ReportFont::sized(7);
    page.alignment = Qt::AlignRight | Qt::AlignVCenter;
}

MasterListReport::MasterListReport(const app::SessionContext &session, MasterListLayout layout)
    : m_layout(std::move(layout)), m_report(m_layout.reportTitle)
{
    m_table.setDirectory(session.clientDir);
    m_table.setTableName(m_layout.tableName);
    m_report.pageSetup().orientation = m_layout.orientation;
    m_report.setDataSet(&m_table);
    buildBands(session);
}

MasterListReport::~MasterListReport() = default;

// Warns with the caller's text and leaves the table closed when its file is missing.
bool MasterListReport::open(app::Prompts &prompts, const QString &missingText)
{
    if (!m_table.exists()) {
        prompts.warning(missingText);
        return false;
    }
    m_table.open();
    // Rows are read in the order of the layout's index fields.
    m_table.setIndexFieldNames(m_layout.order);
    m_table.setFiltered(false);
    m_table.first();
    return true;
}

void MasterListReport::buildBands(const app::SessionContext &session)
{
    const double width = m_report.contentWidth();
    Band &header = m_report.columnHeader();
    header.setHeight(kHeaderHeight);
    header.addLabel(QStringLiteral("Ueberschrift"), QRectF(0, 0, width * 0.6, 7), m_layout.heading).font =
        reports::ReportFont::sized(13, true);
    BandElement &product = header.addLabel(QStringLiteral("Produkt"), QRectF(width * 0.6, 0, width * 0.4, 7),
                                           QString::fromUtf8(kProductName));
    product.font = reports::ReportFont::sized(9, true);
    product.alignment = Qt::AlignRight | Qt::AlignVCenter;

    // The Druckdatum value is never used, because that row gets a print-date element instead.
    const struct
    {
        const char *name;
        QString value;
    } rows[] = {
        {"Mandant", clientText(session)},
        {"Druckdatum", QString()},
        {"Benutzer", session.userKbz},
    };
    // The info rows sit at y 9, 13.5 and 18 mm, each 4 mm high, and the column heads follow at y
    // 24.
    double y = 9;
    for (const auto &row : rows) {
        const QString caption = QString::fromUtf8(row.name);
        header.addLabel(caption + QStringLiteral("Text"), QRectF(0, y, 22, 4), caption).font = reports::ReportFont::sized(8);
        header.addLabel(caption + QStringLiteral("Doppelpunkt"), QRectF(22, y, 3, 4), QStringLiteral(":")).font =
            reports::ReportFont::sized(8);
        if (caption == QLatin1String("Druckdatum"))
            header.addPrintDate(caption, QRectF(25, y, 80, 4)).font = reports::ReportFont::sized(8);
        else
            header.addLabel(caption, QRectF(25, y, 120, 4), row.value).font = reports::ReportFont::sized(8);
        y += 4.5;
    }

    Band &detail = m_report.detail();
    detail.setHeight(kLineHeight);
    double x = 0;
    for (const ListColumn &column : m_layout.columns) {
        // Each head and cell is 1 mm narrower than its column. For example, columns of 20 and 50
        // mm put cells at x 0 (19 wide) and x 20 (49 wide).
        const QRectF headRect(x, 24, column.width - kCellGap, 4);
        BandElement &head = header.addLabel(QStringLiteral("Kopf_") + column.fieldName, headRect, column.head);
        head.font = reports::ReportFont::sized(7.5, true);
        head.alignment = column.alignment | Qt::AlignVCenter;
        BandElement &cell = detail.addDataField(column.fieldName, QRectF(x, 0, column.width - kCellGap, kLineHeight),
                                                column.fieldName, column.format);
        cell.font = reports::ReportFont::sized(8);
        cell.alignment = column.alignment | Qt::AlignVCenter;
        x += column.width;
    }
    // The rule runs under the column heads, which end at 28, and inside the 30 mm header.
    header.addLine(QPointF(0, 28.6), QPointF(width, 28.6), 0.3);
    addCreationNoteFooter(m_report);
}

namespace listformat {

QString dashWhenEmptyOrZero(const store::Field &field)
{
    const QString text = field.asString().trimmed();
    // Only an exact "0" after trimming becomes "-"; "0.00" is printed as it is.
    return text.isEmpty() || text == QLatin1String("0") ? QStringLiteral("-") : text;
}

// "X" for true, "-" for false.
QString cross(const store::Field &field)
{
    return field.asBoolean() ? QStringLiteral("X") : QStringLiteral("-");
}

QString amount(const store::Field &field)
{
    // A null field prints as 0 with two decimals.
    return common::formatAmount(field.isNull() ? 0.0 : field.asFloat(), 2);
}

QString date(const store::Field &field)
{
    return common::formatDate(field.asDate());
}

} // namespace listformat

} // namespace quendo::reports
