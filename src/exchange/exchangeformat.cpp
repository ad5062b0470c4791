/*
 * Converts between stored field values and the fixed-width text slots of the exchange file, in
 * both directions. Four static layouts give each slot's start, width, code and field name: the
 * register record, the line record, a continuation of the line positions, and the account master
 * record. writeSlot fills exactly s.len characters at a pointer the caller places, choosing
 * zero-left-filled numbers and amounts, space-right-filled texts, dd.MM.yyyy dates and J/N
 * logicals by the slot's code; slotText wraps this in a new string. readSlot reverses it for one
 * slot, returning the Value kind the target field type holds, or nullopt when the text breaks the
 * code's format. An amount too wide for its slot throws ExchangeError during writing.
 */
#include "exchangeformat.h"

#include "exchangeerror.h"

#include "common/money.h"

#include <QDate>
#include <QTime>

#include <array>
#include <charconv>
#include <cmath>

namespace quendo::exchange {

using store::FieldType;
using store::Value;

namespace {

// imported is true unless a layout passes false, as several register slots and the line's FIBU
// slot do.
constexpr Slot slot(int pos, int len, Code code, const char *field, bool imported = true)
{
    return Slot{pos, len, code, QLatin1String(field), imported};
}

// The stored text of a value; a number's digits are made in digits (or, for
// a double, in made), so that no string is built for most fields.
QStringView storedView(const Value &value, std::array<char16_t, 24> &digits, QString &made)
{
    if (const auto *text = std::get_if<QString>(&value))
        return *text;
    // to_chars writes ASCII that is widened into digits, so the view points into the caller's
    // array and is valid only while it lives; 24 characters hold any qint64, at most 20 with the
    // sign. -42 gives "-42".
    if (const auto *n = std::get_if<qint64>(&value)) {
        std::array<char, 24> ascii{};
        const auto end = std::to_chars(ascii.data(), ascii.data() + ascii.size(), *n).ptr;
        const auto size = end - ascii.data();
        for (std::ptrdiff_t i = 0; i < size; ++i)
            digits[std::size_t(i)] = char16_t(ascii[std::size_t(i)]);
        return QStringView(digits.data(), size);
    }
    // Rounded to no decimals, so 3.6 gives "4"; the view points into made.
    if (const auto *d = std::get_if<double>(&value)) {
        made = QString::number(*d, 'f', 0);
        return made;
    }
    // Any other alternative, such as an empty value, gives an empty view, which the writers turn
    // into pure fill.
    return {};
}

// Writes text into the width characters at out, line breaks left out: filled
// with fill on the left (or right) when shorter, its first characters when
// longer.
void putPadded(QChar *out, QStringView text, char16_t fill, int width, bool left)
{
    const auto isBreak = [](QChar c) { return c == QLatin1Char('\r') || c == QLatin1Char('\n'); };
    // Only characters that will be written count, so CR and LF take no width when the left fill is
    // measured: "ab\ncd" in width 6 gives "00abcd" with left fill '0', or "abcd  " with right fill
    // ' '.
    qsizetype visible = 0;
    for (QChar c : text)
        visible += isBreak(c) ? 0 : 1;
    int at = 0;
    // When the text is wider than width, width - visible is negative and no fill is put; the copy
    // loop then stops at width.
    if (left)
        for (; at < width - visible; ++at)
            out[at] = QChar(fill);
    for (QChar c : text) {
        if (at >= width)
            break;
        if (!isBreak(c))
            out[at++] = c;
    }
    // Fills the rest so that all width characters are always written.
    for (; at < width; ++at)
        out[at] = QChar(fill);
}

// Text or an empty value counts as 0.0, so such a field is written as a zero amount.
double storedNumber(const Value &value)
{
    if (const auto *d = std::get_if<double>(&value))
        return *d;
    if (const auto *n = std::get_if<qint64>(&value))
        return double(*n);
    return 0.0;
}

// True for a nonzero integer or the exact text "T"; anything else, including "t" or an empty
// value, is written as "N".
bool storedLogical(const Value &value)
{
    if (const auto *n = std::get_if<qint64>(&value))
        return *n != 0;
    if (const auto *text = std::get_if<QString>(&value))
        return *text == QLatin1String("T");
    return false;
}

// The amount with two decimals, before it is filled with "0" to its width.
QString amountText(double value)
{
    const QString text = common::formatAmount(value, 2, false);
    // NaN, infinities and any text wider than kAmountWidth throw, so an oversized amount is never
    // cut short by putPadded.
    if (!std::isfinite(value) || text.size() > kAmountWidth)
        throw ExchangeError(QStringLiteral("Der Betrag %1 passt nicht in die Übergabedatei.").arg(text));
    return text;
}

bool isDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

bool isBlank(QStringView text)
{
    for (QChar c : text)
        if (c != QLatin1Char(' '))
            return false;
    return true;
}

// Precondition: at and at + 1 lie inside text, which readDate, readTime and readCents ensure by
// checking length first; -1 marks a non-digit.
int twoDigits(QStringView text, int at)
{
    if (!isDigit(text[at]) || !isDigit(text[at + 1]))
        return -1;
    return (text[at].unicode() - '0') * 10 + (text[at + 1].unicode() - '0');
}

std::optional<QDate> readDate(QStringView text)
{
    // Only the exact form dd.MM.yyyy is read: "15.03.2024" gives day 15, month 3, century 20 and
    // years 24, so 2024.
    if (text.size() != 10 || text[2] != QLatin1Char('.') || text[5] != QLatin1Char('.'))
        return std::nullopt;
    const int day = twoDigits(text, 0);
    const int month = twoDigits(text, 3);
    const int century = twoDigits(text, 6);
    const int years = twoDigits(text, 8);
    const QDate date(century * 100 + years, month, day);
    // The -1 checks are needed besides isValid: a century of -1 with years 24 gives year -76,
    // which QDate accepts.
    if (day < 0 || month < 0 || century < 0 || years < 0 || !date.isValid())
        return std::nullopt;
    return date;
}

std::optional<QTime> readTime(QStringView text)
{
    // Exactly hh:mm:ss; values such as 24:00:00 or 12:60:00 then fail isValid.
    if (text.size() != 8 || text[2] != QLatin1Char(':') || text[5] != QLatin1Char(':'))
        return std::nullopt;
    const int h = twoDigits(text, 0);
    const int m = twoDigits(text, 3);
    const int s = twoDigits(text, 6);
    const QTime time(h, m, s);
    if (h < 0 || m < 0 || s < 0 || !time.isValid())
        return std::nullopt;
    return time;
}

// Digits after the fill zeros and an optional sign; the fill zeros may stand
// before the sign, as the writer puts them there.
std::optional<std::pair<bool, QStringView>> signedDigits(QStringView text)
{
    // "000-5" skips three zeros, the '-' sets negative, and the digits are "5".
    int i = 0;
    while (i < text.size() && text[i] == QLatin1Char('0'))
        ++i;
    bool negative = false;
    if (i < text.size() && text[i] == QLatin1Char('-')) {
        negative = true;
        ++i;
    }
    const QStringView digits = text.mid(i);
    // Only zeros, such as "0000", read as 0; an empty text or a bare sign such as "000-" is
    // rejected.
    if (digits.isEmpty()) {
        if (negative || text.isEmpty())
            return std::nullopt;
        return std::pair<bool, QStringView>{false, QStringView(u"0")};
    }
    // Any other character, such as a second sign, a space or a comma, fails the whole field.
    for (QChar c : digits)
        if (!isDigit(c))
            return std::nullopt;
    return std::pair<bool, QStringView>{negative, digits};
}

} // namespace

// The register record, built once on the first call as a function-local static. Fixed slots carry
// literal text rather than a field, and no slot covers positions 157 to 169.
const QVector<Slot> &registerSlots()
{
    static const QVector<Slot> layout{
        slot(2, 3, Code::Text, "Kuerzel", false),
        slot(5, 1, Code::Fixed, "J", false),
        slot(6, 11, Code::Number, "Nummer", false),
        slot(17, 11, Code::Number, "HKASNR"),
        slot(28, 11, Code::Number, "KSTNR"),
        slot(39, 11, Code::Number, "KTONR"),
        slot(50, 11, Code::Number, "KASKTONR"),
        slot(61, 40, Code::Text, "Beschreibung"),
        slot(101, 11, Code::Number, "BelegNr"),
        slot(112, 11, Code::Number, "BelegNr2"),
        slot(123, 3, Code::Text, "Waehrung"),
        slot(126, 1, Code::Text, "KZ"),
        slot(127, 1, Code::Logical, "Abschluss", false),
        slot(128, 1, Code::Logical, "Export", false),
        slot(129, 10, Code::Date, "ExportDat"),
        slot(139, 3, Code::Text, "ExportKuerzel"),
        slot(142, 1, Code::Logical, "ExportFibu", false),
        slot(143, 10, Code::Date, "ExportFibuDat"),
        slot(153, 3, Code::Text, "ExportFibuKuerzel"),
        slot(156, 1, Code::Fixed, "N", false),
        slot(170, 1, Code::Logical, "L1"),
        slot(171, 1, Code::Logical, "L2"),
        slot(172, 1, Code::Logical, "L3"),
        slot(173, 1, Code::Logical, "FIBU"),
        slot(174, 1, Code::Logical, "KST"),
        slot(175, 1, Code::Logical, "KTO"),
        slot(176, 20, Code::Amount, "N1"),
        slot(196, 20, Code::Amount, "N2"),
        slot(216, 20, Code::Amount, "N3"),
        slot(236, 11, Code::Number, "Periode"),
        slot(247, 11, Code::Number, "I1"),
        slot(258, 11, Code::Number, "I2"),
        slot(269, 11, Code::Number, "I3"),
        slot(280, 21, Code::SignedAmount, "Vortrag"),
        slot(301, 21, Code::SignedAmount, "Bestand"),
        slot(322, 20, Code::Absolute, "HKBestand"),
        slot(342, 20, Code::Absolute, "EUR1"),
        slot(362, 20, Code::Absolute, "EUR2"),
        slot(382, 10, Code::Date, "Anfang"),
        slot(392, 10, Code::Date, "Ende"),
        slot(402, 10, Code::Date, "D1"),
        slot(412, 10, Code::Date, "D2"),
        slot(422, 11, Code::Number, "STATNR"),
        slot(433, 11, Code::Number, "Bebucht"),
        slot(444, 10, Code::Date, "Datum"),
        slot(454, 8, Code::Time, "Zeit"),
    };
    return layout;
}

// The line record; its slots run without gaps from 2 until Zeit ends at 462.
const QVector<Slot> &lineSlots()
{
    static const QVector<Slot> layout{
        slot(2, 1, Code::Text, "KTOSTAMM"),
        slot(3, 11, Code::Number, "KTONR"),
        slot(14, 11, Code::Number, "Zeile"),
        slot(25, 3, Code::Text, "Kuerzel"),
        slot(28, 10, Code::Date, "Belegdatum"),
        slot(38, 11, Code::Number, "BelegNummer"),
        slot(49, 11, Code::Number, "BelegNummer2"),
        slot(60, 1, Code::Text, "EA"),
        slot(61, 20, Code::Amount, "Vortrag"),
        slot(81, 20, Code::Amount, "Einnahmen"),
        slot(101, 20, Code::Amount, "Ausgaben"),
        slot(121, 11, Code::Number, "GegenKTO"),
        slot(132, 40, Code::Text, "BuchungsText"),
        slot(172, 20, Code::Amount, "Netto"),
        slot(192, 11, Code::Number, "MwStKTO"),
        slot(203, 11, Code::Number, "MwStSchl"),
        slot(214, 1, Code::Text, "MwStSchl2"),
        slot(215, 20, Code::Amount, "MwstSatz"),
        slot(235, 20, Code::Amount, "MwStBetrag"),
        slot(255, 20, Code::Amount, "MwStSatzA"),
        slot(275, 20, Code::Amount, "MwStBetragA"),
        slot(295, 20, Code::Amount, "Brutto"),
        slot(315, 3, Code::Text, "Waehrung"),
        slot(318, 11, Code::Number, "KstNr"),
        slot(329, 1, Code::Logical, "FIBU", false),
        slot(330, 10, Code::Text, "A1"),
        slot(340, 20, Code::Text, "A2"),
        slot(360, 10, Code::Date, "D1"),
        slot(370, 10, Code::Date, "D2"),
        slot(380, 11, Code::Number, "I1"),
        slot(391, 11, Code::Number, "I2"),
        slot(402, 1, Code::Logical, "L1"),
        slot(403, 1, Code::Logical, "L2"),
        slot(404, 20, Code::Amount, "N1"),
        slot(424, 20, Code::Amount, "N2"),
        slot(444, 10, Code::Date, "Datum"),
        slot(454, 8, Code::Time, "Zeit"),
    };
    return layout;
}

// Starts at 462, where the last line slot ends, so these slots continue the line layout's
// positions.
const QVector<Slot> &periodSlots()
{
    static const QVector<Slot> layout{
        slot(462, 10, Code::Date, "SPeriode"),
        slot(472, 11, Code::Number, "BezBelNr"),
    };
    return layout;
}

// Runs without gaps from 2 to 281; KTONR and HKTONR are eight wide, unlike the eleven-wide numbers
// of the other layouts, and every slot keeps imported true.
const QVector<Slot> &masterSlots()
{
    static const QVector<Slot> layout{
        slot(2, 8, Code::Number, "KTONR"),  slot(10, 8, Code::Number, "HKTONR"), slot(18, 2, Code::Number, "KTOART"),
        slot(20, 27, Code::Text, "KBZ"),    slot(47, 60, Code::Text, "LBZ1"),    slot(107, 20, Code::Text, "LBZ2"),
        slot(127, 1, Code::Logical, "KST"), slot(128, 11, Code::Number, "I1"),   slot(139, 11, Code::Number, "I2"),
        slot(150, 1, Code::Logical, "L1"),  slot(151, 1, Code::Logical, "L2"),   slot(152, 20, Code::Amount, "N1"),
        slot(172, 20, Code::Amount, "N2"),  slot(192, 20, Code::Amount, "EUR1"), slot(212, 20, Code::Amount, "EUR2"),
        slot(232, 10, Code::Date, "D1"),    slot(242, 10, Code::Date, "D2"),     slot(252, 11, Code::Number, "Bebucht"),
        slot(263, 10, Code::Date, "Datum"), slot(273, 8, Code::Time, "Zeit"),
    };
    return layout;
}

// s.pos is not used here; out must already point at the slot's start with s.len characters of
// room.
void writeSlot(QChar *out, const Slot &s, const Value &value, FieldType type)
{
    // These back the view storedView returns and live for the whole call, so every putPadded below
    // reads valid memory.
    std::array<char16_t, 24> digits{};
    QString made;
    switch (s.code) {
    case Code::Number:
        // -5 in width 11 gives "000000000-5", with the fill before the sign, which signedDigits
        // reads back.
        putPadded(out, storedView(value, digits, made), u'0', s.len, true);
        return;
    case Code::Text:
        putPadded(out, storedView(value, digits, made), u' ', s.len, false);
        return;
    case Code::Date: {
        // Stored as yyyy-MM-dd.
        const QStringView iso = type == FieldType::Date ? storedView(value, digits, made) : QStringView();
        std::array<char16_t, 10> date{};
        if (iso.size() >= 10) {
            // from maps each output position to an ISO index, -1 being a dot: "2024-03-15" becomes
            // "15.03.2024".
            const std::array<qsizetype, 10> from{8, 9, -1, 5, 6, -1, 0, 1, 2, 3};
            for (std::size_t i = 0; i < date.size(); ++i)
                date[i] = from[i] < 0 ? u'.' : iso[from[i]].unicode();
        }
        // A non-date field type or a shorter text leaves blanks, which readSlot reads back as an
        // empty value.
        putPadded(out, iso.size() >= 10 ? QStringView(date.data(), 10) : QStringView(), u' ', s.len, false);
        return;
    }
    case Code::Time: {
        // left(8) drops the ".zzz" milliseconds that readSlot stores, keeping "hh:mm:ss".
        const QStringView time = type == FieldType::Time ? storedView(value, digits, made).left(8) : QStringView();
        putPadded(out, time, u' ', s.len, false);
        return;
    }
    case Code::Logical:
        putPadded(out, storedLogical(value) ? QStringView(u"J") : QStringView(u"N"), u' ', s.len, false);
        return;
    case Code::Amount:
        // The readers expect a comma with two digits at the very end of this text.
        putPadded(out, amountText(storedNumber(value)), u'0', s.len, true);
        return;
    case Code::SignedAmount: {
        const double v = storedNumber(value);
        // -12.5 gets "-" followed by 12.5 in width len - 1; -0.0 compares >= 0 and gets "+", while
        // NaN gets "-" and then makes amountText throw.
        out[0] = v >= 0 ? QLatin1Char('+') : QLatin1Char('-');
        putPadded(out + 1, amountText(std::fabs(v)), u'0', s.len - 1, true);
        return;
    }
    case Code::Absolute:
        // The sign is dropped, so 7 and -7 are written alike.
        putPadded(out, amountText(std::fabs(storedNumber(value))), u'0', s.len, true);
        return;
    case Code::Fixed:
        // The slot's field name is the content itself, padded with spaces, so the register's "J"
        // and "N" slots always carry those letters.
        for (int i = 0; i < s.len; ++i)
            out[i] = i < s.field.size() ? QChar(s.field.at(i)) : QLatin1Char(' ');
        return;
    }
}

QString slotText(const Slot &s, const Value &value, FieldType type)
{
    // Pre-filled with spaces before writeSlot overwrites its s.len characters.
    QString text(s.len, QLatin1Char(' '));
    writeSlot(text.data(), s, value, type);
    return text;
}

std::optional<qint64> readNumber(QStringView text)
{
    const auto parts = signedDigits(text);
    // At most 18 digits keeps toLongLong from overflowing: 999,999,999,999,999,999 is below the
    // qint64 limit of about 9.22e18.
    if (!parts || parts->second.size() > 18)
        return std::nullopt;
    const qint64 n = parts->second.toLongLong();
    return parts->first ? -n : n;
}

std::optional<double> readAmount(QStringView text)
{
    const qsizetype comma = text.lastIndexOf(QLatin1Char(','));
    // The comma must sit three from the end with two digits after it: "0000012,50" splits into
    // "0000012" and "50", so parseAmount gets "12,50"; "12,5" and "12.50" are rejected.
    if (comma < 0 || comma != text.size() - 3 || !isDigit(text[comma + 1]) || !isDigit(text[comma + 2]))
        return std::nullopt;
    const auto parts = signedDigits(text.left(comma));
    if (!parts)
        return std::nullopt;
    const auto value =
        common::parseAmount(parts->second.toString() + QLatin1Char(',') + text.mid(comma + 1).toString());
    if (!value)
        return std::nullopt;
    return parts->first ? -*value : *value;
}

std::optional<qint64> readCents(QStringView text)
{
    const qsizetype comma = text.lastIndexOf(QLatin1Char(','));
    if (comma < 0 || comma != text.size() - 3 || !isDigit(text[comma + 1]) || !isDigit(text[comma + 2]))
        return std::nullopt;
    const auto parts = signedDigits(text.left(comma));
    // Sixteen digits before the comma still leave room for long sums.
    if (!parts || parts->second.size() > 16)
        return std::nullopt;
    // Exact cents without floating point: "0000123,45" gives 123 * 100 + 45 = 12345, and sixteen
    // digits times 100 stay below 2^63.
    const qint64 cents = parts->second.toLongLong() * 100 + twoDigits(text, int(comma) + 1);
    return parts->first ? -cents : cents;
}

// nullopt marks text that does not match the slot's code, while the default Value stands for an
// empty field; fieldSize limits text only when positive.
std::optional<Value> readSlot(const Slot &s, QStringView text, FieldType type, int fieldSize)
{
    switch (s.code) {
    case Code::Number: {
        const auto n = readNumber(text);
        if (!n)
            return std::nullopt;
        // The integer becomes the kind the target field holds: text for Text or Memo, a double for
        // Number or Currency, a qint64 otherwise.
        switch (type) {
        case FieldType::Text:
        case FieldType::Memo:
            return Value{QString::number(*n)};
        case FieldType::Number:
        case FieldType::Currency:
            return Value{double(*n)};
        default:
            return Value{*n};
        }
    }
    case Code::Text: {
        // Only trailing spaces are trimmed; leading ones stay, and an all-blank slot becomes the
        // default Value.
        qsizetype end = text.size();
        while (end > 0 && text[end - 1] == QLatin1Char(' '))
            --end;
        QString value = text.left(end).toString();
        if (fieldSize > 0 && value.size() > fieldSize)
            value.truncate(fieldSize);
        return value.isEmpty() ? Value{} : Value{value};
    }
    case Code::Date: {
        if (isBlank(text))
            return Value{};
        const auto date = readDate(text);
        if (!date)
            return std::nullopt;
        return Value{date->toString(QStringLiteral("yyyy-MM-dd"))};
    }
    case Code::Time: {
        if (isBlank(text))
            return Value{};
        const auto time = readTime(text);
        if (!time)
            return std::nullopt;
        // Milliseconds are always zero, as the file carries whole seconds only.
        return Value{time->toString(QStringLiteral("hh:mm:ss.zzz"))};
    }
    // Only the exact letters are accepted; a blank logical slot is rejected rather than read as
    // false.
    case Code::Logical:
        if (text == u"J")
            return Value{qint64(1)};
        if (text == u"N")
            return Value{qint64(0)};
        return std::nullopt;
    case Code::Amount:
    // Both read alike, so a '-' after the fill zeros gives a negative value for Absolute too.
    case Code::Absolute: {
        const auto amount = readAmount(text);
        return amount ? std::optional<Value>(Value{*amount}) : std::nullopt;
    }
    case Code::SignedAmount: {
        if (text.isEmpty() || (text[0] != QLatin1Char('+') && text[0] != QLatin1Char('-')))
            return std::nullopt;
        const auto amount = readAmount(text.mid(1));
        // The text after the sign must be unsigned: "-000-5,00" reads as -5 here and is rejected.
        if (!amount || *amount < 0)
            return std::nullopt;
        return Value{text[0] == QLatin1Char('-') ? -*amount : *amount};
    }
    case Code::Fixed:
        // Fixed slots hold no field content, so whatever the text holds, the default Value is
        // returned.
        return Value{};
    }
    return std::nullopt;
}

} // namespace quendo::exchange
