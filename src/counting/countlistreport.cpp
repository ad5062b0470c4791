/*
 * Lays out the count list in a page header and a single detail band bound to the scratch table of
 * the private folder. open() opens that table and puts it on its first row. Pieces and amounts per
 * denomination are read from that row's fields when printed. The counted and book totals, the
 * difference and its remark are fixed texts built once from CountListValues. The totals therefore
 * show the values passed in, not a sum over the row.
 */
#include "countlistreport.h"

#include "countlist.h"
#include "denominations.h"
#include "reportlabel.h"

#include "app/prompts.h"
#include "app/sessioncontext.h"
#include "reports/lists/masterlistreport.h"
#include "store/tablefiles.h"
#include "store/tables.h"

#include <cstdlib>

namespace quendo::counting {

namespace tables = store::tables;
using reports::Band;
using reports::BandElement;
using reports::ReportFont;

namespace {

// Height of one detail row; each caption, piece and amount line moves down by it.
constexpr double kRow = 5.5;

} // namespace

CountListReport::CountListReport(const app::SessionContext &session, CountListValues values)
    : m_values(std::move(values)),
      m_report(QStringLiteral("Kassenbestands-Liste - Mandant ") + reports::clientText(session))
{
    m_scratch.setDirectory(session.privateDir);
    m_scratch.setTableName(tables::kKassensturz);
    // m_scratch is declared before m_report, so the table the report points to is built before the
    // report and destroyed after it.
    m_report.setDataSet(&m_scratch);
    // Only a valid printDate is passed on; otherwise setPrintDate is not called.
    if (m_values.printDate.isValid())
        m_report.setPrintDate(m_values.printDate);
    buildBands(session);
}

bool CountListReport::open(app::Prompts &prompts)
{
    // The table is only named in the constructor, so a file removed since then is caught here with
    // the warning.
    if (!m_scratch.exists()) {
        prompts.warning(missingText());
        return false;
    }
    m_scratch.open();
    m_scratch.first();
    return true;
}

void CountListReport::buildBands(const app::SessionContext &session)
{
    const double width = m_report.contentWidth();
    Band &header = m_report.pageHeader();
    header.setHeight(36);
    label(header, QStringLiteral("Ueberschrift"), QRectF(0, 0, width * 0.68, 8),
          QStringLiteral("Zählliste für Kasse: ") + m_values.beschreibung, 13, true);
    label(header, QStringLiteral("Produkt"), QRectF(width * 0.68, 0, width * 0.32, 8),
          QString::fromUtf8(reports::kProductName), 9, true, Qt::AlignRight);
    const QList<QPair<QString, QString>> rows{{QStringLiteral("Kasse"), m_values.beschreibung},
                                              {QStringLiteral("Mandant"), reports::clientText(session)},
                                              {QStringLiteral("Druckdatum"), QString()},
                                              {QStringLiteral("Benutzer"), session.userKbz}};
    // Rows stand at 11, 16.5, 22 and 27.5, above the rule at 34 within the header height of 36.
    double y = 11;
    for (const auto &[caption, value] : rows) {
        label(header, caption + QStringLiteral("Text"), QRectF(0, y, 24, 5), caption, 9);
        label(header, caption + QStringLiteral("Doppelpunkt"), QRectF(24, y, 3, 5), QStringLiteral(":"), 9);
        // The print date row gets the report's print date element, so its empty value in rows is
        // never printed.
        if (caption == QLatin1String("Druckdatum"))
            header.addPrintDate(caption, QRectF(28, y, 80, 5)).font = reports::ReportFont::sized(9);
        else
            label(header, caption, QRectF(28, y, 150, 5), value, 9);
        y += 5.5;
    }
    header.addLine(QPointF(0, 34), QPointF(width, 34), 0.3);

    // Columns: caption, pieces, amount.
    const double xCaption = 10, xPieces = 60, wPieces = 25, xAmount = 95, wAmount = 40;
    Band &detail = m_report.detail();
    const QString currency = m_values.waehrung;
    double row = 2;
    label(detail, QStringLiteral("StueckKopf"), QRectF(xPieces, row, wPieces, kRow), QStringLiteral("Stück"), 9, true,
          Qt::AlignRight);
    label(detail, QStringLiteral("BetragKopf"), QRectF(xAmount, row, wAmount, kRow), QStringLiteral("Betrag"), 9, true,
          Qt::AlignRight);
    row += kRow + 1;
    // Notes come first in denominations(). The first entry with note false, 2 Euro, inserts the
    // coins caption once, 2 below the last note.
    bool coinsStarted = false;
    label(detail, QStringLiteral("Scheine"), QRectF(0, row, 60, kRow), QStringLiteral("Euro-Scheine :"), 10, true);
    row += kRow;
    for (const Denomination &d : denominations()) {
        if (!d.note && !coinsStarted) {
            coinsStarted = true;
            row += 2;
            label(detail, QStringLiteral("Muenzen"), QRectF(0, row, 60, kRow), QStringLiteral("Euro-Münzen :"), 10,
                  true);
            row += kRow;
        }
        const QString field = QString::fromLatin1(d.field);
        label(detail, QStringLiteral("Text_") + field, QRectF(xCaption, row, 45, kRow),
              QString::fromUtf8(d.countCaption), 9);
        BandElement &pieces =
            detail.addDataField(QStringLiteral("Stueck_") + field, QRectF(xPieces, row, wPieces, kRow), field,
                                [](const store::Field &f) { return QString::number(f.isNull() ? 0 : f.asInteger()); });
        pieces.font = reports::ReportFont::sized(9);
        pieces.alignment = Qt::AlignRight | Qt::AlignVCenter;
        const qint64 value = d.units;
        BandElement &amount =
            detail.addDataField(QStringLiteral("Betrag_") + field, QRectF(xAmount, row, wAmount, kRow), field,
                                [value, currency](const store::Field &f) {
                                    // value is captured per denomination, so each amount column
                                    // multiplies by its own piece. For example, 3 pieces of 20
                                    // Cent give 3 × 2,000 = 6,000 units, printed as 0,60 with the
                                    // currency appended.
                                    return amountText((f.isNull() ? 0 : f.asInteger()) * value) + currency;
                                });
        amount.font = reports::ReportFont::sized(9);
        amount.alignment = Qt::AlignRight | Qt::AlignVCenter;
        row += kRow;
    }
    row += 3;
    detail.addLine(QPointF(0, row), QPointF(xAmount + wAmount, row), 0.3);
    row += 2;
    const QList<QPair<QString, QString>> sums{
        {QStringLiteral("IST Kassenbestand"), amountText(m_values.countedUnits) + currency},
        {QStringLiteral("SOLL Kassenbestand"), amountText(m_values.bookUnits) + currency},
    };
    for (const auto &[caption, value] : sums) {
        // Element names come from the caption's first word: IST and ISTText, SOLL and SOLLText.
        const QString name = caption.section(QLatin1Char(' '), 0, 0);
        label(detail, name + QStringLiteral("Text"), QRectF(0, row, 60, kRow), caption, 10, true);
        label(detail, name, QRectF(xAmount, row, wAmount, kRow), value, 10, true, Qt::AlignRight);
        row += kRow;
    }
    label(detail, QStringLiteral("DifferenzText"), QRectF(0, row, 60, kRow), QStringLiteral("Differenz Kassenbestand"),
          10, true);
    // The amount stands right-aligned in the amount column, the remark after it.
    label(detail, QStringLiteral("Differenz"), QRectF(xAmount, row, wAmount, kRow),
          amountText(std::llabs(m_values.bookUnits - m_values.countedUnits)) + currency, 10, true, Qt::AlignRight);
    label(detail, QStringLiteral("DifferenzHinweis"), QRectF(xAmount + wAmount, row, width - xAmount - wAmount, kRow),
          CountList::differenceRemark(m_values.bookUnits, m_values.countedUnits), 10, true);
    // The extra 25 leaves space to sign above the line.
    row += kRow + 25;
    detail.addLine(QPointF(xAmount - 20, row), QPointF(width, row), 0.2);
    label(detail, QStringLiteral("Unterschrift"), QRectF(xAmount - 20, row + 1, width - xAmount + 20, kRow),
          QStringLiteral("Name / Unterschrift"), 8);
    // With the table's 7 notes and 8 coins, the rows end at 150.5, so the band height is 158.5.
    detail.setHeight(row + 8);

    reports::addCreationNoteFooter(m_report);
}

} // namespace quendo::counting
