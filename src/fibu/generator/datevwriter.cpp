/*
 * Turns the postings read from the export table into a DATEV Buchungsstapel and checks the [DATEV]
 * settings it needs. datevSettings takes the section's values from a read format file, and
 * datevSettingsRefusal names every value the batch could not carry. datevFile then derives the
 * fiscal year from the voucher dates, writes the header line, the column headings and one row per
 * posting, and encodes the whole text with toWindows1252. The DDMM start of the fiscal year is
 * parsed only in wjBeginnIn, which both the refusal check and fiscalYearStart use, so the two
 * always agree on what a valid start is.
 */
#include "datevwriter.h"

#include "common/dates.h"
#include "common/money.h"

#include <QHash>
#include <QRegularExpression>

#include <cmath>

namespace quendo::fibu::generator {

namespace {

// Longest Buchungstext and Belegfeld 1 written; longer texts and voucher numbers are cut to these
// lengths, not refused.
constexpr int kBuchungstextLength = 60;
constexpr int kBelegfeldLength = 36;

// Wraps a text field in double quotes and doubles each quote inside it, so a"b becomes "a""b"; a
// quote in the text then cannot end the field early.
QString quoted(const QString &text)
{
    QString t = text;
    t.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + t + QLatin1Char('"');
}

// Empty for an invalid date, so a header date with no value is left blank.
QString yyyymmdd(const QDate &date)
{
    return date.isValid() ? date.toString(QStringLiteral("yyyyMMdd")) : QString();
}

// The 20 fixed headings, then 8 pairs of voucher-info columns and the two cost columns, 38 in all;
// datevFile pads each row to this count, so a heading added here shifts KOST1 and KOST2 along.
QStringList columnHeadings()
{
    QStringList heads{QStringLiteral("Umsatz (ohne Soll/Haben-Kz)"),
                      QStringLiteral("Soll/Haben-Kennzeichen"),
                      QStringLiteral("WKZ Umsatz"),
                      QStringLiteral("Kurs"),
                      QStringLiteral("Basis-Umsatz"),
                      QStringLiteral("WKZ Basis-Umsatz"),
                      QStringLiteral("Konto"),
                      QStringLiteral("Gegenkonto (ohne BU-Schlüssel)"),
                      QStringLiteral("BU-Schlüssel"),
                      QStringLiteral("Belegdatum"),
                      QStringLiteral("Belegfeld 1"),
                      QStringLiteral("Belegfeld 2"),
                      QStringLiteral("Skonto"),
                      QStringLiteral("Buchungstext"),
                      QStringLiteral("Postensperre"),
                      QStringLiteral("Diverse Adressnummer"),
                      QStringLiteral("Geschäftspartnerbank"),
                      QStringLiteral("Sachverhalt"),
                      QStringLiteral("Zinssperre"),
                      QStringLiteral("Beleglink")};
    for (int i = 1; i <= 8; ++i)
        heads << QStringLiteral("Beleginfo - Art %1").arg(i) << QStringLiteral("Beleginfo - Inhalt %1").arg(i);
    heads << QStringLiteral("KOST1 - Kostenstelle") << QStringLiteral("KOST2 - Kostenstelle");
    return heads;
}

} // namespace

// Characters below 0x80 and from 0xA0 to 0xFF keep their code as the byte; the others are looked
// up in the table and become '?' when it lacks them. The loop works on UTF-16 units, so a
// character outside the Basic Multilingual Plane gives two '?'.
QByteArray toWindows1252(const QString &text)
{
    static const QHash<char16_t, char> extra{
        {u'€', char(0x80)}, {u'‚', char(0x82)}, {u'ƒ', char(0x83)}, {u'„', char(0x84)}, {u'…', char(0x85)},
        {u'†', char(0x86)}, {u'‡', char(0x87)}, {u'ˆ', char(0x88)}, {u'‰', char(0x89)}, {u'Š', char(0x8A)},
        {u'‹', char(0x8B)}, {u'Œ', char(0x8C)}, {u'Ž', char(0x8E)}, {u'‘', char(0x91)}, {u'’', char(0x92)},
        {u'“', char(0x93)}, {u'”', char(0x94)}, {u'•', char(0x95)}, {u'–', char(0x96)}, {u'—', char(0x97)},
        {u'˜', char(0x98)}, {u'™', char(0x99)}, {u'š', char(0x9A)}, {u'›', char(0x9B)}, {u'œ', char(0x9C)},
        {u'ž', char(0x9E)}, {u'Ÿ', char(0x9F)},
    };
    QByteArray bytes;
    bytes.reserve(text.size());
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u < 0x80 || (u >= 0xA0 && u <= 0xFF))
            bytes.append(char(u));
        else
            bytes.append(extra.value(u, '?'));
    }
    return bytes;
}

QString datevFileName(const QString &nummer, const QDateTime &created)
{
    return QStringLiteral("EXTF_Buchungsstapel_") + nummer + QLatin1Char('_') +
           created.toString(QStringLiteral("yyyyMMdd_hhmmss")) + QStringLiteral(".csv");
}

DatevSettings datevSettings(const IniValues &values)
{
    const auto datev = values.value(QStringLiteral("datev"));
    // Keys are lowered because readIniFile stores every key in lower case. An empty value counts
    // as missing and takes the fallback.
    auto value = [&datev](QLatin1String key, const QString &fallback) {
        const QString v = datev.value(QString(key).toLower());
        return v.isEmpty() ? fallback : v;
    };
    DatevSettings settings;
    settings.berater = value(kBeraterKey, {});
    settings.mandant = value(kMandantKey, {});
    settings.wjBeginn = value(kWjBeginnKey, settings.wjBeginn);
    // A Sachkontenlaenge that is no number gives 0 through toInt, which datevSettingsRefusal then
    // refuses as outside 4 to 8.
    settings.sachkontenlaenge = value(kSachkontenlaengeKey, QStringLiteral("4")).toInt();
    settings.waehrung = value(kWaehrungKey, settings.waehrung);
    settings.kontenrahmen = value(kKontenrahmenKey, {});
    return settings;
}

namespace {

// Only one to nine digits pass, so signs, blanks and empty text are refused before the range
// check, and toLongLong cannot overflow.
bool numberInRange(const QString &text, qint64 low, qint64 high)
{
    static const QRegularExpression digits(QStringLiteral("^[0-9]{1,9}$"));
    if (!digits.match(text).hasMatch())
        return false;
    const qint64 n = text.toLongLong();
    return n >= low && n <= high;
}

// wjBeginn is DDMM: the first two digits are the day, the last two the month, so "0107" in 2024
// gives 1 July 2024. A wrong length, a non-digit or an impossible day such as "3102" gives an
// invalid date.
QDate wjBeginnIn(int year, const QString &wjBeginn)
{
    static const QRegularExpression ddmm(QStringLiteral("^[0-9]{4}$"));
    if (!ddmm.match(wjBeginn).hasMatch())
        return {};
    return QDate(year, wjBeginn.mid(2, 2).toInt(), wjBeginn.left(2).toInt());
}

} // namespace

QString datevSettingsRefusal(const DatevSettings &settings, const QString &fbxName)
{
    // All settings are checked before answering, so one message names every wrong key, joined by
    // commas. Waehrung is not checked.
    QStringList wrong;
    // The ranges the accounting program accepts for the batch's header.
    if (!numberInRange(settings.berater, 1001, 9999999))
        wrong << QString(kBeraterKey) + QStringLiteral("= (Beraternummer 1001 bis 9999999)");
    if (!numberInRange(settings.mandant, 1, 99999))
        wrong << QString(kMandantKey) + QStringLiteral("= (Mandantennummer 1 bis 99999)");
    // 29 February would not begin every year.
    if (!wjBeginnIn(2001, settings.wjBeginn).isValid())
        wrong << QString(kWjBeginnKey) + QStringLiteral("= (Beginn des Wirtschaftsjahres als TTMM)");
    if (settings.sachkontenlaenge < 4 || settings.sachkontenlaenge > 8)
        wrong << QString(kSachkontenlaengeKey) + QStringLiteral("= (4 bis 8)");
    // Kontenrahmen may be empty or exactly two digits.
    static const QRegularExpression chart(QStringLiteral("^([0-9]{2})?$"));
    if (!chart.match(settings.kontenrahmen).hasMatch())
        wrong << QString(kKontenrahmenKey) + QStringLiteral("= (zwei Ziffern, 03 für SKR03)");
    if (wrong.isEmpty())
        return {};
    return QStringLiteral("In der Formatdatei %1 fehlen im Abschnitt [DATEV] gültige Werte für %2. Ohne sie nimmt "
                          "DATEV den Buchungsstapel nicht an; der Export wurde nicht gestartet.")
        .arg(fbxName, wrong.join(QStringLiteral(", ")));
}

// Places the start in date's own year and steps back one year when that lies after date: for 15
// March 2024 and wjBeginn "0107", 1 July 2024 is later, so the result is 1 July 2023. Invalid when
// wjBeginn is no DDMM date.
QDate fiscalYearStart(const QDate &date, const QString &wjBeginn)
{
    const QDate start = wjBeginnIn(date.year(), wjBeginn);
    if (!start.isValid())
        return {};
    return start > date ? start.addYears(-1) : start;
}

namespace {

// No cost centre or cost unit: the entry screen stores "0" for it.
QString costObject(const QString &text)
{
    // Empty, blank or any text that reads as the number 0, such as "0" or "000", gives an empty
    // field; anything else is kept, trimmed.
    bool number = false;
    const QString t = text.trimmed();
    return (t.isEmpty() || (t.toLongLong(&number) == 0 && number)) ? QString() : t;
}

} // namespace

QByteArray datevFile(const QVector<Posting> &postings, const DatevSettings &settings, const QDateTime &created,
                     std::optional<GeneratorError> &error)
{
    // The earliest and latest readable voucher dates span the batch; postings with unreadable
    // dates are left out of the span here but still written as rows.
    QDate from;
    QDate to;
    for (const Posting &p : postings) {
        const QDate d = common::parseDate(p.belDat);
        if (!d.isValid())
            continue;
        if (!from.isValid() || d < from)
            from = d;
        if (!to.isValid() || d > to)
            to = d;
    }
    // Without any readable voucher date, the creation date chooses the fiscal year.
    const QDate wjBeginn = fiscalYearStart(from.isValid() ? from : created.date(), settings.wjBeginn);
    if (!wjBeginn.isValid()) {
        error = GeneratorError{kExitFormat, QStringLiteral("Der Beginn des Wirtschaftsjahres \"%1\" ist kein Datum "
                                                           "(TTMM).")
                                                .arg(settings.wjBeginn)};
        return {};
    }
    // from is never before wjBeginn, so only to needs checking. With WJBeginn 0101, vouchers of 20
    // December 2023 and 5 January 2024 give a start of 1 January 2023; 5 January 2024 is at or
    // after 1 January 2024, so the batch is refused.
    if (to.isValid() && to >= wjBeginn.addYears(1)) {
        // A row's date has no year: it is placed in the batch's fiscal year.
        error = GeneratorError{
            kExitInput, QStringLiteral("Die Belege vom %1 bis %2 liegen in zwei Wirtschaftsjahren (Beginn "
                                       "%3); ein DATEV-Buchungsstapel fasst nur eines.")
                            .arg(common::formatDate(from), common::formatDate(to), common::formatDate(wjBeginn))};
        return {};
    }

    // Text fields are quoted also when empty, numbers and dates are bare.
    const QStringList header{QStringLiteral("\"EXTF\""),
                             QStringLiteral("700"),
                             QStringLiteral("21"),
                             QStringLiteral("\"Buchungsstapel\""),
                             QStringLiteral("13"),
                             created.toString(QStringLiteral("yyyyMMddhhmmsszzz")),
                             QString(), // imported: set by the importer
                             quoted(QStringLiteral("RE")),
                             quoted(settings.user.left(25)),
                             quoted(QString()), // imported by
                             settings.berater,
                             settings.mandant,
                             yyyymmdd(wjBeginn),
                             QString::number(settings.sachkontenlaenge),
                             yyyymmdd(from),
                             yyyymmdd(to),
                             quoted(settings.bezeichnung.left(30)),
                             quoted(QString()), // dictation mark
                             QStringLiteral("1"),
                             QStringLiteral("0"),
                             QStringLiteral("0"),
                             quoted(settings.waehrung),
                             QString(),
                             quoted(QString()), // derivative mark
                             QString(),
                             QString(),
                             quoted(settings.kontenrahmen),
                             QString(), // industry solution
                             QString(),
                             quoted(QString()),
                             quoted(QString())}; // application information

    // Lines end in CR LF, and fields are joined by ';' with no separator after the last one.
    QString out = header.join(QLatin1Char(';')) + QStringLiteral("\r\n");
    out += columnHeadings().join(QLatin1Char(';')) + QStringLiteral("\r\n");
    const int columns = columnHeadings().size();
    for (const Posting &p : postings) {
        QStringList row;
        // A negative amount is the same posting on the other side.
        QString sh = p.sh;
        // An amount of -12.50 marked S is written as 12.50 marked H; a negative amount with any
        // mark other than S is written as S.
        if (p.betrag < 0)
            sh = sh == QLatin1String("S") ? QStringLiteral("H") : QStringLiteral("S");
        const QDate belegdatum = common::parseDate(p.belDat);
        // The whole voucher number when the table has one, else the six-character BelNr.
        const QString belegfeld = p.belegNr.isEmpty() ? p.belNr : p.belegNr;
        // The date column holds only day and month, so 5 January gives "0501"; the year comes from
        // the header's fiscal year, which is why vouchers of two fiscal years are refused above.
        row << common::formatAmount(std::fabs(p.betrag)) << quoted(sh) << quoted(settings.waehrung) << QString()
            << QString() << QString() << p.ktoNr << p.gegKtoNr << quoted(p.datevBu)
            << (belegdatum.isValid() ? belegdatum.toString(QStringLiteral("ddMM")) : QString())
            << quoted(belegfeld.left(kBelegfeldLength)) << quoted(QString()) << QString()
            << quoted(p.text.trimmed().left(kBuchungstextLength));
        // Fills the columns between Buchungstext and KOST1 with empty fields: 14 fields written,
        // padded to 36, then KOST1 and KOST2 make 38, one for each heading.
        while (row.size() < columns - 2)
            row << QString();
        row << quoted(costObject(p.kostSt)) << quoted(costObject(p.kostTr));
        out += row.join(QLatin1Char(';')) + QStringLiteral("\r\n");
    }
    // The whole text is encoded at once; characters Windows-1252 lacks become '?' without any
    // error.
    return toWindows1252(out);
}

} // namespace quendo::fibu::generator
