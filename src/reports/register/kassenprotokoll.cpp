/*
 * Prints the cash protocol of the session's current register: every line, with a split line
 * replaced by its parts, grouped by account and, when tesmo is set, by cost centre, followed by
 * subtotals and grand totals, the balance brought forward and the cash balance. prepare checks the
 * master tables, reads the account and cost-centre names and calls buildRows, which sorts the rows
 * and, under tesmo, adds a text-group field. The report engine then walks m_rows through the
 * account group, the inner text group and the detail band. addRow feeds three levels of totals,
 * which the group footers and the summary read and reset.
 */
#include "kassenprotokoll.h"

#include "app/prompts.h"
#include "app/sessioncontext.h"
#include "common/text.h"
#include "store/table.h"
#include "store/tablefiles.h"
#include "store/tables.h"

namespace quendo::reports {

namespace tables = store::tables;

namespace {

// Indices into columns(), in the same order as its entries; cells of every band are set through
// these values.
enum Column { Marker, Datum, Beleg, Text, Satz, SatzA, Steuer, Netto, Einnahme, Ausgabe };

const QVector<ReportColumn> &columns()
{
    static const QVector<ReportColumn> list{
        {QStringLiteral("Kennung"), {}, {}, 3, Qt::AlignLeft},
        {QStringLiteral("Belegdatum"), QStringLiteral("Beleg-"), QStringLiteral("datum"), 14, Qt::AlignLeft},
        {QStringLiteral("Belegnummer"), QStringLiteral("Beleg-"), QStringLiteral("nummer"), 12, Qt::AlignRight},
        {QStringLiteral("Buchungstext"), QStringLiteral("Buchungstext"), {}, 52, Qt::AlignLeft},
        {QStringLiteral("MwstSatz"), QStringLiteral("Steuersatz"), QStringLiteral("in (%)"), 13, Qt::AlignRight},
        {QStringLiteral("MwStSatzA"), QStringLiteral("Steuersatz"), QStringLiteral("anteilig (%)"), 13, Qt::AlignRight},
        {QStringLiteral("MwStBetrag"), QStringLiteral("Steuer-"), QStringLiteral("betrag"), 17, Qt::AlignRight},
        {QStringLiteral("Netto"), QStringLiteral("Netto-"), QStringLiteral("Betrag"), 17, Qt::AlignRight},
        {QStringLiteral("Einnahme"), QStringLiteral("Brutto-"), QStringLiteral("Einnahme"), 17, Qt::AlignRight},
        {QStringLiteral("Ausgabe"), QStringLiteral("Brutto-"), QStringLiteral("Ausgabe"), 17, Qt::AlignRight},
    };
    return list;
}

// Account numbers are compared as numbers where they are numbers: the
// accounts table holds them as integers, the lines as text.
QString numberKey(const QString &number)
{
    // Example: " 00412" gives "412", which matches the integer key read from the accounts table;
    // "A12 " is not a number and gives "A12", only trimmed.
    bool ok = false;
    const qint64 n = number.trimmed().toLongLong(&ok);
    return ok ? QString::number(n) : number.trimmed();
}

// A blank number or an exact "0" means no account or cost centre; "00" still counts as a number.
bool withoutNumber(const QString &number)
{
    const QString t = number.trimmed();
    return t.isEmpty() || t == QLatin1String("0");
}

// Maps each KTONR of a master table to its LBZ1 under numberKey; a number that occurs twice keeps
// the name read last. Used for accounts and cost centres alike.
QHash<QString, QString> readNames(const QString &dir, const QString &table)
{
    QHash<QString, QString> names;
    store::Table t;
    t.setDirectory(dir);
    t.setTableName(table);
    t.open();
    const int number = t.fieldPosition(QStringLiteral("KTONR"));
    const int name = t.fieldPosition(QStringLiteral("LBZ1"));
    for (const RowValues &row : RowSet::rowValues(t))
        names.insert(numberKey(text(row, number)), text(row, name));
    return names;
}

// The fields the protocol shows, groups and sorts by, and those that put a
// split line's parts in its place; a wide register keeps no more.
const QStringList &protocolFields()
{
    static const QStringList names{
        QStringLiteral("KTOSTAMM"),     QStringLiteral("KTONR"),      QStringLiteral("KstNr"),
        QStringLiteral("Zeile"),        QStringLiteral("Belegdatum"), QStringLiteral("BelegNummer"),
        QStringLiteral("BelegNummer2"), QStringLiteral("EA"),         QStringLiteral("BuchungsText"),
        QStringLiteral("Netto"),        QStringLiteral("MwstSatz"),   QStringLiteral("MwStSatzA"),
        QStringLiteral("MwStBetrag"),   QStringLiteral("Brutto"),     QStringLiteral("A1"),
    };
    return names;
}

QString padded(const QString &number)
{
    // Left-pads the trimmed number with zeros to eight places, so that "4711" prints as "00004711"
    // in headings and footers.
    return common::PadLeft(number.trimmed(), QStringLiteral("0"), 8);
}

} // namespace

TKAS_Protokoll::TKAS_Protokoll(const app::SessionContext &session) : m_session(session), m_report(reportTitle(session))
{
    m_report.pageSetup().orientation = QPageLayout::Landscape;
    m_report.setDataSet(&m_rows);
    buildBands();
}

QString TKAS_Protokoll::reportTitle(const app::SessionContext &session)
{
    return QStringLiteral("Drucken Kassenprotokoll - Mandant (") + session.clientNr + QStringLiteral(") ") +
           session.clientKbz;
}

// Stops with a warning before reading anything when the accounts table, the cost-centre table
// under tesmo, or the booking table is missing. A register that has the tables but no lines also
// stops, after reading.
bool TKAS_Protokoll::prepare(app::Prompts &prompts)
{
    const QString &dir = m_session.clientDir;
    if (!store::tableExists(dir, tables::kKonten)) {
        prompts.warning(QStringLiteral("Der Kontenstamm wurde nicht gefunden. Abbruch."));
        return false;
    }
    if (m_session.tesmo && !store::tableExists(dir, tables::kKst)) {
        prompts.warning(QStringLiteral("Der Kostenstellenstamm wurde nicht gefunden. Abbruch."));
        return false;
    }
    const QString &nummer = m_session.currentRegister.nummer;
    if (!store::tableExists(dir, tables::bookingTable(nummer))) {
        prompts.warning(QStringLiteral("Für die gewählte Kasse wurden keine Erfassungen gefunden. Abbruch."));
        return false;
    }
    m_accountNames = readNames(dir, tables::kKonten);
    if (m_session.tesmo)
        m_costCentreNames = readNames(dir, tables::kKst);
    // Read in KTONR order and with only protocolFields, so a wide register does not load columns
    // the protocol never prints.
    buildRows(readRegisterBooking(dir, nummer, QStringLiteral("KTONR"), protocolFields()));
    if (m_rows.isEmpty()) {
        prompts.warning(QStringLiteral("Für die Kasse ") + nummer +
                        QStringLiteral(" wurden keine Erfassungen gefunden. Abbruch."));
        return false;
    }
    return true;
}

void TKAS_Protokoll::buildRows(const RegisterBooking &booking)
{
    m_f = booking.positions();
    // Split lines are already replaced by their parts here, and each part is marked "JA" in A1 for
    // the detail band's marker.
    QVector<RowValues> rows = linesWithSplitsInPlace(booking);
    QVector<store::FieldDef> fields = booking.fields;
    // Without tesmo no text-group field exists, m_textGroup stays -1, and the text group never
    // prints a footer.
    if (!m_session.tesmo) {
        sortByAccount(rows, m_f);
        m_textGroup = -1;
    } else {
        // One more field holds each row's text group: "0" + text for a text
        // that occurs more than once on an account beginning with 9, "1" for
        // the rest of such an account, empty elsewhere. Groups sort by it.
        QHash<QPair<QString, QString>, int> occurrences;
        // Occurrences count each untrimmed account and text pair across all rows before any row
        // gets its group.
        for (const RowValues &row : std::as_const(rows))
            ++occurrences[{text(row, m_f.ktoNr), text(row, m_f.text)}];
        // The group value goes at the old field count, so each row must hold exactly one value per
        // field before the append for the positions to match.
        m_textGroup = int(fields.size());
        fields.append({QStringLiteral("Textgruppe"), store::FieldType::Text, 60, false});
        for (RowValues &row : rows) {
            const QString account = text(row, m_f.ktoNr);
            QString group;
            // Example on account 9100: texts A, A and B give the groups "0A", "0A" and "1". Sorted
            // as text, the repeated text comes first with its own subtotal, and all single texts
            // share the "1" group.
            if (account.trimmed().startsWith(QLatin1Char('9')))
                group = occurrences.value({account, text(row, m_f.text)}) > 1
                            ? QStringLiteral("0") + text(row, m_f.text)
                            : QStringLiteral("1");
            row.append(store::Value{group});
        }
        const BookingFields &f = m_f;
        const int g = m_textGroup;
        // Stable sort on account, cost centre, text group, text and voucher number; rows equal on
        // all five keep their read order.
        std::stable_sort(rows.begin(), rows.end(), [&f, g](const RowValues &a, const RowValues &b) {
            for (const int p : {f.ktoNr, f.kstNr, g, f.text, f.belegnummer}) {
                const int c = store::compareValues(a.at(p), b.at(p), false);
                if (c != 0)
                    return c < 0;
            }
            return false;
        });
    }
    m_rows.setFieldDefs(fields);
    m_rows.setRows(std::move(rows));
}

// Key of the account group and prefix of the text-group key, so the same text on two accounts
// never shares a group.
QString TKAS_Protokoll::groupKey(const store::DataSet &row) const
{
    QString key = text(row, m_f.ktoNr);
    if (m_session.tesmo)
        key += QLatin1Char('|') + text(row, m_f.kstNr);
    return key;
}

QString TKAS_Protokoll::accountHeading(const store::DataSet &row) const
{
    const QString number = text(row, m_f.ktoNr);
    QString heading;
    // Three headings: a fixed one for no account, "?" with the padded number for an account
    // missing from the accounts table, and otherwise KTOSTAMM, padded number and name.
    if (withoutNumber(number)) {
        heading = QStringLiteral("- 00000000 -  ohne Konto ");
    } else {
        const auto name = m_accountNames.constFind(numberKey(number));
        if (name == m_accountNames.constEnd())
            heading = QStringLiteral("? ") + padded(number) + QStringLiteral(" -  Konto nicht vorhanden ");
        else
            heading = text(row, m_f.ktoStamm) + QLatin1Char(' ') + padded(number) + QStringLiteral(" - ") + *name;
    }
    const QString kst = text(row, m_f.kstNr).trimmed();
    if (m_session.tesmo && !withoutNumber(kst)) {
        const QString kstName = m_costCentreNames.value(numberKey(kst), QStringLiteral(" KST nicht vorhanden "));
        heading += QStringLiteral(" - (") + kst + QStringLiteral(" - ") + kstName + QLatin1Char(')');
    }
    return heading;
}

QString TKAS_Protokoll::accountFooter(const store::DataSet &row) const
{
    const QString number = text(row, m_f.ktoNr);
    // Without an account, an empty number is padded instead of the stored "0".
    QString footer = QStringLiteral("Zwischensummen Konto (") + padded(withoutNumber(number) ? QString() : number) +
                     QLatin1Char(')');
    const QString kst = text(row, m_f.kstNr).trimmed();
    if (m_session.tesmo && !withoutNumber(kst))
        footer += QStringLiteral(" - Kostenstelle (") + kst + QLatin1Char(')');
    return footer;
}

void TKAS_Protokoll::addRow(const store::DataSet &row)
{
    // Account and text-group net and tax add up whatever the kind, while grand net and tax
    // subtract payments. Example: a receipt with net 100 and tax 19 and a payment with net 50 and
    // tax 9.5 give account net 150 and tax 28.5, but grand net 50 and tax 9.5.
    const double brutto = amount(row, m_f.brutto);
    const double netto = amount(row, m_f.netto);
    const double tax = amount(row, m_f.mwstBetrag);
    const bool receipt = text(row, m_f.ea) == QLatin1String("E");
    (receipt ? m_accountReceipts : m_accountPayments).add(brutto);
    m_accountNet.add(netto);
    m_accountTax.add(tax);
    (receipt ? m_groupReceipts : m_groupPayments).add(brutto);
    m_groupNet.add(netto);
    m_groupTax.add(tax);
    (receipt ? m_grandReceipts : m_grandPayments).add(brutto);
    if (receipt) {
        m_grandNet.add(netto);
        m_grandTax.add(tax);
    } else {
        m_grandNet.subtract(netto);
        m_grandTax.subtract(tax);
    }
}

// Clears all three levels of totals at once; beforeReport calls it at the start of each run.
void TKAS_Protokoll::resetTotals()
{
    m_accountReceipts = m_accountPayments = m_accountNet = m_accountTax = {};
    m_groupReceipts = m_groupPayments = m_groupNet = m_groupTax = {};
    m_grandReceipts = m_grandPayments = m_grandNet = m_grandTax = {};
}

void TKAS_Protokoll::buildBands()
{
    using registerformat::amount;
    const double width = m_report.contentWidth();
    const QVector<ReportColumn> &cols = columns();

    Band &header = m_report.pageHeader();
    const RegisterHeading heading{QStringLiteral("Kassenprotokoll für Kasse: ") +
                                      m_session.currentRegister.beschreibung,
                                  true, m_session.currentRegister.waehrung};
    const double top = addRegisterHeading(header, width, m_session, heading);
    header.setHeight(top + addColumnHeads(header, cols, width, top));

    // Outer group keyed by account, or by account and cost centre under tesmo; its header repeats
    // on each new page.
    Group &account = m_report.addGroup(QStringLiteral("Konto"),
                                       GroupExpression([this](store::DataSet &ds) { return groupKey(ds); }), 6, 6);
    account.repeatHeaderOnNewPage = true;
    m_heading = &account.header->addLabel(QStringLiteral("Kontoueberschrift"), QRectF(0, 1, width, 4.5));
    m_heading->font.pointSize = 8.5;
    m_heading->font.bold = true;
    account.header->beforePrint = [this](Band &, bool &) { m_heading->text = accountHeading(m_rows); };

    Band &footer = *account.footer;
    // Rule from the tax column to the right edge, drawn above the account subtotals.
    footer.addLine(QPointF(columnSpan(cols, width, Steuer).first, 0.4), QPointF(width, 0.4), 0.2);
    m_footer = ColumnCells(footer, cols, width, 0.8, kRowHeight, 7.5, true);
    // The marker cell is widened to reach the rate column, so the footer caption can run across
    // the date, voucher and text columns.
    m_footer.cell(Marker).rect.setWidth(columnSpan(cols, width, Satz).first);
    footer.beforePrint = [this](Band &, bool &) {
        m_footer.set(Marker, accountFooter(m_rows));
        m_footer.set(Steuer, amount(m_accountTax.value(), true));
        m_footer.set(Netto, amount(m_accountNet.value(), true));
        m_footer.set(Einnahme, amount(m_accountReceipts.value(), true));
        m_footer.set(Ausgabe, amount(m_accountPayments.value(), true));
    };
    // Account totals and shading restart after each account footer; group and grand totals are
    // left alone.
    footer.afterPrint = [this](Band &) {
        m_accountReceipts = m_accountPayments = m_accountNet = m_accountTax = {};
        m_shading.restart();
    };

    // Text groups of one edition: no heading, a footer with their totals.
    Group &texts = m_report.addGroup(QStringLiteral("Textgruppe"), GroupExpression([this](store::DataSet &ds) {
                                         // Without a text-group field every row has the same empty
                                         // key, so this group never breaks inside the data.
                                         return m_textGroup < 0
                                                    ? QString()
                                                    : groupKey(ds) + QLatin1Char('|') + text(ds, m_textGroup);
                                     }),
                                     0, 5);
    // The header never prints; it serves only to clear the group totals as each text group begins.
    texts.header->beforePrint = [this](Band &, bool &print) {
        print = false;
        m_groupReceipts = m_groupPayments = m_groupNet = m_groupTax = {};
    };
    m_textFooter = ColumnCells(*texts.footer, cols, width, 0.4, kRowHeight, 7.5, true);
    m_textFooter.cell(Marker).rect.setWidth(columnSpan(cols, width, Satz).first);
    texts.footer->beforePrint = [this](Band &, bool &print) {
        // Rows outside accounts beginning with 9 have an empty group and get no text subtotal.
        // "0…" groups are named by their text, and the "1" group by the account's name, which is
        // empty when the account is not found.
        const QString group = m_textGroup < 0 ? QString() : text(m_rows, m_textGroup);
        if (group.isEmpty()) {
            print = false;
            return;
        }
        const QString account = text(m_rows, m_f.ktoNr);
        m_textFooter.set(Marker, group.startsWith(QLatin1Char('0'))
                                     ? QStringLiteral("Zwischensummen (") + group.mid(1) + QLatin1Char(')')
                                     : QStringLiteral("Zwischensummen (sonstiges - ") +
                                           m_accountNames.value(numberKey(account)) + QLatin1Char(')'));
        m_textFooter.set(Steuer, amount(m_groupTax.value()));
        m_textFooter.set(Netto, amount(m_groupNet.value()));
        m_textFooter.set(Einnahme, amount(m_groupReceipts.value()));
        m_textFooter.set(Ausgabe, amount(m_groupPayments.value()));
    };

    Band &detail = m_report.detail();
    detail.setHeight(kRowHeight);
    m_detailBox = &m_shading.addTo(detail, width, kRowHeight);
    m_detail = ColumnCells(detail, cols, width, 0, kRowHeight);
    // Sets every cell from the current row and then adds the row to the totals; the marker shows
    // "A" for a part of a split line.
    detail.beforePrint = [this](Band &, bool &) {
        m_shading.next(*m_detailBox);
        const store::DataSet &row = m_rows;
        const bool receipt = text(row, m_f.ea) == QLatin1String("E");
        const QString gross = amount(reports::amount(row, m_f.brutto));
        m_detail.set(Marker, text(row, m_f.a1) == QLatin1String("JA") ? QStringLiteral("A") : QString());
        m_detail.set(Datum, registerformat::date(text(row, m_f.belegdatum)));
        m_detail.set(Beleg, text(row, m_f.belegnummer));
        m_detail.set(Text, text(row, m_f.text));
        m_detail.set(Satz, amount(reports::amount(row, m_f.mwstSatz)));
        m_detail.set(SatzA, amount(reports::amount(row, m_f.mwstSatzA)));
        m_detail.set(Steuer, amount(reports::amount(row, m_f.mwstBetrag)));
        m_detail.set(Netto, amount(reports::amount(row, m_f.netto)));
        m_detail.set(Einnahme, receipt ? gross : QStringLiteral("0,00"));
        m_detail.set(Ausgabe, receipt ? QStringLiteral("0,00") : gross);
        addRow(row);
    };

    Band &summary = m_report.summary();
    summary.setHeight(20);
    summary.addLine(QPointF(0, 0.8), QPointF(width, 0.8), 0.3);
    m_grand = ColumnCells(summary, cols, width, 1.5, kRowHeight, 8, true);
    m_grand.cell(Marker).rect.setWidth(columnSpan(cols, width, Satz).first);
    // The caption is fixed, so it is set once here; the amounts are set on each run in
    // beforePrint.
    m_grand.set(Marker, QStringLiteral("Gesamtsummen"));
    const double labelX = columnSpan(cols, width, Text).first;
    const auto [valueX, valueWidth] = columnSpan(cols, width, Ausgabe);
    auto captionAt = [&](const QString &name, double y, const QString &caption) {
        BandElement &e = summary.addLabel(name + QStringLiteral("Text"), QRectF(labelX, y, 60, kRowHeight), caption);
        e.font.pointSize = 8;
        e.font.bold = true;
        BandElement &value = summary.addLabel(name, QRectF(valueX, y, valueWidth - 0.8, kRowHeight));
        value.font.pointSize = 8;
        value.font.bold = true;
        value.alignment = Qt::AlignRight | Qt::AlignVCenter;
        return &value;
    };
    m_vortrag = captionAt(QStringLiteral("Vortrag"), 8, QStringLiteral("Vortrag"));
    m_bestand = captionAt(QStringLiteral("Kassenbestand"), 13, QStringLiteral("Kassenbestand :"));
    // Cash balance is the amount brought forward plus grand receipts minus grand payments, with
    // payments negated through their units. Example: 100 + 250 − 80 gives 270.
    summary.beforePrint = [this](Band &, bool &) {
        m_grand.set(Steuer, amount(m_grandTax.value(), true));
        m_grand.set(Netto, amount(m_grandNet.value(), true));
        m_grand.set(Einnahme, amount(m_grandReceipts.value(), true));
        m_grand.set(Ausgabe, amount(m_grandPayments.value(), true));
        const double vortrag = m_session.currentRegister.vortrag;
        m_vortrag->text = amount(vortrag);
        common::Total bestand;
        bestand.add(vortrag);
        bestand += m_grandReceipts;
        bestand += common::Total(-m_grandPayments.units());
        m_bestand->text = amount(bestand.value(), true);
    };

    addRegisterPageFooter(m_report, journalFooterLine(m_session.clientDir));
    // Every output run sums afresh.
    m_report.beforeReport = [this] {
        resetTotals();
        m_shading.restart();
    };
}

} // namespace quendo::reports
