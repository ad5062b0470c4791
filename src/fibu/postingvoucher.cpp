/*
 * Builds the printed posting voucher of the export table and paginates it. The constructor points
 * the table at the client's directory. open() checks that the table exists, picks the orientation
 * and builds the report. paginate() rewinds and lays out the pages. The detail band's beforePrint
 * adds each record's amount to one of four debit/credit totals per currency. The two summary bands
 * print those totals and reset them, and beforeReport zeroes all four before each run.
 */
#include "postingvoucher.h"

#include "app/prompts.h"
#include "app/sessioncontext.h"
#include "common/dates.h"
#include "reports/engine/paginator.h"
#include "reports/lists/masterlistreport.h"
#include "store/field.h"
#include "store/tablefiles.h"
#include "store/tables.h"

#include <algorithm>

namespace quendo::fibu {

namespace tables = store::tables;

namespace {

// Height of one detail line, which is also the height of every detail cell.
constexpr double kLineHeight = 4.5;

// A field the table lacks yields an empty string instead of an error, so callers treat absent
// columns as blank.
QString text(store::DataSet &t, const QString &name)
{
    const auto field = t.findField(name);
    return field ? field->asString().trimmed() : QString();
}

QString totalText(const common::Total &total, const QString &suffix)
{
    return common::formatAmount(total.value(), 2, true) + suffix;
}

} // namespace

// The year comes from the parsed date, or else from its last four characters. An empty or
// non-numeric date yields year 0 and therefore DM. Example: "15.03.2001" gives 2001, so " DM";
// "01.02.2003" with BUART " 51 " also gives " DM" because the kind is trimmed first.
QString currencySuffix(const QString &buDat, const QString &buArt)
{
    const QDate date = common::parseDate(buDat);
    const int year = date.isValid() ? date.year() : buDat.right(4).toInt();
    return (year < 2002 || buArt.trimmed() == QLatin1String("51")) ? QStringLiteral(" DM") : QStringLiteral(" EUR");
}

// Stops at the first record whose KOSTTR is above 0, leaving the cursor there or at eof. An empty
// or non-numeric KOSTTR converts to 0 and does not count.
bool needsLandscape(store::DataSet &records)
{
    for (records.first(); !records.eof(); records.next()) {
        if (text(records, QStringLiteral("KOSTTR")).toLongLong() > 0)
            return true;
    }
    return false;
}

PostingVoucher::PostingVoucher(const app::SessionContext &session) : m_session(session)
{
    m_table.setDirectory(tables::fibuKasBuDir(session.privateDir, session.clientNr));
    m_table.setTableName(tables::kFibuKasBu);
}

bool PostingVoucher::open(app::Prompts &prompts)
{
    // When the table is missing, no report is built, so report() and paginate() must not be used
    // after a false return.
    if (!m_table.exists()) {
        prompts.warning(
            QStringLiteral("Die Datei Datenexport Finanzbuchhaltung wurde nicht gefunden. Ausdruck nicht möglich."));
        return false;
    }
    m_table.open();
    m_table.setIndexName(QStringLiteral("I"));
    // Orientation must be known before build(), which both sets the page layout and adds the
    // cost-unit column from it. first() rewinds after the scan moved the cursor.
    m_landscape = needsLandscape(m_table);
    m_table.first();
    build();
    return true;
}

void PostingVoucher::build()
{
    // Example: client number "12" and short name "Nord" give "(12) Nord". The label is used in
    // both the report title and the header.
    const QString client = QLatin1Char('(') + m_session.clientNr + QStringLiteral(") ") + m_session.clientKbz;
    m_report =
        std::make_unique<reports::Report>(QStringLiteral("Drucken Buchungsbeleg Datenexport - Mandant ") + client);
    reports::Report &r = *m_report;
    r.setDataSet(&m_table);
    r.pageSetup().orientation = m_landscape ? QPageLayout::Landscape : QPageLayout::Portrait;
    r.pageSetup().marginLeft = r.pageSetup().marginTop = r.pageSetup().marginRight = r.pageSetup().marginBottom = 10.0;
    const double width = r.contentWidth();

    reports::Band &header = r.columnHeader();
    header.setHeight(30);
    header
        .addLabel(QStringLiteral("Ueberschrift"), QRectF(0, 0, width, 7),
                  QStringLiteral("Buchungsbeleg Datenexport Vornal Quendo' -> Finanzbuchhaltung"))
        .font = reports::ReportFont::sized(12, true);
    header.addLabel(QStringLiteral("MandantText"), QRectF(0, 9, 22, 4), QStringLiteral("Mandant:")).font = reports::ReportFont::sized(8);
    header.addLabel(QStringLiteral("Mandant"), QRectF(25, 9, 120, 4), client).font = reports::ReportFont::sized(8);
    header.addLabel(QStringLiteral("BenutzerText"), QRectF(0, 13.5, 22, 4), QStringLiteral("Benutzer")).font = reports::ReportFont::sized(8);
    header.addLabel(QStringLiteral("BenutzerDP"), QRectF(22, 13.5, 3, 4), QStringLiteral(":")).font = reports::ReportFont::sized(8);
    header.addLabel(QStringLiteral("Benutzer"), QRectF(25, 13.5, 60, 4), m_session.userKbz).font = reports::ReportFont::sized(8);
    header.addLabel(QStringLiteral("DatumText"), QRectF(0, 18, 22, 4), QStringLiteral("Datum")).font = reports::ReportFont::sized(8);
    header.addLabel(QStringLiteral("DatumDP"), QRectF(22, 18, 3, 4), QStringLiteral(":")).font = reports::ReportFont::sized(8);
    header.addPrintDate(QStringLiteral("Datum"), QRectF(25, 18, 60, 4)).font = reports::ReportFont::sized(8);

    // Each column is as wide as its heading or its longest value, whichever
    // is wider, so that no heading or value runs into its neighbour; the text
    // takes what is left.
    const reports::ReportFont headFont = reports::ReportFont::sized(7.5, true);
    const reports::ReportFont cellFont = reports::ReportFont::sized(8);
    // Builds a string of zeros as long as the field's defined size, used only to measure the
    // column width. If the field is missing or has size 0, the fallback length is used instead.
    // Example: KTONR with size 10 gives ten zeros.
    const auto digits = [this](const char *field, int fallback) {
        const int position = m_table.fieldPosition(QLatin1String(field));
        const int size = position >= 0 ? m_table.fieldDefs().at(position).size : 0;
        return QString(size > 0 ? size : fallback, QLatin1Char('0'));
    };
    // longest is sample text used only for measuring; width is filled in by the loop below and
    // includes the gap.
    struct Column
    {
        const char *head;
        const char *field;
        QString longest;
        Qt::Alignment align;
        double width = 0;
    };
    // A sample date, only for measuring the two date columns; it is never printed.
    const QString date = QStringLiteral("30.12.2024");
    QVector<Column> columns{
        {"Buchungsdat.", "BUDAT", date, Qt::AlignLeft},
        {"Belegdatum", "BELDAT", date, Qt::AlignLeft},
        {"Belegnr.", "BelNr", digits("BelNr", 6), Qt::AlignLeft},
        {"Konto", "KTONR", digits("KTONR", 8), Qt::AlignLeft},
        {"Kostenstelle", "KOSTST", digits("KOSTST", 8), Qt::AlignLeft},
    };
    if (m_landscape)
        columns.append({"Kostenträger", "KOSTTR", digits("KOSTTR", 8), Qt::AlignLeft});
    // The SH column has an empty heading, so the layout loop adds no heading label for it.
    columns.append({"", "SH", QStringLiteral("H"), Qt::AlignLeft});
    columns.append({"Betrag", "Betrag", QStringLiteral("-99.999.999,99 EUR"), Qt::AlignRight});
    columns.append({"Periode", "PERIODE", QStringLiteral("0000"), Qt::AlignLeft});
    constexpr double kGap = 2.0;
    constexpr double kMinTextWidth = 30.0;
    double used = 0;
    // Example: a heading 18 mm wide over a sample 14 mm wide gives a column of 18 + 2 = 20 mm.
    for (Column &c : columns) {
        c.width = std::max(reports::textWidthMm(headFont, QString::fromUtf8(c.head)),
                           reports::textWidthMm(cellFont, c.longest)) +
                  kGap;
        used += c.width;
    }
    // The text column goes before the last column (Periode). It gets whatever width the page has
    // left, but never less than 30, even if the other columns already fill the page.
    columns.insert(columns.size() - 1,
                   {"Buchungstext", "TEXT", QString(), Qt::AlignLeft, std::max(width - used, kMinTextWidth)});

    reports::Band &detail = r.detail();
    detail.setHeight(kLineHeight);
    double x = 0;
    // x adds up full widths, while each element is drawn 1 mm narrower, so half the gap separates
    // neighbours.
    for (const Column &c : columns) {
        const QString field = QString::fromUtf8(c.field);
        if (*c.head) {
            reports::BandElement &head = header.addLabel(QStringLiteral("Kopf_") + field,
                                                         QRectF(x, 24, c.width - kGap / 2, 4), QString::fromUtf8(c.head));
            head.font = headFont;
            head.alignment = c.align | Qt::AlignVCenter;
        }
        reports::BandElement::Format format;
        if (field == QLatin1String("Betrag")) {
            // The formatter reads BUDAT and BUART from m_table at print time. It therefore depends
            // on the table cursor standing on the record being printed.
            format = [this](const store::Field &f) {
                return common::formatAmount(f.asCurrency(), 2, true) +
                       currencySuffix(text(m_table, QStringLiteral("BUDAT")), text(m_table, QStringLiteral("BUART")));
            };
        }
        reports::BandElement &cell =
            detail.addDataField(field, QRectF(x, 0, c.width - kGap / 2, kLineHeight), field, format);
        cell.font = cellFont;
        cell.alignment = c.align | Qt::AlignVCenter;
        x += c.width;
    }
    header.addLine(QPointF(0, 28.6), QPointF(width, 28.6), 0.3);

    // Records whose SH is neither "S" nor "H" after trimming are added to no total.
    detail.beforePrint = [this](reports::Band &, bool &) {
        const double betrag = m_table.fieldByName(QStringLiteral("Betrag")).asCurrency();
        const bool dm = currencySuffix(text(m_table, QStringLiteral("BUDAT")),
                                       text(m_table, QStringLiteral("BUART"))) == QLatin1String(" DM");
        const bool soll = text(m_table, QStringLiteral("SH")) == QLatin1String("S");
        const bool haben = text(m_table, QStringLiteral("SH")) == QLatin1String("H");
        if (soll)
            (dm ? m_dmSoll : m_eurSoll).add(betrag);
        else if (haben)
            (dm ? m_dmHaben : m_eurHaben).add(betrag);
    };

    // The EUR summary hides its texts rather than itself when empty, so that
    // its DM child still prints for a table of DM records only.
    auto totalsBand = [&](reports::Band &band, const QString &suffix, common::Total &soll, common::Total &haben,
                          bool hide) {
        band.addLine(QPointF(0, 0.5), QPointF(width, 0.5), 0.3);
        band.addLabel(QStringLiteral("SollText"), QRectF(width - 110, 1.5, 30, 4), QStringLiteral("Summe SOLL")).font =
            reports::ReportFont::sized(8, true);
        reports::BandElement &s = band.addLabel(QStringLiteral("Soll"), QRectF(width - 80, 1.5, 28, 4));
        s.font = reports::ReportFont::sized(8, true);
        s.alignment = Qt::AlignRight | Qt::AlignVCenter;
        band.addLabel(QStringLiteral("HabenText"), QRectF(width - 110, 6, 30, 4), QStringLiteral("Summe HABEN")).font =
            reports::ReportFont::sized(8, true);
        reports::BandElement &h = band.addLabel(QStringLiteral("Haben"), QRectF(width - 80, 6, 28, 4));
        h.font = reports::ReportFont::sized(8, true);
        h.alignment = Qt::AlignRight | Qt::AlignVCenter;
        // In both modes the texts are set from the totals gathered so far. Only the way an empty
        // band is suppressed differs.
        band.beforePrint = [suffix, &soll, &haben, hide](reports::Band &b, bool &print) {
            const bool any = !soll.isZero() || !haben.isZero();
            if (hide) {
                for (reports::BandElement &e : b.elements())
                    e.visible = any;
            } else {
                print = any;
            }
            b.setText(QStringLiteral("Soll"), totalText(soll, suffix));
            b.setText(QStringLiteral("Haben"), totalText(haben, suffix));
        };
        // Totals are reset once printed, so a second print adds up the same.
        band.afterPrint = [&soll, &haben](reports::Band &) {
            soll = common::Total();
            haben = common::Total();
        };
    };
    reports::Band &summary = r.summary();
    summary.setHeight(11);
    // The EUR totals are the parent band; the DM totals are an 11-high child printed beneath it.
    totalsBand(summary, QStringLiteral(" EUR"), m_eurSoll, m_eurHaben, true);
    reports::Band &dmChild = summary.addChild(QStringLiteral("SummaryDM"), 11);
    totalsBand(dmChild, QStringLiteral(" DM"), m_dmSoll, m_dmHaben, false);
    // Zeroes all four totals at the start of every run, so a report run that did not reach
    // afterPrint cannot carry sums into the next.
    r.beforeReport = [this] { m_eurSoll = m_eurHaben = m_dmSoll = m_dmHaben = common::Total(); };
    reports::addCreationNoteFooter(r);
}

reports::DisplayList PostingVoucher::paginate(const QDate &printDate)
{
    m_report->setPrintDate(printDate);
    // Rewinds so pagination always starts at the first record, wherever an earlier pass left the
    // cursor.
    m_table.first();
    return reports::paginate(*m_report);
}

std::optional<reports::DisplayList> postingVoucher(const app::SessionContext &session, app::Prompts &prompts,
                                                   const QDate &printDate)
{
    PostingVoucher voucher(session);
    // Returns nullopt only when the export table is missing; open has already shown the warning
    // then.
    if (!voucher.open(prompts))
        return std::nullopt;
    return voucher.paginate(printDate);
}

} // namespace quendo::fibu
