#pragma once

#include "store/fielddef.h"
#include "store/value.h"

#include <QLatin1String>
#include <QString>
#include <QStringView>
#include <QVector>

#include <optional>

namespace quendo::exchange {

// The exchange file: fixed-width records of one byte per character, each
// ended by CR LF. The first character names the record kind.
inline constexpr int kRecordLength = 461;
// Line and split records of a line table that has the statistical period.
inline constexpr int kLongLineRecordLength = 482;
inline constexpr int kAmountWidth = 20;

enum class Code {
    Number,       // filled on the left with "0", cut to the first characters
    Text,         // filled on the right with blanks, cut on the right
    Date,         // dd.mm.yyyy or blanks
    Time,         // hh:mm:ss or blanks
    Logical,      // "J" or "N"
    Amount,       // two decimals, decimal comma, filled on the left with "0"
    SignedAmount, // "+" or "-", then the absolute value as an amount
    Absolute,     // the absolute value as an amount (the sign is lost)
    Fixed,        // the constant text of the slot
};

// One field of a record: 1-based position, width, code and the table field
// it carries (the constant text for Fixed). imported is false for the
// fields the receiving installation sets itself.
struct Slot
{
    int pos;
    int len;
    Code code;
    QLatin1String field;
    bool imported = true;
};

const QVector<Slot> &registerSlots(); // A record
const QVector<Slot> &lineSlots();     // Z and Y records, first 461 characters
const QVector<Slot> &periodSlots();   // the 21 characters of the long form
const QVector<Slot> &masterSlots();   // K, O and T records

// ---- writing --------------------------------------------------------------------

// The text a slot shows for a stored value of the given field type. Throws
// ExchangeError when an amount does not fit its width (cutting it would
// change the amount).
QString slotText(const Slot &slot, const store::Value &value, store::FieldType type);
// The same text written into the slot.len characters at out.
void writeSlot(QChar *out, const Slot &slot, const store::Value &value, store::FieldType type);

// ---- reading --------------------------------------------------------------------

// Zeros, an optional minus sign, digits: "00000004711", "000000000-3".
std::optional<qint64> readNumber(QStringView text);
// Zeros, an optional minus sign, digits, a comma, two digits.
std::optional<double> readAmount(QStringView text);
// The same text in whole cents, read digit by digit so that sums of many
// amounts stay exact; nothing when it is no amount or does not fit.
std::optional<qint64> readCents(QStringView text);

// The value a slot's text gives for a table field of that type; nullopt when
// the text is not what the code allows. Blank dates and times give an empty
// value, texts lose the blanks they were filled with.
std::optional<store::Value> readSlot(const Slot &slot, QStringView text, store::FieldType type, int fieldSize);

} // namespace quendo::exchange
