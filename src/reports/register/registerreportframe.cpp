/*
 * Provides the layout pieces shared by the register reports: the page heading with the client
 * block, the page footer with an optional journal line, and column cells spread over the page
 * width by their relative widths. It also handles alternating row shading and the text formats of
 * amounts, dates and numbers. Positions are millimetres on a band: columnSpan turns relative
 * widths into absolute ones, and cellRect trims each cell so neighbouring texts keep a gap.
 * RowShading keeps one alternation state across every box it shades, so callers restart it where
 * rows should begin white again.
 */
#include "registerreportframe.h"

#include "store/changejournal.h"
#include "store/storeerror.h"

#include "reports/lists/masterlistreport.h"

#include "app/sessioncontext.h"
#include "app/version.h"
#include "common/dates.h"
#include "common/money.h"

namespace quendo::reports {

namespace {

// The divisor that scales relative widths to the page.
double relativeTotal(const QVector<ReportColumn> &columns)
{
    double total = 0;
    for (const ReportColumn &c : columns)
        total += c.width;
    return total;
}

// Space left free at the right edge of every cell.
constexpr double kRegisterCellGap = 0.8;
// Left-aligned cells keep clear of a right-aligned neighbour before them.
constexpr double kLeftInset = 1.5;

QRectF cellRect(const ReportColumn &column, double x, double w, double y, double height)
{
    // Right-aligned cells start at the column edge and lose only the gap; left-aligned ones also
    // move in by kLeftInset, e.g. a 20 mm column gives 19.2 mm right-aligned and 17.7 mm
    // left-aligned.
    if (column.alignment & Qt::AlignRight)
        return QRectF(x, y, w - kRegisterCellGap, height);
    return QRectF(x + kLeftInset, y, w - kLeftInset - kRegisterCellGap, height);
}

} // namespace

QString registerPeriod(const QString &nummer, const QString &fiscalYear)
{
    // Ten-character numbers carry the month at positions 3–4, nine-character ones at 2–3; e.g.
    // "xx07…" of ten characters gives "07/" and the fiscal year. Any other length is read like
    // ten.
    const QString month = nummer.size() == 9 ? nummer.mid(1, 2) : nummer.mid(2, 2);
    return month + QLatin1Char('/') + fiscalYear;
}

double addRegisterHeading(Band &band, double width, const app::SessionContext &session, const RegisterHeading &heading)
{
    BandElement &product =
        band.addLabel(QStringLiteral("Programm"), QRectF(0, 0, width * 0.4, 5), QString::fromUtf8(kProductName));
    product.font = reports::ReportFont::sized(8, true);
    band.addLabel(QStringLiteral("Titel"), QRectF(0, 5, width * 0.7, 7), heading.title).font = reports::ReportFont::sized(12, true);

    struct Item
    {
        const char *caption;
        QString value;
    };
    QVector<Item> items{{"Mandant", clientText(session)},
                        {"Periode", registerPeriod(session.currentRegister.nummer, session.fiscalYear)}};
    // The cash account line is optional, so the block has five or six items.
    if (heading.showCashAccount)
        items.append({"Kassenkonto", session.currentRegister.kasKtoNr});
    items.append({"Währung", heading.currency});
    // Empty value: this item gets a print-date element below instead of a text label.
    items.append({"Druckdatum", QString()});
    items.append({"Benutzer", session.userKbz});

    // Two columns of captions: the first three left, the rest right.
    const double rowHeight = 4;
    // Rounds up, so the left column takes the odd item: six items give 3 and 3, five give 3 and 2;
    // both return 13 + 3 × 4 + 1 = 26.
    const int perColumn = (int(items.size()) + 1) / 2;
    for (int i = 0; i < items.size(); ++i) {
        const double x = i < perColumn ? 0 : width * 0.55;
        // The row is the index modulo perColumn, so the right column starts again at y = 13.
        const double y = 13 + (i % perColumn) * rowHeight;
        const QString caption = QString::fromUtf8(items.at(i).caption);
        band.addLabel(caption + QStringLiteral("Text"), QRectF(x, y, 22, rowHeight), caption).font = reports::ReportFont::sized(8);
        band.addLabel(caption + QStringLiteral("Doppelpunkt"), QRectF(x + 22, y, 3, rowHeight), QStringLiteral(":"))
            .font = reports::ReportFont::sized(8);
        // Chosen by caption text, so a renamed caption would turn the date into an empty label.
        if (caption == QLatin1String("Druckdatum"))
            band.addPrintDate(caption, QRectF(x + 25, y, 80, rowHeight)).font = reports::ReportFont::sized(8);
        else
            band.addLabel(caption, QRectF(x + 25, y, width * 0.45 - 25, rowHeight), items.at(i).value).font = reports::ReportFont::sized(8);
    }
    return 13 + perColumn * rowHeight + 1;
}

QString journalFooterLine(const QString &clientDir)
{
    // Only a StoreError becomes the fallback line; other exceptions pass to the caller.
    try {
        return store::journal::anchorText(store::journal::current(clientDir), true);
    } catch (const store::StoreError &) {
        return QStringLiteral("Journal: nicht lesbar");
    }
}

void addRegisterPageFooter(Report &report, const QString &journalLine)
{
    // Every list has the same footer; the register reports add the journal's point.
    addCreationNoteFooter(report);
    // Without a journal line the footer keeps the height that addCreationNoteFooter gave it.
    if (journalLine.isEmpty())
        return;
    Band &footer = report.pageFooter();
    // Raised to 11.5 so the 4 mm journal label at 6.5 fits under the standard footer.
    footer.setHeight(11.5);
    footer.addLabel(QStringLiteral("Journal"), QRectF(0, 6.5, report.contentWidth() * 0.75, 4), journalLine).font =
        reports::ReportFont::sized(7);
}

QPair<double, double> columnSpan(const QVector<ReportColumn> &columns, double totalWidth, int column)
{
    // Example with the tax evaluation's widths (sum 162) on 180 mm: scale 1.111, Netto starts at
    // 84 × 1.111 = 93.3 mm and is 28.9 mm wide.
    const double scale = totalWidth / relativeTotal(columns);
    double x = 0;
    for (int i = 0; i < column; ++i)
        x += columns.at(i).width * scale;
    return {x, columns.at(column).width * scale};
}

ColumnCells::ColumnCells(Band &band, const QVector<ReportColumn> &columns, double totalWidth, double y, double height,
                         double pointSize, bool bold)
{
    for (int i = 0; i < columns.size(); ++i) {
        const auto [x, w] = columnSpan(columns, totalWidth, i);
        BandElement &cell = band.addLabel(columns.at(i).name, cellRect(columns.at(i), x, w, y, height));
        cell.font = reports::ReportFont::sized(pointSize, bold);
        // Vertical centring is added to each column's own horizontal alignment.
        cell.alignment = columns.at(i).alignment | Qt::AlignVCenter;
        m_cells.push_back(&cell);
    }
}

void ColumnCells::clear()
{
    // Empties the texts only; the cells stay in the band and in m_cells.
    for (BandElement *cell : m_cells)
        cell->text.clear();
}

double addColumnHeads(Band &band, const QVector<ReportColumn> &columns, double totalWidth, double y)
{
    for (int i = 0; i < columns.size(); ++i) {
        const auto [x, w] = columnSpan(columns, totalWidth, i);
        const ReportColumn &c = columns.at(i);
        // Up to two head lines of 3.5 mm per column; an empty head text adds no element.
        for (int line = 0; line < 2; ++line) {
            const QString &text = line == 0 ? c.head1 : c.head2;
            if (text.isEmpty())
                continue;
            BandElement &head = band.addLabel(QStringLiteral("Kopf%1_").arg(line + 1) + c.name,
                                              cellRect(c, x, w, y + line * 3.5, 3.5), text);
            head.font = reports::ReportFont::sized(7, true);
            head.alignment = c.alignment | Qt::AlignVCenter;
        }
    }
    // The rule and the returned 8.2 mm are fixed, whether or not any head line was drawn.
    band.addLine(QPointF(0, y + 7.6), QPointF(totalWidth, y + 7.6), 0.3);
    return 8.2;
}

BandElement &RowShading::addTo(Band &band, double width, double height)
{
    // Starts hidden; next() decides its visibility row by row.
    BandElement &box = band.addBox(QRectF(0, 0, width, height), 0.0, m_color);
    box.name = QStringLiteral("Zeilenfarbe");
    box.visible = false;
    // The box must be drawn before the cells: move it to the front.
    band.elements().push_front(band.elements().back());
    band.elements().pop_back();
    return band.elements().front();
}

void RowShading::next(BandElement &box)
{
    // Toggling first means that after restart() the first row is white and the second shaded.
    m_shaded = !m_shaded;
    // An invalid colour keeps every box hidden, whatever the alternation.
    box.visible = m_color.isValid() && m_shaded;
    box.fill = m_color;
}

namespace registerformat {

QString amount(double value, bool thousands)
{
    return common::formatAmount(value, 2, thousands);
}

QString date(const QString &stored)
{
    if (stored.isEmpty())
        return {};
    // Only the first ten characters are parsed as ISO, so a time stored after the date is ignored.
    return common::formatDate(QDate::fromString(stored.left(10), Qt::ISODate));
}

QString dashWhenEmptyOrZero(const QString &number)
{
    const QString trimmed = number.trimmed();
    // Only an exact "0" after trimming becomes "-"; "00" or "0,00" come back unchanged.
    return trimmed.isEmpty() || trimmed == QLatin1String("0") ? QStringLiteral("-") : trimmed;
}

} // namespace registerformat

} // namespace quendo::reports
