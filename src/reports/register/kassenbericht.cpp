/*
 * Prints the cash report of the session's current register in one of four layouts. prepare makes
 * sure the booking table exists and reads the lines, and buildRows sorts them into m_rows; the
 * report engine then walks m_rows through the detail band. For a split line the detail band loads
 * the line's parts into m_currentSplits, and the sub-detail band prints them beneath it. Columns
 * live in the parallel lists m_columns and m_roles, so each band fills a role-indexed Cells array
 * and show maps it onto the layout's columns. Receipts and payments accumulate as bands print, and
 * the summary band turns them, with the balance brought forward, into the cash balance.
 */
#include "kassenbericht.h"

#include "app/bookingtables.h"
#include "app/prompts.h"
#include "app/sessioncontext.h"
#include "app/syslog.h"
#include "store/storeerror.h"
#include "store/tablefiles.h"
#include "store/tables.h"

namespace quendo::reports {

namespace tables = store::tables;

namespace {

// Amount text for the side a line does not belong to: a receipt leaves every payment column at
// this value, and a payment leaves every receipt column at it.
const QString kZero = QStringLiteral("0,00");
// Shown in the rate, net, account and cost cells of a split line, whose own values are carried by
// its parts printed below it.
const QString kDash = QStringLiteral("-");

// Turns a stored value that begins with an ISO date into month and year as MM/yyyy. A value whose
// first ten characters do not parse, an empty one included, gives an empty cell.
QString statisticalPeriod(const QString &stored)
{
    const QDate date = QDate::fromString(stored.left(10), Qt::ISODate);
    return date.isValid() ? date.toString(QStringLiteral("MM/yyyy")) : QString();
}

} // namespace

// buildColumns runs before buildBands, because every band is laid out from m_columns and m_roles.
TKAS_Bericht::TKAS_Bericht(const app::SessionContext &session, CashReportLayout layout)
    : m_session(session), m_layout(layout), m_report(reportTitle(session, layout))
{
    m_report.pageSetup().orientation = QPageLayout::Landscape;
    m_report.setDataSet(&m_rows);
    buildColumns();
    buildBands();
}

QString TKAS_Bericht::reportTitle(const app::SessionContext &session, CashReportLayout layout)
{
    const bool detailed = layout == CashReportLayout::II || layout == CashReportLayout::IILirvana;
    return (detailed ? QStringLiteral("Drucken Kassenbericht (detailiert) - Mandant (")
                     : QStringLiteral("Drucken Kassenbericht - Mandant (")) +
           session.clientNr + QStringLiteral(") ") + session.clientKbz;
}

bool TKAS_Bericht::prepare(app::Prompts &prompts, app::SysLog &sysLog, QChar sort)
{
    const QString &dir = m_session.clientDir;
    const QString &nummer = m_session.currentRegister.nummer;
    // When the register has no booking table yet, one is copied from the template in the program's
    // source directory, and the creation is logged only when the copy reports true.
    const QString table = tables::bookingTable(nummer);
    if (!store::tableExists(dir, table)) {
        try {
            if (app::copyBookingTemplate(tables::sourceDir(m_session.programDir), dir, table))
                sysLog.WriteSysLogFile(QStringLiteral("Neue Erfassungsdatei Kasse_Bu") + nummer +
                                       QStringLiteral(".DB angelegt!"));
        } catch (const store::StoreError &) {
            // Reported below: the table is still missing.
        }
        // Checked again rather than trusting the copy, because a thrown StoreError and a false
        // return both reach this point; only a table that really exists lets the report go on.
        if (!store::tableExists(dir, table)) {
            prompts.warning(QStringLiteral("Erfassungsdatei (Buchungen) fehlt! Abbruch!"));
            return false;
        }
    }
    // Lines are read by voucher number, then by second voucher number, and every field is kept,
    // because the split lookup and all four layouts read from them; buildRows re-sorts them
    // afterwards.
    buildRows(readRegisterBooking(dir, nummer, QStringLiteral("BelegNummer;BelegNummer2")), sort);
    return true;
}

void TKAS_Bericht::buildRows(const RegisterBooking &booking, QChar sort)
{
    // Kept whole so that the detail band can look up a line's split lines and knows whether a
    // split table exists.
    m_booking = booking;
    m_f = booking.positions();
    QVector<RowValues> rows = booking.lines;
    // Sorting comes before the placeholder is added, so an empty register yields exactly one row,
    // with Zeile -999, which the detail band recognises and prints as a notice instead of a line.
    sortForCashReport(rows, m_f, sort);
    if (rows.isEmpty())
        rows.append(placeholderRow(booking));
    m_rows.setFieldDefs(booking.fields);
    m_rows.setRows(std::move(rows));
    // Split lines share the booking layout, so the sub-detail set takes the same field
    // definitions; it starts empty and is refilled for each line by the sub-detail callback.
    m_splitRows.setFieldDefs(booking.fields);
    m_splitRows.setRows({});
}

bool TKAS_Bericht::usesCostUnits() const
{
    return m_session.currentRegister.costUnits;
}

void TKAS_Bericht::buildColumns()
{
    // Each add appends a column and its role at the same index. show and the caption spans depend
    // on this pairing, so a column must only be added through this lambda.
    auto add = [this](Role role, const QString &name, const QString &head1, const QString &head2, double width,
                      Qt::Alignment alignment) {
        m_columns.append({name, head1, head2, width, alignment});
        m_roles.append(role);
    };
    const Qt::Alignment left = Qt::AlignLeft;
    const Qt::Alignment right = Qt::AlignRight;
    add(Datum, QStringLiteral("Datum"), QStringLiteral("Datum"), {}, 15, left);
    add(Beleg, QStringLiteral("Beleg"), QStringLiteral("Beleg"), {}, 10, right);
    add(Zeile, QStringLiteral("Zeile"), QStringLiteral("Zeile"), {}, 8, right);
    // Detailed layouts give the text eight fewer width units to make room for the six separate
    // net, tax and gross columns.
    add(Text, QStringLiteral("Text"), QStringLiteral("Text"), {}, detailed() ? 44 : 52, left);
    if (detailed()) {
        add(ENetto, QStringLiteral("ENetto"), {}, QStringLiteral("Netto"), 15, right);
        add(ESteuer, QStringLiteral("ESteuer"), {}, QStringLiteral("Steuer"), 13, right);
        add(EBrutto, QStringLiteral("EBrutto"), {}, QStringLiteral("Brutto"), 15, right);
        add(ANetto, QStringLiteral("ANetto"), {}, QStringLiteral("Netto"), 15, right);
        add(ASteuer, QStringLiteral("ASteuer"), {}, QStringLiteral("Steuer"), 13, right);
        add(ABrutto, QStringLiteral("ABrutto"), {}, QStringLiteral("Brutto"), 15, right);
        add(Satz, QStringLiteral("MwstSatz"), {}, QStringLiteral("in %"), 10, right);
        add(SatzA, QStringLiteral("MwStSatzA"), {}, QStringLiteral("anteilig in %"), 14, right);
    } else {
        add(Einnahmen, QStringLiteral("Einnahmen"), QStringLiteral("Einnahmen"), {}, 17, right);
        add(Ausgaben, QStringLiteral("Ausgaben"), QStringLiteral("Ausgaben"), {}, 17, right);
        add(Satz, QStringLiteral("MwstSatz"), QStringLiteral("StSatz"), QStringLiteral("in (%)"), 10, right);
        add(SatzA, QStringLiteral("MwStSatzA"), QStringLiteral("StSatz"), QStringLiteral("ant. %"), 10, right);
        add(Netto, QStringLiteral("Netto"), QStringLiteral("Netto"), {}, 17, right);
    }
    // IILirvana swaps the currency column for the statistical period and the reference voucher;
    // the other layouts show the currency.
    if (m_layout == CashReportLayout::IILirvana) {
        add(StatPeriode, QStringLiteral("SPeriode"), QStringLiteral("stat. Per."), {}, 11, left);
        add(BezBeleg, QStringLiteral("BezBelNr"), QStringLiteral("BezBlg."), {}, 13, left);
    } else {
        add(Waehrung, QStringLiteral("Waehrung"), QStringLiteral("Währ."), {}, 7, left);
    }
    add(Konto, QStringLiteral("Konto"), QStringLiteral("Konto"), {}, 12, left);
    // Layout III drops both cost columns, and the cost unit column appears only for a register
    // that keeps cost units.
    if (m_layout != CashReportLayout::III) {
        add(Kst, QStringLiteral("KST"), QStringLiteral("KST"), {}, 10, left);
        if (usesCostUnits())
            add(Ktr, QStringLiteral("KTR"), QStringLiteral("KTR"), {}, 10, left);
    }
}

// Copies, for each column in print order, the value of its role; roles without a column in this
// layout are filled but never shown.
void TKAS_Bericht::show(ColumnCells &cells, const Cells &values) const
{
    for (int i = 0; i < m_roles.size(); ++i)
        cells.set(i, values[m_roles.at(i)]);
}

// Fills the simple and the detailed amount roles together, so fillLine and fillSplitLine need not
// know the layout. Example: a payment with gross 119 puts kZero under Einnahmen, ENetto, ESteuer
// and EBrutto, and the formatted 119 under Ausgaben and ABrutto.
void TKAS_Bericht::fillAmounts(Cells &values, bool receipt, double net, double tax, double gross) const
{
    using registerformat::amount;
    values[Einnahmen] = receipt ? amount(gross) : kZero;
    values[Ausgaben] = receipt ? kZero : amount(gross);
    values[ENetto] = receipt ? amount(net) : kZero;
    values[ESteuer] = receipt ? amount(tax) : kZero;
    values[EBrutto] = receipt ? amount(gross) : kZero;
    values[ANetto] = receipt ? kZero : amount(net);
    values[ASteuer] = receipt ? kZero : amount(tax);
    values[ABrutto] = receipt ? kZero : amount(gross);
}

void TKAS_Bericht::fillLine(Cells &values, const store::DataSet &row, bool split) const
{
    using registerformat::amount;
    using registerformat::dashWhenEmptyOrZero;
    values[Datum] = registerformat::date(text(row, m_f.belegdatum));
    values[Beleg] = text(row, m_f.belegnummer);
    values[Zeile] = text(row, m_f.zeile);
    values[Text] = text(row, m_f.text);
    values[Waehrung] = text(row, m_f.waehrung);
    values[StatPeriode] = statisticalPeriod(text(row, m_f.sPeriode));
    values[BezBeleg] = text(row, m_f.bezBelNr);
    // Only an EA of exactly "E" counts as a receipt; any other value, an empty one included, is
    // booked as a payment.
    const bool receipt = text(row, m_f.ea) == QLatin1String("E");
    // A split line shows the sums of its parts, not its own stored amounts. Example: parts with
    // gross 60 and 40 put 100 on the line's side.
    if (split) {
        common::Total net, tax, gross;
        for (const RowValues &part : m_currentSplits) {
            net.add(reports::amount(part, m_f.netto));
            tax.add(reports::amount(part, m_f.mwstBetrag));
            gross.add(reports::amount(part, m_f.brutto));
        }
        fillAmounts(values, receipt, net.value(), tax.value(), gross.value());
        // A split line's rate, net, account and cost cells get a dash, because each of its parts
        // carries its own values.
        values[Netto] = values[Satz] = values[SatzA] = values[Konto] = values[Kst] = values[Ktr] = kDash;
        return;
    }
    fillAmounts(values, receipt, reports::amount(row, m_f.netto), reports::amount(row, m_f.mwstBetrag),
                reports::amount(row, m_f.brutto));
    values[Satz] = amount(reports::amount(row, m_f.mwstSatz));
    values[SatzA] = amount(reports::amount(row, m_f.mwstSatzA));
    values[Netto] = amount(reports::amount(row, m_f.netto));
    values[Konto] = dashWhenEmptyOrZero(text(row, m_f.ktoNr));
    values[Kst] = dashWhenEmptyOrZero(text(row, m_f.kstNr));
    values[Ktr] = dashWhenEmptyOrZero(text(row, m_f.i2));
}

// A part takes its kind from its parent line through m_currentReceipt, which the detail band sets
// before the sub-detail prints. It falls back to the register's currency when it stores none.
void TKAS_Bericht::fillSplitLine(Cells &values, const store::DataSet &row) const
{
    using registerformat::amount;
    using registerformat::dashWhenEmptyOrZero;
    values[Text] = QStringLiteral("> ") + text(row, m_f.text);
    fillAmounts(values, m_currentReceipt, reports::amount(row, m_f.netto), reports::amount(row, m_f.mwstBetrag),
                reports::amount(row, m_f.brutto));
    values[Satz] = amount(reports::amount(row, m_f.mwstSatz));
    values[SatzA] = amount(reports::amount(row, m_f.mwstSatzA));
    values[Netto] = amount(reports::amount(row, m_f.netto));
    const QString currency = text(row, m_f.waehrung);
    values[Waehrung] = currency.isEmpty() ? m_session.currentRegister.waehrung : currency;
    values[StatPeriode] = statisticalPeriod(text(row, m_f.sPeriode));
    values[BezBeleg] = text(row, m_f.bezBelNr);
    values[Konto] = dashWhenEmptyOrZero(text(row, m_f.ktoNr));
    values[Kst] = dashWhenEmptyOrZero(text(row, m_f.kstNr));
    values[Ktr] = dashWhenEmptyOrZero(text(row, m_f.i2));
}

void TKAS_Bericht::buildBands()
{
    using registerformat::amount;
    const double width = m_report.contentWidth();

    Band &header = m_report.pageHeader();
    const QString currency = m_session.currentRegister.waehrung;
    const double top = addRegisterHeading(
        header, width, m_session,
        {QStringLiteral("Kassenbericht für Kasse: ") + m_session.currentRegister.beschreibung, true, currency});
    double headsTop = top;
    if (detailed()) {
        // Captions over the column groups.
        auto span = [&](const QString &name, Role from, Role to, const QString &caption) {
            const double x = columnSpan(m_columns, width, int(m_roles.indexOf(from))).first;
            const auto [lastX, lastWidth] = columnSpan(m_columns, width, int(m_roles.indexOf(to)));
            BandElement &e = header.addLabel(name, QRectF(x, top, lastX + lastWidth - x, 3.5), caption);
            e.font.pointSize = 7;
            e.font.bold = true;
            e.alignment = Qt::AlignCenter;
        };
        span(QStringLiteral("KopfEinnahmen"), ENetto, EBrutto, QStringLiteral("Einnahmen"));
        span(QStringLiteral("KopfAusgaben"), ANetto, ABrutto, QStringLiteral("Ausgaben"));
        span(QStringLiteral("KopfSteuersatz"), Satz, SatzA,
             m_layout == CashReportLayout::IILirvana ? QStringLiteral("S t e u e  r s a t z ")
                                                     : QStringLiteral("S  t  e  u   e  r  s  a  t  z "));
    }
    // addColumnHeads returns the height of the heads it added, so the header band ends right below
    // them.
    header.setHeight(headsTop + addColumnHeads(header, m_columns, width, headsTop));

    Band &detail = m_report.detail();
    detail.setHeight(kRowHeight);
    m_detailBox = &m_shading.addTo(detail, width, kRowHeight);
    m_detail = ColumnCells(detail, m_columns, width, 0, kRowHeight);
    m_placeholder = &detail.addLabel(QStringLiteral("KeineZeile"), QRectF(0, 0, width, kRowHeight),
                                     QStringLiteral("> keine Kassenzeile erfasst"));
    m_placeholder->font.pointSize = 7.5;
    // Runs before each row of m_rows prints. The shading advances first; the split lookup then
    // sets m_currentSplits and m_currentReceipt for this row, and the sub-detail band and its
    // totals read both afterwards.
    detail.beforePrint = [this](Band &, bool &) {
        m_shading.next(*m_detailBox);
        const store::DataSet &row = m_rows;
        // The placeholder row is recognised by its Zeile alone. Its column cells are cleared, so
        // only the notice label prints, and nothing is added to the totals.
        const bool placeholder = valueAmount(row.value(m_f.zeile)) == double(kPlaceholderZeile);
        m_placeholder->visible = placeholder;
        m_currentSplits.clear();
        if (placeholder) {
            m_detail.clear();
            return;
        }
        m_currentReceipt = text(row, m_f.ea) == QLatin1String("E");
        // A line counts as split only when both A1 and BelegNummer2 hold more than blanks; the
        // trimmed voucher key then selects its parts.
        const bool split = !text(row, m_f.a1).trimmed().isEmpty() && !text(row, m_f.belegnummer2).trimmed().isEmpty();
        if (split && m_booking.hasSplitTable)
            m_currentSplits = m_booking.splitLines.value(text(row, m_f.belegnummer2).trimmed());
        Cells values;
        fillLine(values, row, split);
        if (!usesCostUnits())
            values[Ktr].clear();
        show(m_detail, values);
        // A split line's own gross is not added here, because its parts add theirs in the
        // sub-detail band, so each amount is counted once.
        if (!split)
            (m_currentReceipt ? m_receiptsTotal : m_paymentsTotal).add(reports::amount(row, m_f.brutto));
    };

    // The callback reloads the sub-detail set from m_currentSplits, which the detail band has just
    // set for the current line; a line without parts gives an empty set.
    Band &sub = m_report.addSubDetail(QStringLiteral("Aufteilung"), kRowHeight, &m_splitRows,
                                      [this] { m_splitRows.setRows(m_currentSplits); });
    m_subBox = &m_shading.addTo(sub, width, kRowHeight);
    m_sub = ColumnCells(sub, m_columns, width, 0, kRowHeight);
    for (int i = 0; i < m_sub.size(); ++i)
        m_sub.cell(i).font.italic = true;
    // Parts print in italics below their line, share the shading sequence with the detail rows,
    // and add their gross to the receipts or payments total chosen by the parent line's EA, not by
    // their own.
    sub.beforePrint = [this](Band &, bool &) {
        m_shading.next(*m_subBox);
        Cells values;
        fillSplitLine(values, m_splitRows);
        show(m_sub, values);
        (m_currentReceipt ? m_receiptsTotal : m_paymentsTotal).add(reports::amount(m_splitRows, m_f.brutto));
    };

    Band &summary = m_report.summary();
    summary.setHeight(36);
    summary.addLine(QPointF(0, 1), QPointF(width, 1), 0.3);
    const double labelX = columnSpan(m_columns, width, int(m_roles.indexOf(Text))).first;
    const double valueX = labelX + 60;
    // Builds one summary line at height y: a sign, a bold caption and a right-aligned value label.
    // It returns the value label so that beforePrint can fill it.
    auto row = [&](const QString &name, double y, const QString &sign, const QString &caption) {
        summary.addLabel(name + QStringLiteral("Zeichen"), QRectF(labelX, y, 6, kRowHeight), sign).font.pointSize = 8;
        BandElement &text =
            summary.addLabel(name + QStringLiteral("Text"), QRectF(labelX + 6, y, 40, kRowHeight), caption);
        text.font.pointSize = 8;
        text.font.bold = true;
        BandElement &value = summary.addLabel(name, QRectF(valueX, y, 30, kRowHeight));
        value.font.pointSize = 8;
        value.font.bold = true;
        value.alignment = Qt::AlignRight | Qt::AlignVCenter;
        return &value;
    };
    m_vortrag = row(QStringLiteral("Vortrag"), 3, {}, QStringLiteral("Vortrag"));
    m_receipts = row(QStringLiteral("SummeEinnahmen"), 8, QStringLiteral(" + "), QStringLiteral("Summe Einnahmen"));
    m_payments = row(QStringLiteral("SummeAusgaben"), 13, QStringLiteral(" - "), QStringLiteral("Summe Ausgaben"));
    summary.addLine(QPointF(valueX, 17.6), QPointF(valueX + 30, 17.6), 0.2);
    m_bestand = row(QStringLiteral("Kassenbestand"), 18, {}, QStringLiteral("Kassenbestand"));
    summary.addLabel(QStringLiteral("Unterschrift"), QRectF(labelX, 29, 40, kRowHeight), QStringLiteral("Unterschrift"))
        .font.pointSize = 8;
    summary.addLine(QPointF(labelX + 25, 32.5), QPointF(labelX + 110, 32.5), 0.2);
    summary.beforePrint = [this](Band &, bool &) {
        const double vortrag = m_session.currentRegister.vortrag;
        m_vortrag->text = amount(vortrag);
        m_receipts->text = amount(m_receiptsTotal.value());
        m_payments->text = amount(m_paymentsTotal.value());
        common::Total bestand = m_receiptsTotal;
        // Cash balance is receipts minus payments plus the amount brought forward; payments are
        // subtracted by adding a Total built from their negated units. Example: 100 brought
        // forward, 250 receipts and 80 payments give 270.
        bestand += common::Total(-m_paymentsTotal.units());
        bestand.add(vortrag);
        m_bestand->text = amount(bestand.value());
    };
    // Each output run sums afresh.
    summary.afterPrint = [this](Band &) { m_receiptsTotal = m_paymentsTotal = {}; };
    // The shading sequence also restarts here, so every run begins its alternating rows from the
    // same point.
    m_report.beforeReport = [this] {
        m_receiptsTotal = m_paymentsTotal = {};
        m_shading.restart();
    };

    addRegisterPageFooter(m_report, journalFooterLine(m_session.clientDir));
}

} // namespace quendo::reports
