/*
 * Lays out the amount split as a landscape report over the amounts scratch table in the private
 * folder. The page header holds client, user, print date and column heads. One detail line per row
 * gives its number, text, amount and a count per denomination. A group per MANDNR value closes
 * with a footer. The footer figures are the constructor's totalUnits and pieceTotals, built once
 * as fixed texts, so every group footer shows the same figures. open() must succeed before
 * printing; it positions the table on its first row.
 */
#include "denominationreport.h"

#include "reportlabel.h"

#include "app/prompts.h"
#include "app/sessioncontext.h"
#include "common/money.h"
#include "reports/lists/masterlistreport.h"
#include "store/tablefiles.h"
#include "store/tables.h"

namespace quendo::counting {

namespace tables = store::tables;
using reports::Band;
using reports::BandElement;
using reports::ReportFont;

namespace {

constexpr double kLineHeight = 4.5;
constexpr double kNumberWidth = 14;
constexpr double kTextWidth = 52;
constexpr double kAmountWidth = 26;
constexpr double kPieceWidth = 12;
// Each element is drawn kGap narrower than its column, leaving space between columns.
constexpr double kGap = 1;

double pieceX(int index)
{
    // Piece columns follow number, text and amount. Column 0 starts at 14 + 52 + 26 = 92, and
    // column 14 starts at 92 + 14 × 12 = 260 and ends at 272.
    return kNumberWidth + kTextWidth + kAmountWidth + index * kPieceWidth;
}

} // namespace

DenominationListReport::DenominationListReport(const app::SessionContext &session, qint64 totalUnits,
                                               const Totals &pieceTotals)
    : m_totalUnits(totalUnits), m_pieceTotals(pieceTotals),
      m_report(QStringLiteral("Betragsaufteilung - Mandant ") + reports::clientText(session))
{
    m_table.setDirectory(session.privateDir);
    m_table.setTableName(tables::kStueckelung);
    m_report.pageSetup().orientation = QPageLayout::Landscape;
    m_report.setDataSet(&m_table);
    buildBands(session);
}

bool DenominationListReport::open(app::Prompts &prompts)
{
    if (!m_table.exists()) {
        prompts.warning(missingText());
        return false;
    }
    // An already open table keeps its index. Only a closed one is opened on T_LFNR, so the LFNR
    // order is set only when this call opens it.
    if (!m_table.isOpen()) {
        m_table.setIndexName(QStringLiteral("T_LFNR"));
        m_table.open();
    }
    // Each call rewinds to the first row, so a repeated run starts from the top again.
    m_table.first();
    return true;
}

void DenominationListReport::buildBands(const app::SessionContext &session)
{
    const double width = m_report.contentWidth();
    // The currency for every amount comes from the session's current register, not from the table
    // rows.
    const QString currency = session.currentRegister.waehrung;

    Band &header = m_report.pageHeader();
    header.setHeight(32);
    label(header, QStringLiteral("Ueberschrift"), QRectF(0, 0, width * 0.6, 8), QStringLiteral("Betragsaufteilung"), 13,
          true);
    label(header, QStringLiteral("Produkt"), QRectF(width * 0.6, 0, width * 0.4, 8),
          QString::fromUtf8(reports::kProductName), 9, true, Qt::AlignRight);
    // Without a client (quendo-admin) the line stays empty.
    const QString client = session.clientNr.isEmpty() ? QString() : reports::clientText(session);
    const QList<QPair<QString, QString>> rows{{QStringLiteral("Mandant"), client},
                                              {QStringLiteral("Benutzer"), session.userKbz},
                                              {QStringLiteral("Druckdatum"), QString()}};
    // Header rows stand at 10, 14.5 and 19. The column heads follow at 25 and the rule at 30.5,
    // within the header height of 32.
    double y = 10;
    for (const auto &[caption, value] : rows) {
        label(header, caption + QStringLiteral("Text"), QRectF(0, y, 22, 4.5), caption, 8);
        label(header, caption + QStringLiteral("Doppelpunkt"), QRectF(22, y, 3, 4.5), QStringLiteral(":"), 8);
        if (caption == QLatin1String("Druckdatum"))
            header.addPrintDate(caption, QRectF(26, y, 80, 4.5)).font = reports::ReportFont::sized(8);
        else
            label(header, caption, QRectF(26, y, 150, 4.5), value, 8);
        y += 4.5;
    }
    const double headY = 25;
    label(header, QStringLiteral("Kopf_LFNR"), QRectF(0, headY, kNumberWidth - kGap, 5), QStringLiteral("Lfd. Nr."),
          7.5, true);
    label(header, QStringLiteral("Kopf_Text"), QRectF(kNumberWidth, headY, kTextWidth - kGap, 5),
          QStringLiteral("Text"), 7.5, true);
    label(header, QStringLiteral("Kopf_Betrag"), QRectF(kNumberWidth + kTextWidth, headY, kAmountWidth - kGap, 5),
          QStringLiteral("Betrag"), 7.5, true, Qt::AlignRight);
    for (int i = 0; i < kDenominationCount; ++i) {
        const Denomination &d = denominations()[i];
        label(header, QStringLiteral("Kopf_") + QString::fromLatin1(d.field),
              QRectF(pieceX(i), headY, kPieceWidth - kGap, 5), QString::fromUtf8(d.listCaption), 7, true,
              Qt::AlignRight);
    }
    header.addLine(QPointF(0, 30.5), QPointF(width, 30.5), 0.3);

    reports::Group &group =
        m_report.addGroup(QStringLiteral("Mandant"), reports::GroupExpression([](store::DataSet &row) {
                              return row.fieldByName(QStringLiteral("MANDNR")).asString();
                          }),
                          7, 12);
    label(*group.header, QStringLiteral("BetreuterText"), QRectF(0, 1, 22, 5), QStringLiteral("Betreuter:"), 8.5, true);
    label(*group.header, QStringLiteral("Betreuter"), QRectF(26, 1, 100, 5), QString(), 8.5);

    Band &detail = m_report.detail();
    detail.setHeight(kLineHeight);
    // Each detail field is named after its data field and drawn at y 0 of the line, font size 8,
    // vertically centred.
    const auto add = [&detail](const QString &field, double x, double w, Qt::Alignment alignment,
                               BandElement::Format format = {}) {
        BandElement &e = detail.addDataField(field, QRectF(x, 0, w - kGap, kLineHeight), field, std::move(format));
        e.font = reports::ReportFont::sized(8);
        e.alignment = alignment | Qt::AlignVCenter;
    };
    add(QStringLiteral("LFNR"), 0, kNumberWidth, Qt::AlignLeft);
    add(QStringLiteral("A_Text"), kNumberWidth, kTextWidth, Qt::AlignLeft);
    add(QStringLiteral("E_Betrag"), kNumberWidth + kTextWidth, kAmountWidth, Qt::AlignRight,
        [currency](const store::Field &f) { return amountText(common::toUnits(f.asCurrency())) + currency; });
    for (int i = 0; i < kDenominationCount; ++i)
        add(QString::fromLatin1(denominations()[i].field), pieceX(i), kPieceWidth, Qt::AlignRight,
            [](const store::Field &f) { return QString::number(f.isNull() ? 0 : f.asInteger()); });

    Band &footer = *group.footer;
    footer.addLine(QPointF(0, 1), QPointF(width, 1), 0.3);
    label(footer, QStringLiteral("GesamtText"), QRectF(0, 2.5, kNumberWidth + kTextWidth - kGap, 5),
          QStringLiteral("Gesamt-Betrag"), 8.5, true);
    label(footer, QStringLiteral("Gesamt"), QRectF(kNumberWidth + kTextWidth, 2.5, kAmountWidth - kGap, 5),
          amountText(m_totalUnits) + currency, 8.5, true, Qt::AlignRight);
    for (int i = 0; i < kDenominationCount; ++i)
        label(footer, QStringLiteral("Summe_") + QString::fromLatin1(denominations()[i].field),
              QRectF(pieceX(i), 2.5, kPieceWidth - kGap, 5),
              m_pieceTotals[i] == 0 ? QString() : QString::number(m_pieceTotals[i]), 8.5, true, Qt::AlignRight);

    reports::addCreationNoteFooter(m_report);
}

} // namespace quendo::counting
