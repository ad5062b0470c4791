/*
 * Splits the bytes into lines, decodes each from Windows-1252 and checks every record before any
 * is returned: its kind, its length, its place in the file order and each typed slot of its
 * layout. The stage function gives the order of kinds, and readExchangeFile enforces it using the
 * stage and kind of the record before. Once every line has passed, checkBalance recomputes the
 * register's balance in whole cents from its carried balance and its counted Z lines. Every fault
 * goes through fault, which throws ExchangeError with the line number and the record kind, so the
 * first fault ends the read.
 */
#include "exchangereader.h"

#include "exchangeerror.h"
#include "exchangeformat.h"

#include "common/windows1252.h"

namespace quendo::exchange {

namespace {

QString kindName(QChar kind)
{
    // A printable ASCII kind is shown as itself and any other kind in hex, padded to two digits: a
    // tab gives "0x09".
    if (kind.unicode() >= 0x20 && kind.unicode() < 0x7f)
        return QString(kind);
    return QStringLiteral("0x%1").arg(kind.unicode(), 2, 16, QLatin1Char('0'));
}

// Being noreturn lets callers use it as the end of a path, as after the optional checks in
// checkBalance.
[[noreturn]] void fault(int lineNo, QChar kind, const QString &what)
{
    throw ExchangeError(QStringLiteral("Die Übergabedatei ist fehlerhaft: Zeile %1 (Satzart %2): %3")
                            .arg(lineNo)
                            .arg(kindName(kind), what));
}

QString codeWord(Code code)
{
    // Supplies the last part of the "Das Feld … ist %4." message; any code not listed falls to
    // "kein Betrag".
    switch (code) {
    case Code::Number:
        return QStringLiteral("keine Zahl");
    case Code::Date:
        return QStringLiteral("kein Datum");
    case Code::Time:
        return QStringLiteral("keine Uhrzeit");
    case Code::Logical:
        return QStringLiteral("weder J noch N");
    default:
        return QStringLiteral("kein Betrag");
    }
}

void checkSlots(const QVector<Slot> &layout, const QString &record, int lineNo, QChar kind)
{
    const QStringView text(record);
    for (const Slot &s : layout) {
        // Text and fixed slots have no format to test, so they are not checked here.
        if (s.code == Code::Text || s.code == Code::Fixed)
            continue;
        // Slot positions are 1-based, hence the -1. The result of readSlot serves only as a
        // pass/fail test here. The message gives the inclusive range: pos 10 and len 5 give
        // "Stelle 10-14".
        if (!readSlot(s, text.mid(s.pos - 1, s.len), store::FieldType::Text, 0))
            fault(lineNo, kind,
                  QStringLiteral("Das Feld %1 (Stelle %2-%3) ist %4.")
                      .arg(s.field)
                      .arg(s.pos)
                      .arg(s.pos + s.len - 1)
                      .arg(codeWord(s.code)));
    }
}

// Where a record may stand: the kinds in file order.
int stage(QChar kind)
{
    // Z and Y share stage 1 so that split records can stand among line records. The rule that a Y
    // follows a Z or a Y is added in readExchangeFile. Unknown kinds give -1.
    switch (kind.unicode()) {
    case 'A':
        return 0;
    case 'Z':
    case 'Y':
        return 1;
    case 'K':
        return 2;
    case 'O':
        return 3;
    case 'T':
        return 4;
    default:
        return -1;
    }
}

// A signed amount slot ("+" or "-", then the amount) in cents.
std::optional<qint64> signedCents(QStringView text)
{
    // The sign is required. A negative result from readCents on the rest is refused, so only the
    // leading character decides the sign.
    if (text.isEmpty() || (text[0] != QLatin1Char('+') && text[0] != QLatin1Char('-')))
        return std::nullopt;
    const auto cents = readCents(text.mid(1));
    if (!cents || *cents < 0)
        return std::nullopt;
    return text[0] == QLatin1Char('-') ? -*cents : *cents;
}

QString centsText(qint64 cents)
{
    const qint64 whole = cents / 100;
    // Division truncates toward zero. For -5 this gives whole 0 and rest 5, and number(0) has no
    // sign, so the "-" is added by hand: "-0,05". For -150 it gives "-1,50".
    const qint64 rest = cents < 0 ? -(cents % 100) : cents % 100;
    return (cents < 0 && whole == 0 ? QStringLiteral("-") : QString()) + QString::number(whole) + QLatin1Char(',') +
           QString::number(rest).rightJustified(2, QLatin1Char('0'));
}

// The format carries no control total; what it allows is the register's own
// arithmetic: its carried balance plus the receipts minus the payments of its
// lines (split records only divide a line) must give its balance. A changed
// digit in any of these amounts breaks that. Kept in whole cents: the sum of
// thousands of amounts must not depend on rounding.
void checkBalance(const QVector<ExchangeRecord> &records)
{
    // The order check admits only an A record first, and readExchangeFile calls this only with at
    // least two records, so head is the register record.
    const ExchangeRecord &head = records.first();
    // These are 0-based offsets of 21 characters each, that is positions 280-300 (Vortrag) and
    // 301-321 (Bestand).
    const auto vortrag = signedCents(QStringView(head.text).mid(279, 21));
    const auto bestand = signedCents(QStringView(head.text).mid(300, 21));
    if (!vortrag || !bestand)
        fault(head.lineNo, head.kind, QStringLiteral("Vortrag oder Bestand der Kasse ist kein Betrag."));
    qint64 sum = *vortrag;
    for (const ExchangeRecord &r : records) {
        if (r.kind != QLatin1Char('Z'))
            continue;
        const QStringView text(r.text);
        // The E/A flag sits at position 60 and the deletion flag at position 402. Deleted lines
        // and lines flagged neither E nor A do not move the balance.
        const QChar ea = text[59];
        const bool deleted = text[401] == QLatin1Char('J');
        if (deleted || (ea != QLatin1Char('E') && ea != QLatin1Char('A')))
            continue;
        const auto brutto = readCents(text.mid(294, 20));
        if (!brutto)
            fault(r.lineNo, r.kind, QStringLiteral("Der Betrag Brutto (Stelle 295-314) ist zu groß."));
        // Receipts (E) add to the sum and payments (A) subtract from it.
        const qint64 movement = ea == QLatin1Char('E') ? *brutto : -*brutto;
        // This builtin stores the sum and reports overflow, so a fault is raised before the
        // running total can wrap.
        if (__builtin_add_overflow(sum, movement, &sum))
            fault(r.lineNo, r.kind, QStringLiteral("Die Summe der Beträge ist zu groß."));
    }
    // The comparison is exact to the cent, with no tolerance.
    if (sum != *bestand)
        fault(head.lineNo, head.kind,
              QStringLiteral("Der Bestand der Kasse (%1) stimmt nicht mit Vortrag + Einnahmen - Ausgaben der "
                             "Kassenzeilen (%2) überein.")
                  .arg(centsText(*bestand), centsText(sum)));
}

} // namespace

bool looksLikeExchangeFile(const QByteArray &bytes)
{
    // Only the first byte and the byte right after the first '\n' are tested. A CRLF file passes
    // too, because its '\r' comes before the '\n'. A file with nothing after its first line end
    // fails.
    const qsizetype firstEnd = bytes.indexOf('\n');
    return bytes.startsWith('A') && firstEnd >= 0 && firstEnd + 1 < bytes.size() && bytes.at(firstEnd + 1) == 'Z';
}

QVector<ExchangeRecord> readExchangeFile(const QByteArray &bytes)
{
    if (bytes.isEmpty())
        throw ExchangeError(QStringLiteral("Die Übergabedatei ist leer."));
    QVector<ExchangeRecord> records;
    // This estimates one record per kRecordLength characters plus a two-byte line end.
    records.reserve(int(bytes.size() / (kRecordLength + 2)) + 1);
    int lineNo = 0;
    // current and previous hold the stage and kind of the record before, for the order check
    // below.
    int current = -1; // stage of the record before
    QChar previous;
    qsizetype at = 0;
    while (at < bytes.size()) {
        ++lineNo;
        const qsizetype end = bytes.indexOf('\n', at);
        qsizetype stop = end < 0 ? bytes.size() : end;
        // Removing a CR before the LF makes CRLF and LF line ends both acceptable.
        if (stop > at && bytes.at(stop - 1) == '\r')
            --stop;
        const QString text = common::decodeWindows1252(QByteArrayView(bytes.constData() + at, stop - at));
        // An empty line gets the kind ' ', which stage rejects as unknown.
        const QChar kind = text.isEmpty() ? QChar(u' ') : text.at(0);
        // The last record must end with '\n'. Bytes after the final line end fault here. This
        // check comes after decoding so that the message can name the kind.
        if (end < 0)
            fault(lineNo, kind, QStringLiteral("Die Datei endet mitten in einem Satz."));
        at = end + 1;

        const int s = stage(kind);
        if (s < 0)
            fault(lineNo, kind, QStringLiteral("Unbekannte Satzart."));
        const bool isLine = kind == QLatin1Char('Z') || kind == QLatin1Char('Y');
        // Only line and split records may have the long length.
        const bool lengthOk = text.size() == kRecordLength || (isLine && text.size() == kLongLineRecordLength);
        if (!lengthOk)
            fault(lineNo, kind,
                  QStringLiteral("Der Satz hat %1 statt %2 Zeichen.")
                      .arg(text.size())
                      .arg(isLine && text.size() > kRecordLength ? kLongLineRecordLength : kRecordLength));
        // The first record must be an A, and only a Z may follow the A. After that, stages never
        // go back and no second A is allowed, and a Y needs a Z or a Y before it. A Z Y Z K O T
        // passes, while A Y and A Z K Z fault.
        const bool inOrder =
            (current < 0 && s == 0) || (current == 0 && kind == QLatin1Char('Z')) ||
            (current >= 1 && s >= current && s != 0 &&
             (kind != QLatin1Char('Y') || previous == QLatin1Char('Z') || previous == QLatin1Char('Y')));
        if (!inOrder)
            fault(lineNo, kind, QStringLiteral("Der Satz steht an falscher Stelle."));

        switch (s) {
        case 0:
            checkSlots(registerSlots(), text, lineNo, kind);
            break;
        case 1:
            checkSlots(lineSlots(), text, lineNo, kind);
            // Records of the long length also carry the period slots, which are checked as well.
            if (text.size() == kLongLineRecordLength)
                checkSlots(periodSlots(), text, lineNo, kind);
            break;
        default:
            checkSlots(masterSlots(), text, lineNo, kind);
            break;
        }
        current = s;
        previous = kind;
        records.append(ExchangeRecord{kind, lineNo, text});
    }
    // By the order rules the second record can only be a Z, so this catches a file holding just
    // the A record.
    if (records.size() < 2)
        throw ExchangeError(QStringLiteral("Die Übergabedatei enthält keine Kassenzeilen."));
    // The balance is checked only after every record has passed its own checks.
    checkBalance(records);
    return records;
}

} // namespace quendo::exchange
