/*
 * Builds the tax evaluation of the current register. prepare checks the register's booking table
 * and reads its lines; buildRows puts split lines in place and sorts them by tax key into the row
 * set. Band hooks set up in the constructor drive the printing. Each detail row fills its cells
 * and adds its amounts to the group total, the overall total and its tax kind. The group footer
 * prints and clears the group total. The summary prints kind totals, output minus input, balance
 * brought forward and cash balance, then clears everything.
 */
#include "steuerauswertung.h"

#include "app/prompts.h"
#include "app/sessioncontext.h"
#include "store/tablefiles.h"
#include "store/tables.h"

namespace quendo::reports {

namespace tables = store::tables;

namespace {

// Indexes into columns(); the order must match the list below.
enum Column { Marker, Beleg, Schluessel, Satz, SatzA, Netto, Steuer, Brutto };

const QVector<ReportColumn> &columns()
{
    // Built once; the relative widths sum to 162 and are shared by header, footer, detail and
    // summary.
    static const QVector<ReportColumn> list{
        {QStringLiteral("Kennung"), {}, {}, 4, Qt::AlignLeft},
        {QStringLiteral("Belegnummer"), QStringLiteral("Belegnummer"), {}, 22, Qt::AlignRight},
        {QStringLiteral("MwStSchl"), QStringLiteral("Steuer-"), QStringLiteral("Schlüssel"), 18, Qt::AlignRight},
        {QStringLiteral("MwstSatz"), QStringLiteral("Steuersatz"), QStringLiteral("in %"), 20, Qt::AlignRight},
        {QStringLiteral("MwStSatzA"), QStringLiteral("Steuersatz"), QStringLiteral("anteilig in %"), 20,
         Qt::AlignRight},
        {QStringLiteral("Netto"), QStringLiteral("Nettobetrag"), {}, 26, Qt::AlignRight},
        {QStringLiteral("MwStBetrag"), QStringLiteral("Steuerbetrag"), {}, 26, Qt::AlignRight},
        {QStringLiteral("Brutto"), QStringLiteral("Bruttobetrag"), {}, 26, Qt::AlignRight},
    };
    return list;
}

} // namespace

TKAS_Steuer::TKAS_Steuer(const app::SessionContext &session) : m_session(session), m_report(reportTitle(session))
{
    // Attached before the bands are built, since their hooks read the current row through m_rows.
    m_report.setDataSet(&m_rows);
    buildBands();
}

QString TKAS_Steuer::reportTitle(const app::SessionContext &session)
{
    return QStringLiteral("Drucken Steuerauswertung - Mandant (") + session.clientNr + QStringLiteral(") ") +
           session.clientKbz;
}

QString TKAS_Steuer::availabilityText()
{
    return QStringLiteral("Diese Auswertung ist nur bei aktiver Option >Kassenzeilen mit Steuer erfassen< verfügbar.");
}

TKAS_Steuer::Kind TKAS_Steuer::kindOf(const QString &a2)
{
    // Only the first letter counts: "U…" is output tax, "V…" input tax, anything else, empty
    // included, is tax-free.
    if (a2.startsWith(QLatin1Char('U')))
        return Kind::Output;
    if (a2.startsWith(QLatin1Char('V')))
        return Kind::Input;
    return Kind::Free;
}

QString TKAS_Steuer::kindHeading(Kind kind)
{
    switch (kind) {
    case Kind::Output:
        return QStringLiteral("Umsatzsatzsteuer");
    case Kind::Input:
        return QStringLiteral("Vorsteuer");
    case Kind::Free:
        break;
    }
    return QStringLiteral("steuerfrei");
}

bool TKAS_Steuer::prepare(app::Prompts &prompts)
{
    const QString &nummer = m_session.currentRegister.nummer;
    // A missing table stops with a warning before anything is read.
    if (!store::tableExists(m_session.clientDir, tables::bookingTable(nummer))) {
        prompts.warning(QStringLiteral("Die Erfassungsdatei Kasse_Bu") + nummer +
                        QStringLiteral(" wurde nicht gefunden. Abbruch."));
        return false;
    }
    const RegisterBooking booking =
        readRegisterBooking(m_session.clientDir, nummer, QStringLiteral("MwStSchl2;MwStSchl"));
    // An existing but empty booking also stops, so the report never prints without rows.
    if (booking.lines.isEmpty()) {
        prompts.warning(QStringLiteral("Für die Kasse ") + nummer +
                        QStringLiteral(" wurden keine Erfassungen gefunden. Abbruch."));
        return false;
    }
    buildRows(booking);
    return true;
}

void TKAS_Steuer::buildRows(const RegisterBooking &booking)
{
    // Positions are taken first because sortByTaxKey and every band hook find their fields through
    // m_f.
    m_f = booking.positions();
    QVector<RowValues> rows = linesWithSplitsInPlace(booking);
    sortByTaxKey(rows, m_f);
    m_rows.setFieldDefs(booking.fields);
    m_rows.setRows(std::move(rows));
}

void TKAS_Steuer::resetTotals()
{
    // Group, kind and overall sums all back to zero.
    m_group = m_output = m_input = m_free = m_all = {};
}

void TKAS_Steuer::buildBands()
{
    using registerformat::amount;
    const double width = m_report.contentWidth();
    const QVector<ReportColumn> &cols = columns();
    const app::CurrentRegister &kasse = m_session.currentRegister;

    Band &header = m_report.pageHeader();
    // A register without a currency is shown in EUR.
    const QString currency = kasse.waehrung.isEmpty() ? QStringLiteral("EUR") : kasse.waehrung;
    const double top =
        addRegisterHeading(header, width, m_session,
                           {QStringLiteral("Steuerauswertung für Kasse: ") + kasse.beschreibung, kasse.kto, currency});
    // The header height is the heading block plus the 8.2 mm of column heads.
    header.setHeight(top + addColumnHeads(header, cols, width, top));

    // A new group whenever the first letter of the tax code changes.
    Group &kind =
        m_report.addGroup(QStringLiteral("Steuerart"),
                          GroupExpression([this](store::DataSet &ds) { return text(ds, m_f.a2).left(1); }), 6, 6);
    // Groups split on any first letter while kindOf merges all but U and V, so two other leading
    // letters give two groups both headed "steuerfrei".
    kind.repeatHeaderOnNewPage = true;
    m_heading = &kind.header->addLabel(QStringLiteral("Steuerart"), QRectF(0, 1, width, 4.5));
    m_heading->font.pointSize = 9;
    m_heading->font.bold = true;
    // Reads the row current when the header prints, the group's first row or, when repeated, the
    // row that opens the new page.
    kind.header->beforePrint = [this](Band &, bool &) { m_heading->text = kindHeading(kindOf(text(m_rows, m_f.a2))); };

    Band &footer = *kind.footer;
    // The subtotal rule spans the amount columns only, from Netto's left edge to the right margin.
    footer.addLine(QPointF(columnSpan(cols, width, Netto).first, 0.4), QPointF(width, 0.4), 0.2);
    m_footer = ColumnCells(footer, cols, width, 0.8, kRowHeight, 7.5, true);
    // The caption cell is widened to end where Satz begins, so "Zwischensummen" runs over the
    // empty Beleg and Schluessel cells.
    m_footer.cell(Marker).rect.setWidth(columnSpan(cols, width, Satz).first);
    m_footer.set(Marker, QStringLiteral("Zwischensummen"));
    footer.beforePrint = [this](Band &, bool &) {
        m_footer.set(Netto, amount(m_group.net.value(), true));
        m_footer.set(Steuer, amount(m_group.tax.value(), true));
        m_footer.set(Brutto, amount(m_group.gross.value(), true));
    };
    // Runs after the subtotals print: the next group sums from zero and its first row is white.
    footer.afterPrint = [this](Band &) {
        m_group = {};
        m_shading.restart();
    };

    Band &detail = m_report.detail();
    detail.setHeight(kRowHeight);
    m_detailBox = &m_shading.addTo(detail, width, kRowHeight);
    m_detail = ColumnCells(detail, cols, width, 0, kRowHeight);
    detail.beforePrint = [this](Band &, bool &) {
        // Shading advances before the cells are filled, once per printed row.
        m_shading.next(*m_detailBox);
        const store::DataSet &row = m_rows;
        // Each amount is read once and feeds both its cell and every sum.
        const double net = reports::amount(row, m_f.netto);
        const double tax = reports::amount(row, m_f.mwstBetrag);
        const double gross = reports::amount(row, m_f.brutto);
        // The marker shows "A" only when a1 holds exactly "JA".
        m_detail.set(Marker, text(row, m_f.a1) == QLatin1String("JA") ? QStringLiteral("A") : QString());
        m_detail.set(Beleg, text(row, m_f.belegnummer));
        m_detail.set(Schluessel, text(row, m_f.mwstSchl));
        m_detail.set(Satz, amount(reports::amount(row, m_f.mwstSatz)));
        m_detail.set(SatzA, amount(reports::amount(row, m_f.mwstSatzA)));
        m_detail.set(Netto, amount(net));
        m_detail.set(Steuer, amount(tax));
        m_detail.set(Brutto, amount(gross));
        m_group.add(net, tax, gross);
        m_all.add(net, tax, gross);
        switch (kindOf(text(row, m_f.a2))) {
        case Kind::Output:
            m_output.add(net, tax, gross);
            break;
        case Kind::Input:
            m_input.add(net, tax, gross);
            break;
        case Kind::Free:
            // Tax-free rows add a tax of 0, so any tax they carry stays out of the tax-free sum,
            // while m_all still counts it.
            m_free.add(net, 0.0, gross);
            break;
        }
    };

    Band &summary = m_report.summary();
    // Only a starting value; the band's height is set at the end to what its rows used.
    summary.setHeight(42);
    summary.addLine(QPointF(0, 1), QPointF(width, 1), 0.3);
    const double captionWidth = columnSpan(cols, width, Netto).first;
    double y = 2;
    // Adds sign, caption and value labels at y and moves y down 5 mm; with amounts false only the
    // gross cell is made, so only gross of the returned row is set.
    auto row = [&](const QString &name, const QString &sign, const QString &caption, bool amounts) {
        summary.addLabel(name + QStringLiteral("Zeichen"), QRectF(0, y, 6, kRowHeight), sign).font.pointSize = 8;
        BandElement &text =
            summary.addLabel(name + QStringLiteral("Text"), QRectF(6, y, captionWidth - 6, kRowHeight), caption);
        text.font.pointSize = 8;
        text.font.bold = true;
        SummaryRow r;
        for (int column : {Netto, Steuer, Brutto}) {
            if (!amounts && column != Brutto)
                continue;
            const auto [x, w] = columnSpan(cols, width, column);
            BandElement &value = summary.addLabel(name + cols.at(column).name, QRectF(x, y, w - 0.8, kRowHeight));
            value.font.pointSize = 8;
            value.alignment = Qt::AlignRight | Qt::AlignVCenter;
            (column == Netto ? r.net : column == Steuer ? r.tax : r.gross) = &value;
        }
        y += 5;
        return r;
    };
    m_freeRow = row(QStringLiteral("Steuerfrei"), {}, QStringLiteral("Summe steuerfrei"), true);
    m_outputRow = row(QStringLiteral("Umsatzsteuer"), {}, QStringLiteral("Summen Umsatzsteuer"), true);
    m_inputRow = row(QStringLiteral("Vorsteuer"), QStringLiteral(" - "), QStringLiteral("Summen Vorsteuer"), true);
    summary.addLine(QPointF(captionWidth, y - 0.4), QPointF(width, y - 0.4), 0.2);
    m_balanceRow = row(QStringLiteral("Gesamt"), {}, QStringLiteral("Gesamtsummen"), true);
    // A gap before the last two rows. From y = 2, four rows reach 22, the gap 24, the last two 34,
    // so the band ends at 35 mm.
    y += 2;
    m_vortrag = row(QStringLiteral("Vortrag"), {}, QStringLiteral("Vortrag"), false).gross;
    m_bestand = row(QStringLiteral("Kassenbestand"), {}, QStringLiteral("Kassenbestand"), false).gross;
    summary.setHeight(y + 1);

    summary.beforePrint = [this](Band &, bool &) {
        auto show = [](const SummaryRow &r, const Sums &s) {
            r.net->text = amount(s.net.value(), true);
            r.tax->text = amount(s.tax.value(), true);
            r.gross->text = amount(s.gross.value(), true);
        };
        show(m_freeRow, m_free);
        // The tax-free tax cell is overwritten with 0,00 after show() filled it.
        m_freeRow.tax->text = QStringLiteral("0,00");
        show(m_outputRow, m_output);
        show(m_inputRow, m_input);
        // Output minus input tax; a column whose overall total is zero shows 0,00.
        auto balance = [](const common::Total &all, const common::Total &output, const common::Total &input) {
            // Computed in units, e.g. output tax 19,00 and input tax 7,00 give 12,00; tax-free
            // amounts enter neither side.
            return all.isZero() ? QStringLiteral("0,00")
                                : amount(common::fromUnits(output.units() - input.units()), true);
        };
        m_balanceRow.net->text = balance(m_all.net, m_output.net, m_input.net);
        m_balanceRow.tax->text = balance(m_all.tax, m_output.tax, m_input.tax);
        m_balanceRow.gross->text = balance(m_all.gross, m_output.gross, m_input.gross);
        // These two come from the session's register, not from the printed rows.
        m_vortrag->text = amount(m_session.currentRegister.vortrag);
        m_bestand->text = amount(m_session.currentRegister.bestand);
    };
    // Cleared after printing so a second print of the same report starts from zero.
    summary.afterPrint = [this](Band &) { resetTotals(); };
    m_report.beforeReport = [this] {
        // Also reset at the start, so the totals and the alternation do not depend on how an
        // earlier run ended.
        resetTotals();
        m_shading.restart();
    };

    // No journal line is passed, so this report gets only the standard footer.
    addRegisterPageFooter(m_report);
}

} // namespace quendo::reports
