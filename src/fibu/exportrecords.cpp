/*
 * Turns the lines of a register, together with their split lines, into posting records for the
 * accounting export. generateRecords reads voucher data from each line and posting data from the
 * line itself or from each matching split, then feeds the result to the Generator. The Generator
 * checks the values and collects error lines. When a template definition is given, it also appends
 * one or two records per source to an in-memory table, which finish() copies into the result. The
 * keys of every visited line and used split are returned as well.
 */
#include "exportrecords.h"

#include "common/dates.h"
#include "common/text.h"
#include "entry/linefields.h"
#include "store/dataset.h"
#include "store/field.h"
#include "store/memtable.h"
#include "store/tables.h"

namespace quendo::fibu {

namespace f = entry::fields;

namespace {

// A field missing from the data set gives empty text instead of an error, so optional columns are
// read the same way as required ones.
QString fieldText(store::DataSet &t, const QString &name)
{
    const auto field = t.findField(name);
    return field ? field->asString().trimmed() : QString();
}

// What one record is made of; voucher data come from the main line, the
// posting data from the line or split line being turned into records.
struct Source
{
    QString belegnummer;
    QString belegdatum;
    // belegdatum is the formatted text written into the records. belegDate is the date itself,
    // used for the period when no split period applies.
    QDate belegDate;
    QString ea;
    QString zeile;
    QString ktoNr;
    QString mwstKto;
    QString mwstSchl;
    double mwstSatzA = 0.0;
    // True when the tax rate is zero. Such a source always becomes one gross record.
    bool untaxed = true;
    double brutto = 0.0;
    double netto = 0.0;
    double mwstBetrag = 0.0;
    QString kstNr;
    QString ktr;
    QString text;
    QString bezBelNr;
    QDate sPeriode;
};

enum class Kind { Gross, Net, Tax };

class Generator
{
public:
    // Without a template the generator only checks values and collects errors; it creates no
    // fields and no records.
    Generator(const std::optional<store::TableDef> &templateDef, const ExportRegister &reg,
              const RecordOptions &options, GeneratedRecords &out)
        : m_reg(reg), m_options(options), m_out(out)
    {
        if (!templateDef)
            return;
        m_out.fields = withExtraFields(templateDef->fields);
        QVector<store::FieldDef> fields = m_out.fields;
        // AutoInc columns become plain integers in the memory table, so appended records can be
        // posted without numbering. finish() hands these columns over empty.
        for (store::FieldDef &field : fields) {
            if (field.type == store::FieldType::AutoInc)
                field.type = store::FieldType::Integer;
        }
        m_records.setFieldDefs(fields);
        m_records.open();
        m_hasTemplate = true;
    }

    // For example, gross 119.00, net 100.00 and tax 19.00 at a non-zero rate give a record of
    // 100.00 on the line's account and one of 19.00 on its tax account. With passTaxKey they give
    // a single record of 119.00 that carries the tax key instead.
    void add(const Source &s)
    {
        if (s.untaxed || m_options.passTaxKey) {
            record(s, Kind::Gross);
        } else {
            record(s, Kind::Net);
            record(s, Kind::Tax);
        }
    }

    void finish()
    {
        if (!m_hasTemplate)
            return;
        // Rows come out in the order they were appended. AutoInc positions are found through
        // m_out.fields, which still hold the original types.
        for (m_records.first(); !m_records.eof(); m_records.next()) {
            QVector<store::Value> row;
            for (int i = 0; i < m_records.fieldCount(); ++i)
                row << (m_out.fields.at(i).type == store::FieldType::AutoInc ? store::Value{} : m_records.value(i));
            m_out.rows << row;
        }
    }

private:
    void set(const QString &name, const QString &value)
    {
        // A field the template lacks is skipped without notice, so one record layout serves both
        // older and newer templates.
        if (auto field = m_records.findField(name))
            field->setString(value);
    }

    // A template of an older installation lacks the whole voucher number and
    // the DATEV tax key: the export table gets them all the same.
    static QVector<store::FieldDef> withExtraFields(QVector<store::FieldDef> fields)
    {
        for (const store::FieldDef &extra : store::tables::fibuExport().fields) {
            if (extra.name != QLatin1String("BELEGNR") && extra.name != QLatin1String("DATEVBU"))
                continue;
            // Names are compared case-insensitively, so a template column spelled "BelegNr" counts
            // as present.
            bool present = false;
            for (const store::FieldDef &f : fields)
                present = present || f.name.compare(extra.name, Qt::CaseInsensitive) == 0;
            if (!present)
                fields.append(extra);
        }
        return fields;
    }

    void missing(const QString &what, const Source &s)
    {
        m_out.error = true;
        m_out.errorLines << QStringLiteral("Fehler: ... ") + what + QStringLiteral(" fehlt in Kassenzeile Nr:") +
                                s.zeile;
    }

    void record(const Source &s, Kind kind)
    {
        // Missing values are all reported, so that one run lists every faulty line.
        if (s.belegnummer.isEmpty() && !m_options.tesmo)
            missing(QStringLiteral("Belegnummer"), s);
        if (s.belegdatum.isEmpty())
            missing(QStringLiteral("Belegdatum"), s);
        // A tax record posts to the tax account; gross and net records post to the line's account.
        const QString ktoNr = kind == Kind::Tax ? s.mwstKto : s.ktoNr;
        if (ktoNr.isEmpty())
            missing(kind == Kind::Tax ? QStringLiteral("Kontonummer Mehrwertsteuer") : QStringLiteral("Kontonummer"),
                    s);
        if (s.ea.isEmpty())
            missing(QStringLiteral("Angabe Einnahme/Ausgabe"), s);
        if (s.text.isEmpty())
            missing(QStringLiteral("Buchungstext"), s);
        // The key is looked up by the numeric value of the tax key. A non-numeric key reads as 0.
        const QString datevBu =
            m_options.passTaxKey ? m_options.datevTaxKeys.value(s.mwstSchl.toLongLong()) : QString();
        // Untaxed sources are exempt, since they carry no tax that would need a key.
        if (m_options.passTaxKey && m_options.requireDatevTaxKey && !s.untaxed && datevBu.isEmpty())
            missing(QStringLiteral("DATEV-BU-Schlüssel des Steuerschlüssels ") + s.mwstSchl, s);
        // This is checked per record, so a register without a cash account adds this error line
        // once for each record.
        if (m_reg.kasKtoNr.isEmpty()) {
            m_out.error = true;
            m_out.errorLines << QStringLiteral("Fehler: ... Gegenkonto (Kasse) fehlt im Kassenstamm!");
        }
        // All checks run before this point, so errors are reported even when there is no template.
        if (!m_hasTemplate)
            return;

        const double betrag = kind == Kind::Gross ? s.brutto : kind == Kind::Net ? s.netto : s.mwstBetrag;
        // The posting date is the register's end date text when that is set, and the voucher date
        // otherwise.
        m_records.append();
        set(QStringLiteral("BNR"), QStringLiteral("0"));
        set(QStringLiteral("EmpfNr"), QStringLiteral("0"));
        set(QStringLiteral("E_NR"), m_options.firmNr);
        set(QStringLiteral("BUART"), QStringLiteral("03"));
        set(QStringLiteral("BUDAT"), m_reg.endeText.isEmpty() ? s.belegdatum : m_reg.endeText);
        // For tesmo output the voucher number is built from characters 0-1 and 3-4 of the end date
        // text, so "31.03.2024" gives "3103". Otherwise the line's voucher number is padded with
        // zeros to six places.
        if (m_options.tesmo) {
            set(QStringLiteral("BelNr"), m_reg.endeText.mid(0, 2) + m_reg.endeText.mid(3, 2));
            set(QStringLiteral("KSTPFNR"), QStringLiteral("00000000"));
            set(QStringLiteral("ANZAHL"), QStringLiteral("0000"));
            set(QStringLiteral("VZANZAHL"), QStringLiteral("+"));
        } else {
            set(QStringLiteral("BelNr"), common::PadLeft(s.belegnummer, QStringLiteral("0"), 6));
        }
        set(QStringLiteral("BELDAT"), s.belegdatum);
        set(QStringLiteral("KTONR"), ktoNr);
        set(QStringLiteral("KTOSAM"), QStringLiteral("0"));
        // With passTaxKey the tax key and rate go into the record. Otherwise both are zeroed,
        // because the amounts have already been split into net and tax records.
        if (m_options.passTaxKey) {
            set(QStringLiteral("USTKZ"), common::PadLeft(s.mwstSchl, QStringLiteral("0"), 2));
            if (auto field = m_records.findField(QStringLiteral("USTANT")))
                field->setFloat(s.mwstSatzA);
        } else {
            set(QStringLiteral("USTKZ"), QStringLiteral("00"));
            set(QStringLiteral("USTANT"), QStringLiteral("0"));
        }
        // The amount keeps its sign, and BetragPlum repeats it as "+" or "-". SH becomes "S" for
        // ea "A", "H" for any other non-empty value, and stays empty when ea is empty.
        if (auto field = m_records.findField(QStringLiteral("Betrag")))
            field->setCurrency(betrag);
        set(QStringLiteral("BetragPlum"), betrag < 0 ? QStringLiteral("-") : QStringLiteral("+"));
        set(QStringLiteral("SH"), s.ea.isEmpty()               ? QString()
                                  : s.ea == QLatin1String("A") ? QStringLiteral("S")
                                                               : QStringLiteral("H"));
        set(QStringLiteral("SKONTO"), QStringLiteral("0"));
        set(QStringLiteral("SKONTOPLUM"), QStringLiteral("+"));
        set(QStringLiteral("GEGKTONR"), m_reg.kasKtoNr);
        set(QStringLiteral("GEGKTOSAM"), QStringLiteral("0"));
        set(QStringLiteral("ZASCHL"), QStringLiteral("0"));
        set(QStringLiteral("SKONTOSATZ"), QStringLiteral("0"));
        set(QStringLiteral("SKONTOTAGE"), QStringLiteral("0"));
        set(QStringLiteral("FAELLTAGE"), QStringLiteral("0"));
        set(QStringLiteral("BEZBELNR"),
            s.bezBelNr.isEmpty() ? QStringLiteral("0") : common::PadLeft(s.bezBelNr, QStringLiteral("0"), 6));
        set(QStringLiteral("KOSTST"), s.kstNr);
        set(QStringLiteral("KOSTTR"), s.ktr);
        set(QStringLiteral("BUTEXTSCHL"), QString());
        set(QStringLiteral("TEXT"), s.text);
        // The split period takes precedence over the voucher date, except for tesmo. "MMyy" turns
        // 15 March 2024 into "0324"; with no valid date the field stays empty.
        const QDate period = (!m_options.tesmo && s.sPeriode.isValid()) ? s.sPeriode : s.belegDate;
        set(QStringLiteral("PERIODE"), period.isValid() ? period.toString(QStringLiteral("MMyy")) : QString());
        set(QStringLiteral("BELEGNR"), s.belegnummer);
        set(QStringLiteral("DATEVBU"), datevBu);
        m_records.post();
    }

    const ExportRegister &m_reg;
    const RecordOptions &m_options;
    GeneratedRecords &m_out;
    // Holds the appended records until finish() copies them out.
    store::MemTable m_records{QStringLiteral("FIBUExport")};
    bool m_hasTemplate = false;
};

// Posting data of a line or split line.
void readPosting(store::DataSet &t, Source &s)
{
    s.ktoNr = fieldText(t, f::kKtoNr);
    s.mwstKto = fieldText(t, f::kMwstKto);
    s.mwstSchl = fieldText(t, f::kMwstSchl);
    s.mwstSatzA = t.fieldByName(f::kMwstSatzA).asFloat();
    // An empty rate is no tax either: such a line has nothing to split off.
    s.untaxed = t.fieldByName(f::kMwstSatz).asFloat() == 0.0;
    s.brutto = t.fieldByName(f::kBrutto).asCurrency();
    s.netto = t.fieldByName(f::kNetto).asCurrency();
    s.mwstBetrag = t.fieldByName(f::kMwstBetrag).asCurrency();
    s.kstNr = fieldText(t, f::kKstNr);
    s.ktr = fieldText(t, f::kI2);
    s.text = fieldText(t, f::kText);
    s.bezBelNr = fieldText(t, QStringLiteral("BezBelNr"));
    // The split period is optional and is read only when its field exists, whereas the amounts and
    // rates are read through fieldByName.
    const auto sPeriode = t.findField(f::kSPeriode);
    s.sPeriode = sPeriode ? sPeriode->asDate() : QDate();
}

} // namespace

GeneratedRecords generateRecords(store::DataSet &lines, store::DataSet *splits,
                                 const std::optional<store::TableDef> &templateDef, const ExportRegister &reg,
                                 const RecordOptions &options, const LineProgress &progress)
{
    GeneratedRecords out;
    Generator generator(templateDef, reg, options, out);
    for (lines.first(); !lines.eof(); lines.next()) {
        Source main;
        main.belegnummer = fieldText(lines, f::kBelegnummer);
        main.belegDate = lines.fieldByName(f::kBelegdatum).asDate();
        main.belegdatum = common::formatDate(main.belegDate);
        main.ea = fieldText(lines, f::kEa);
        main.zeile = fieldText(lines, f::kZeile);
        // A non-empty A1 marks a line split over several postings. Its own amounts are not used;
        // instead, every split row sharing its Belegnummer2 becomes a source of its own.
        if (!fieldText(lines, f::kA1).isEmpty()) {
            const QString key = fieldText(lines, f::kBelegnummer2);
            // Without a split set or a key, the line yields no records and no errors, yet its key
            // is still listed below.
            if (splits && !key.isEmpty()) {
                // The whole split set is scanned again for each split line.
                for (splits->first(); !splits->eof(); splits->next()) {
                    if (fieldText(*splits, f::kBelegnummer2) != key)
                        continue;
                    // Each part starts as a copy of the main voucher data, so all parts share
                    // voucher number, date, ea and line number.
                    Source part = main;
                    readPosting(*splits, part);
                    generator.add(part);
                    out.splitKeys << splits->fieldByName(f::kIntNr).asInteger();
                }
            }
        } else {
            readPosting(lines, main);
            generator.add(main);
        }
        // Every visited line is listed here, whether split or not.
        out.lineKeys << lines.fieldByName(f::kIntNr).asInteger();
        if (progress)
            progress();
    }
    // The collected records are copied into the result only after all lines are done.
    generator.finish();
    return out;
}

} // namespace quendo::fibu
