/*
 * Converts field values between what callers hand in (text or a QVariant) and the storage form: a
 * QString for text and for dates and times in ISO order, a qint64 for integer and logical fields,
 * and a double for number and currency fields. valueFromText parses each field type with the
 * private helpers. valueFromVariant dispatches on the variant's type and often falls back to
 * valueFromText. valueToText turns a stored value back into German display text (dd.MM.yyyy,
 * decimal comma). A nullopt result means the input cannot be a value of the field's type, while
 * empty text or a null variant gives an empty Value{}.
 */
#include "convert.h"

#include <QDate>
#include <QDateTime>
#include <QTime>

#include <cmath>
#include <cstdio>
#include <limits>

namespace quendo::store {

namespace {

// The layouts of the stored form; storedDate, storedTime and storedDateTime read the same layouts
// back.
const QString kDateIso = QStringLiteral("yyyy-MM-dd");
const QString kTimeIso = QStringLiteral("HH:mm:ss.zzz");
const QString kDateTimeIso = QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz");

// Accepts English and German words and 1/0, with any letter case and surrounding blanks; anything
// else, such as "2" or "ok", gives nullopt rather than false.
std::optional<bool> parseLogical(const QString &text)
{
    const QString t = text.trimmed().toUpper();
    if (t == QLatin1String("T") || t == QLatin1String("TRUE") || t == QLatin1String("Y")
        || t == QLatin1String("YES") || t == QLatin1String("J") || t == QLatin1String("JA") || t == QLatin1String("1"))
        return true;
    if (t == QLatin1String("F") || t == QLatin1String("FALSE") || t == QLatin1String("N")
        || t == QLatin1String("NO") || t == QLatin1String("NEIN") || t == QLatin1String("0"))
        return false;
    return std::nullopt;
}

// A comma marks German form: dots are thousands separators and are dropped, and the comma becomes
// the point, so "1.234,5" becomes 1234.5. Without a comma the text is read as it stands, so
// "1.234" is 1.234. Infinity and NaN are refused.
std::optional<double> parseNumber(QString t)
{
    t = t.trimmed();
    if (t.contains(QLatin1Char(','))) {
        t.remove(QLatin1Char('.'));
        t.replace(QLatin1Char(','), QLatin1Char('.'));
    }
    bool ok = false;
    const double d = t.toDouble(&ok);
    if (!ok || !std::isfinite(d))
        return std::nullopt;
    return d;
}

// Built by hand as yyyy-MM-dd with a four-digit year; the length of 10 matches the year of at most
// four digits that parseDate reads.
QString isoDate(const QDate &d)
{
    char buf[16];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", d.year(), d.month(), d.day());
    return QString::fromLatin1(buf, 10);
}

// Digits of t[from, to) as a number; -1 when anything else is there.
int digitsAt(const QString &t, qsizetype from, qsizetype to)
{
    // An empty range also gives -1, so a missing day, month or year makes the QDate below invalid.
    if (from >= to)
        return -1;
    int v = 0;
    for (qsizetype i = from; i < to; ++i) {
        const char16_t c = t.at(i).unicode();
        if (c < '0' || c > '9')
            return -1;
        v = v * 10 + (c - '0');
    }
    return v;
}

// d.m.yyyy with one or two digit day and month, or yyyy-mm-dd[...]. Written
// by hand: dates are set on every line of a register and the general
// parser is slow.
std::optional<QDate> parseDate(const QString &t)
{
    QDate d;
    // The dotted form is tried whenever a dot appears after the first character; a text that
    // starts with a dot falls through to the ISO check.
    const qsizetype dot1 = t.indexOf(QLatin1Char('.'));
    if (dot1 > 0) {
        const qsizetype dot2 = t.indexOf(QLatin1Char('.'), dot1 + 1);
        // The first dot must sit at position 1 or 2, the second at most three characters later,
        // and exactly four characters must follow it. For example "5.3.2024" has dots at 1 and 3
        // and a length of 8 (8 - 3 = 5), which gives QDate(2024, 3, 5).
        if (dot2 < 0 || dot1 > 2 || dot2 - dot1 > 3 || t.size() - dot2 != 5)
            return std::nullopt;
        d = QDate(digitsAt(t, dot2 + 1, t.size()), digitsAt(t, dot1 + 1, dot2), digitsAt(t, 0, dot1));
    } else if (t.size() >= 10 && t.at(4) == QLatin1Char('-') && t.at(7) == QLatin1Char('-')) {
        // Only the first ten characters count, so a time after the date is ignored. A -1 from
        // digitsAt, or a text in neither form, leaves d invalid and the result is nullopt.
        d = QDate(digitsAt(t, 0, 4), digitsAt(t, 5, 7), digitsAt(t, 8, 10));
    }
    if (!d.isValid())
        return std::nullopt;
    return d;
}

// The forms are tried in order and the first valid one wins: "08:30:15", then "08:30", then ISO
// with milliseconds such as "08:30:15.250".
std::optional<QTime> parseTime(const QString &t)
{
    QTime tm = QTime::fromString(t, QStringLiteral("HH:mm:ss"));
    if (!tm.isValid())
        tm = QTime::fromString(t, QStringLiteral("HH:mm"));
    if (!tm.isValid())
        tm = QTime::fromString(t, Qt::ISODateWithMs);
    if (!tm.isValid())
        return std::nullopt;
    return tm;
}

// German date and time first, then ISO, then a bare date at midnight through parseDate, so
// "5.3.2024" gives 2024-03-05 00:00.
std::optional<QDateTime> parseDateTime(const QString &t)
{
    QDateTime dt = QDateTime::fromString(t, QStringLiteral("dd.MM.yyyy HH:mm:ss"));
    if (!dt.isValid())
        dt = QDateTime::fromString(t, Qt::ISODateWithMs);
    if (!dt.isValid()) {
        if (auto d = parseDate(t))
            dt = QDateTime(*d, QTime(0, 0));
    }
    if (!dt.isValid())
        return std::nullopt;
    return dt;
}

} // namespace

QDate storedDate(const Value &v)
{
    const auto *s = std::get_if<QString>(&v);
    // Reads only the first ten characters, so a stored date-time also yields its date; a value
    // that is not a string gives a null QDate.
    return s ? QDate::fromString(s->left(10), Qt::ISODate) : QDate();
}

QTime storedTime(const Value &v)
{
    const auto *s = std::get_if<QString>(&v);
    if (!s)
        return {};
    // Takes the part after 'T' when there is one, so this reads both a stored time and a stored
    // date-time.
    const qsizetype t = s->indexOf(QLatin1Char('T'));
    return QTime::fromString(t >= 0 ? s->mid(t + 1) : *s, Qt::ISODateWithMs);
}

QDateTime storedDateTime(const Value &v)
{
    const auto *s = std::get_if<QString>(&v);
    if (!s)
        return {};
    // A ten-character string is a bare date and is read as midnight of that day.
    if (s->size() == 10)
        return QDateTime(QDate::fromString(*s, Qt::ISODate), QTime(0, 0));
    return QDateTime::fromString(*s, Qt::ISODateWithMs);
}

std::optional<qint64> truncatedInteger(double d)
{
    // -2^63 and 2^63 are exact doubles; everything in between truncates into qint64.
    constexpr double kLimit = 9223372036854775808.0;
    if (!(d >= -kLimit && d < kLimit)) // NaN fails too
        return std::nullopt;
    // The cast truncates toward zero: -2.7 gives -2.
    return qint64(d);
}

std::optional<qint64> exactInteger(double d)
{
    // A fraction fails here, and so does NaN, because it never equals itself; infinities pass this
    // test and are refused by truncatedInteger.
    if (std::trunc(d) != d)
        return std::nullopt;
    return truncatedInteger(d);
}

QString germanNumber(double v)
{
    // Fifteen significant digits hide binary noise, so 0.1 + 0.2 shows as 0.3.
    QString s = QString::number(v, 'g', 15);
    // Exponent form is replaced by six fixed decimals: 1e-5 gives "0.000010", which is trimmed
    // below to "0,00001".
    if (s.contains(QLatin1Char('e')))
        s = QString::number(v, 'f', 6);
    // Zeros are stripped only after a point, so "100" keeps its zeros, while 1e20 in fixed form
    // loses its ".000000".
    if (s.contains(QLatin1Char('.'))) {
        while (s.endsWith(QLatin1Char('0')))
            s.chop(1);
        if (s.endsWith(QLatin1Char('.')))
            s.chop(1);
    }
    s.replace(QLatin1Char('.'), QLatin1Char(','));
    return s;
}

std::optional<Value> valueFromText(const FieldDef &def, const QString &text)
{
    // Only a truly empty text gives the empty value for every type; blanks alone go on to the
    // parser of the type.
    if (text.isEmpty())
        return Value{};
    switch (def.type) {
    case FieldType::Text:
        // Text is cut to the declared size when there is one; memo text is never cut.
        return Value{def.size > 0 ? text.left(def.size) : text};
    case FieldType::Memo:
        return Value{text};
    case FieldType::Integer:
    case FieldType::SmallInt:
    case FieldType::AutoInc: {
        bool ok = false;
        const qint64 v = text.trimmed().toLongLong(&ok);
        if (ok)
            return Value{v};
        // The integer types also take whole numbers in German form: "1.000,00" becomes 1000, while
        // "2,5" gives nullopt.
        if (auto d = parseNumber(text))
            if (auto i = exactInteger(*d))
                return Value{*i};
        return std::nullopt;
    }
    case FieldType::Number:
    case FieldType::Currency: {
        auto d = parseNumber(text);
        if (!d)
            return std::nullopt;
        return Value{*d};
    }
    case FieldType::Logical: {
        auto b = parseLogical(text);
        if (!b)
            return std::nullopt;
        // A logical field is stored as 1 or 0.
        return Value{qint64(*b ? 1 : 0)};
    }
    case FieldType::Date: {
        auto d = parseDate(text.trimmed());
        if (!d)
            return std::nullopt;
        return Value{isoDate(*d)};
    }
    case FieldType::Time: {
        auto t = parseTime(text.trimmed());
        if (!t)
            return std::nullopt;
        return Value{t->toString(kTimeIso)};
    }
    case FieldType::DateTime: {
        auto dt = parseDateTime(text.trimmed());
        if (!dt)
            return std::nullopt;
        return Value{dt->toString(kDateTimeIso)};
    }
    }
    // Reached only for a field type that the switch does not list.
    return std::nullopt;
}

std::optional<Value> valueFromVariant(const FieldDef &def, const QVariant &v)
{
    // An invalid or null variant gives an empty value for every field type.
    if (!v.isValid() || v.isNull())
        return Value{};
    switch (v.typeId()) {
    case QMetaType::Bool:
        switch (def.type) {
        case FieldType::Text:
        case FieldType::Memo:
            // "T" and "F" are what parseLogical reads back as true and false.
            return Value{v.toBool() ? QStringLiteral("T") : QStringLiteral("F")};
        case FieldType::Logical:
        case FieldType::Integer:
        case FieldType::SmallInt:
            return Value{qint64(v.toBool() ? 1 : 0)};
        default:
            return std::nullopt;
        }
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        switch (def.type) {
        case FieldType::Number:
        case FieldType::Currency:
            return Value{v.toDouble()};
        case FieldType::Text:
        case FieldType::Memo:
            // Text fields go through valueFromText, so the size cut applies.
            return valueFromText(def, v.toString());
        default:
            // An unsigned value above the qint64 maximum is refused rather than wrapped into a
            // negative number.
            if (v.typeId() == QMetaType::ULongLong && v.toULongLong() > quint64(std::numeric_limits<qint64>::max()))
                return std::nullopt;
            return Value{v.toLongLong()};
        }
    case QMetaType::Double:
    case QMetaType::Float:
        switch (def.type) {
        case FieldType::Number:
        case FieldType::Currency:
            return Value{v.toDouble()};
        case FieldType::Text:
        case FieldType::Memo:
            // A double put into a text field is stored in German form, so 2.5 becomes "2,5".
            return Value{germanNumber(v.toDouble())};
        default:
            if (auto i = exactInteger(v.toDouble()))
                return Value{*i};
            return std::nullopt;
        }
    case QMetaType::QDate:
        if (def.type == FieldType::Date)
            return Value{isoDate(v.toDate())};
        if (def.type == FieldType::DateTime)
            return Value{QDateTime(v.toDate(), QTime(0, 0)).toString(kDateTimeIso)};
        // Any other field type gets the date as dd.MM.yyyy text, so a text field holds
        // "05.03.2024".
        return valueFromText(def, v.toDate().toString(QStringLiteral("dd.MM.yyyy")));
    case QMetaType::QTime:
        if (def.type == FieldType::Time)
            return Value{v.toTime().toString(kTimeIso)};
        return std::nullopt;
    case QMetaType::QDateTime:
        if (def.type == FieldType::DateTime)
            return Value{v.toDateTime().toString(kDateTimeIso)};
        if (def.type == FieldType::Date)
            return Value{v.toDateTime().date().toString(kDateIso)};
        if (def.type == FieldType::Time)
            return Value{v.toDateTime().time().toString(kTimeIso)};
        return std::nullopt;
    default:
        // Strings and any other variant type go through their text form and valueFromText.
        return valueFromText(def, v.toString());
    }
}

QString valueToText(const FieldDef &def, const Value &v)
{
    if (isNull(v))
        return {};
    switch (def.type) {
    case FieldType::Text:
    case FieldType::Memo:
        if (const auto *s = std::get_if<QString>(&v))
            return *s;
        break;
    case FieldType::Logical:
        // A logical value is read as the qint64 that valueFromText and valueFromVariant store for
        // it.
        return std::get<qint64>(v) ? QStringLiteral("True") : QStringLiteral("False");
    case FieldType::Date:
        return storedDate(v).toString(QStringLiteral("dd.MM.yyyy"));
    case FieldType::Time:
        return storedTime(v).toString(QStringLiteral("HH:mm:ss"));
    case FieldType::DateTime:
        return storedDateTime(v).toString(QStringLiteral("dd.MM.yyyy HH:mm:ss"));
    default:
        break;
    }
    // Number fields end up here, along with text fields that do not hold a string: integers are
    // written plainly and doubles in German form.
    if (const auto *i = std::get_if<qint64>(&v))
        return QString::number(*i);
    if (const auto *d = std::get_if<double>(&v))
        return germanNumber(*d);
    return std::get<QString>(v);
}

} // namespace quendo::store
