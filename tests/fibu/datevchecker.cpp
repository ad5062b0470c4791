/*
 * Independent reader for a DATEV batch as raw bytes. It decodes the bytes as Windows-1252, splits
 * them into CR LF lines and checks three parts: the 31 header fields against patterns, ranges and
 * the period's dates, the heading row against a fixed list, and each data row's 38 columns against
 * the columns the program writes. Every other column must stay empty. Problems are collected
 * rather than thrown. The checker stops early only when later checks cannot run: an undefined
 * byte, fewer than three lines or a header not of 31 fields. The header, headings, rows and dates
 * are kept in the Batch for tests, which read them with text() and column().
 */
#include "datevchecker.h"

#include <QRegularExpression>

namespace quendo::test::datev {

namespace {

// Windows-1252 from 0x80 to 0x9F; 0 marks the five bytes the code page leaves undefined.
constexpr char16_t kHigh[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

// Bytes 0x80–0x9F go through the table. Every other byte maps to the same code point, as
// Windows-1252 shares those with Latin-1. An undefined byte returns false and leaves out only
// partly filled.
bool decode(const QByteArray &bytes, QString &out)
{
    out.reserve(bytes.size());
    for (const char b : bytes) {
        const auto u = static_cast<unsigned char>(b);
        if (u >= 0x80 && u <= 0x9F) {
            if (kHigh[u - 0x80] == 0)
                return false;
            out += QChar(kHigh[u - 0x80]);
        } else {
            out += QChar(char16_t(u));
        }
    }
    return true;
}

// Splits one line at the semicolons outside quotes; quotes stay.
QStringList split(const QString &line, bool &balanced)
{
    QStringList fields;
    QString field;
    bool quoted = false;
    for (const QChar c : line) {
        // Each quote toggles the state. A doubled quote inside a text toggles twice, so its field
        // stays quoted and semicolons within it are kept.
        if (c == QLatin1Char('"'))
            quoted = !quoted;
        if (c == QLatin1Char(';') && !quoted) {
            fields << field;
            field.clear();
        } else {
            field += c;
        }
    }
    fields << field;
    // An unclosed quote makes the rest of the line one last field, and balanced turns false.
    balanced = !quoted;
    return fields;
}

QDate date(const QString &raw, const QString &format)
{
    // A string that does not fit the format gives an invalid QDate.
    return QDate::fromString(raw, format);
}

// The header: field number (from 1) and the pattern of its raw text.
struct Spec
{
    int number;
    const char *pattern;
};

// A quoted text of up to n characters (doubled quotes inside).
QString textOf(int n)
{
    // One doubled quote counts as one character. textOf(2) accepts "", "03" or "a""", while width
    // 0 accepts only "".
    return QStringLiteral("\"(?:[^\"]|\"\"){0,%1}\"").arg(n);
}

const QStringList &expectedHeadings()
{
    // Built once, on first use: 20 named headings, then 16 Beleginfo headings, then the two KOST
    // headings, 38 in all.
    static const QStringList heads = [] {
        QStringList h{"Umsatz (ohne Soll/Haben-Kz)",
                      "Soll/Haben-Kennzeichen",
                      "WKZ Umsatz",
                      "Kurs",
                      "Basis-Umsatz",
                      "WKZ Basis-Umsatz",
                      "Konto",
                      "Gegenkonto (ohne BU-Schlüssel)",
                      "BU-Schlüssel",
                      "Belegdatum",
                      "Belegfeld 1",
                      "Belegfeld 2",
                      "Skonto",
                      "Buchungstext",
                      "Postensperre",
                      "Diverse Adressnummer",
                      "Geschäftspartnerbank",
                      "Sachverhalt",
                      "Zinssperre",
                      "Beleglink"};
        for (int i = 1; i <= 8; ++i)
            h << QStringLiteral("Beleginfo - Art %1").arg(i) << QStringLiteral("Beleginfo - Inhalt %1").arg(i);
        h << "KOST1 - Kostenstelle"
          << "KOST2 - Kostenstelle";
        return h;
    }();
    return heads;
}

} // namespace

QString text(const QString &raw)
{
    // Anything unquoted or shorter than two characters is returned unchanged. A quoted value is
    // unquoted and its doubled quotes halved, so "a""b" becomes a"b.
    if (raw.size() >= 2 && raw.startsWith(QLatin1Char('"')) && raw.endsWith(QLatin1Char('"')))
        return raw.mid(1, raw.size() - 2).replace(QStringLiteral("\"\""), QStringLiteral("\""));
    return raw;
}

int column(const Batch &batch, const QString &heading)
{
    // Returns -1 when the heading is absent.
    return batch.headings.indexOf(heading);
}

Batch check(const QByteArray &bytes)
{
    Batch b;
    QString decoded;
    // The remaining checks would run on incomplete text, so an undefined byte ends the check.
    if (!decode(bytes, decoded)) {
        b.problems << QStringLiteral("not Windows-1252: a byte the code page leaves undefined");
        return b;
    }
    // Checked on the raw bytes: a byte order mark decodes into ordinary characters, and only this
    // check reports it.
    if (bytes.startsWith("\xEF\xBB\xBF"))
        b.problems << QStringLiteral("UTF-8 byte order mark");
    if (!decoded.endsWith(QStringLiteral("\r\n")))
        b.problems << QStringLiteral("last line without CR LF");
    QStringList lines = decoded.split(QStringLiteral("\r\n"));
    // Splitting after the final CR LF leaves an empty last element, which is dropped here.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    for (const QString &line : std::as_const(lines)) {
        // A lone CR or LF survives the CR LF split inside a line.
        if (line.contains(QLatin1Char('\n')) || line.contains(QLatin1Char('\r')))
            b.problems << QStringLiteral("line break other than CR LF");
    }
    if (lines.size() < 3) {
        b.problems << QStringLiteral("header, headings and at least one row expected");
        return b;
    }

    bool balanced = true;
    b.header = split(lines.at(0), balanced);
    if (!balanced)
        b.problems << QStringLiteral("header: open quote");
    // The fixed field indices below need exactly 31 fields.
    if (b.header.size() != 31) {
        b.problems << QStringLiteral("header: %1 fields instead of 31").arg(b.header.size());
        return b;
    }
    const QString empty = QStringLiteral("(?:\"\")?");
    // Numbers are counted from 1. An empty pattern means the field must be empty. Together with
    // the text fields below, every one of the 31 fields has a pattern.
    const Spec header[] = {
        {1, "\"EXTF\""},
        {2, "700"},
        {3, "21"},
        {4, "\"Buchungsstapel\""},
        {5, "13"},
        {6, "[0-9]{17}"},
        {7, ""},
        {8, "\"[A-Z]{2}\""},
        {11, "[0-9]{4,7}"},
        {12, "[0-9]{1,5}"},
        {13, "[0-9]{8}"},
        {14, "[4-8]"},
        {15, "[0-9]{8}"},
        {16, "[0-9]{8}"},
        {19, "[12]"},
        {20, "(?:0|30|40|50|64)?"},
        {21, "[01]"},
        {22, "\"[A-Z]{3}\""},
        {23, ""},
        {25, ""},
        {26, ""},
        {27, "\"(?:[0-9]{2})?\""},
        {28, "[0-9]{0,5}"},
        {29, ""},
    };
    for (const Spec &s : header) {
        // Anchored and grouped, so a pattern with alternatives has to match the whole field.
        const QRegularExpression re(QStringLiteral("^(?:%1)$").arg(QLatin1String(s.pattern)));
        if (!re.match(b.header.at(s.number - 1)).hasMatch())
            b.problems << QStringLiteral("header field %1: %2").arg(s.number).arg(b.header.at(s.number - 1));
    }
    // Text fields: quoted, also when empty.
    const QVector<QPair<int, int>> texts{{9, 25}, {10, 25}, {17, 30}, {18, 2}, {24, 0}, {30, 0}, {31, 16}};
    for (const auto &[number, width] : texts) {
        const QRegularExpression re(QStringLiteral("^%1$").arg(textOf(width)));
        if (!re.match(b.header.at(number - 1)).hasMatch())
            b.problems << QStringLiteral("header text field %1: %2").arg(number).arg(b.header.at(number - 1));
    }
    // Fields 11 and 12 are Berater and Mandant. Text that is not a number converts to 0 and falls
    // outside both ranges.
    const qint64 berater = b.header.at(10).toLongLong();
    const qint64 mandant = b.header.at(11).toLongLong();
    if (berater < 1001 || berater > 9999999)
        b.problems << QStringLiteral("header: Berater out of range");
    if (mandant < 1 || mandant > 99999)
        b.problems << QStringLiteral("header: Mandant out of range");
    b.wjBeginn = date(b.header.at(12), QStringLiteral("yyyyMMdd"));
    b.from = date(b.header.at(14), QStringLiteral("yyyyMMdd"));
    b.to = date(b.header.at(15), QStringLiteral("yyyyMMdd"));
    // The period must lie in one fiscal year. With WJ-Beginn 20250701, Datum vom is at least
    // 20250701 and Datum bis at most 20260630.
    if (!b.wjBeginn.isValid() || !b.from.isValid() || !b.to.isValid())
        b.problems << QStringLiteral("header: no valid date in WJ-Beginn, Datum vom or Datum bis");
    else if (b.from > b.to || b.from < b.wjBeginn || b.to >= b.wjBeginn.addYears(1))
        b.problems << QStringLiteral("header: Datum vom/bis not within one fiscal year from WJ-Beginn");

    b.headings = split(lines.at(1), balanced);
    // The comparison is exact, order included.
    if (b.headings != expectedHeadings())
        b.problems << QStringLiteral("headings differ: ") + b.headings.join(QLatin1Char(';'));

    // The columns this program writes; every other one stays empty.
    const QString kost = textOf(36);
    // Indices are 0-based, and a trailing "|" also allows an empty field. The amount has no sign
    // and exactly two decimals after a comma.
    const QVector<QPair<int, QString>> columns{
        {0, QStringLiteral("[0-9]{1,10},[0-9]{2}")},
        {1, QStringLiteral("\"[SH]\"")},
        {2, QStringLiteral("\"[A-Z]{3}\"")},
        {6, QStringLiteral("[0-9]{1,9}")},
        {7, QStringLiteral("[0-9]{1,9}")},
        {8, QStringLiteral("\"[0-9]{0,4}\"|")},
        {9, QStringLiteral("[0-9]{4}")},
        {10, QStringLiteral("\"[A-Za-z0-9$&%*+/-]{1,36}\"")},
        {11, textOf(12) + QLatin1Char('|')},
        {13, textOf(60)},
        {36, kost + QLatin1Char('|')},
        {37, kost + QLatin1Char('|')},
    };
    for (int i = 2; i < lines.size(); ++i) {
        const QStringList row = split(lines.at(i), balanced);
        b.rows << row;
        const QString where = QStringLiteral("row %1: ").arg(i - 1);
        if (!balanced)
            b.problems << where + QStringLiteral("open quote");
        if (row.size() != expectedHeadings().size()) {
            b.problems << where + QStringLiteral("%1 fields").arg(row.size());
            // With the wrong field count, columns cannot be matched to headings, so the row's
            // other checks are skipped.
            continue;
        }
        for (int c = 0; c < row.size(); ++c) {
            // A column not in the list must be empty, either unquoted or as "".
            QString pattern = empty;
            for (const auto &[index, p] : columns) {
                if (index == c)
                    pattern = p;
            }
            if (!QRegularExpression(QStringLiteral("^(?:%1)$").arg(pattern)).match(row.at(c)).hasMatch())
                b.problems << where + QStringLiteral("%1 = %2").arg(expectedHeadings().value(c), row.at(c));
        }
        // The amount pattern allows 0,00, so a zero amount is caught here separately.
        if (row.at(0) == QLatin1String("0,00"))
            b.problems << where + QStringLiteral("Umsatz 0,00");
        // The row's day and month lie within the batch's period.
        const QDate d = date(row.at(9) + QString::number(b.from.year()), QStringLiteral("ddMMyyyy"));
        const QDate later = date(row.at(9) + QString::number(b.from.year() + 1), QStringLiteral("ddMMyyyy"));
        const bool inPeriod =
            (d.isValid() && d >= b.from && d <= b.to) || (later.isValid() && later >= b.from && later <= b.to);
        if (!inPeriod)
            b.problems << where + QStringLiteral("Belegdatum %1 outside Datum vom/bis").arg(row.at(9));
    }
    return b;
}

} // namespace quendo::test::datev
