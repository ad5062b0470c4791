/*
 * Field reads and writes one column of a DataSet, addressed by a dataset pointer and a position.
 * Each getter fetches the stored Value through DataSet::value on every call and converts it to the
 * requested C++ type. Each setter converts its argument against the field's own FieldDef with
 * valueFromVariant or valueFromText, then writes the result with DataSet::setValue. A conversion
 * that fails throws StoreError BadValue instead of storing anything.
 */
#include "field.h"

#include "convert.h"
#include "dataset.h"
#include "storeerror.h"

namespace quendo::store {

namespace {

// Always throws. The message carries the field name, the field's type name and the rejected input
// shown as text.
[[noreturn]] void badValue(const DataSet *ds, const FieldDef &def, const QString &what)
{
    throw StoreError(StoreError::Kind::BadValue, ds->displayName(),
                     QStringLiteral("Ungültiger Wert für Feld %1 (%2): %3").arg(def.name, fieldTypeName(def.type), what));
}

} // namespace

const FieldDef &Field::def() const
{
    return m_dataSet->fieldDefs().at(m_position);
}

bool Field::isNull() const
{
    return store::isNull(m_dataSet->value(m_position));
}

QString Field::asString() const
{
    return valueToText(def(), m_dataSet->value(m_position));
}

qint64 Field::asInteger() const
{
    // Integers are returned unchanged. A double is returned only when truncatedInteger gives a
    // result; otherwise BadValue is thrown, with the number formatted by germanNumber.
    const Value v = m_dataSet->value(m_position);
    if (const auto *i = std::get_if<qint64>(&v))
        return *i;
    if (const auto *d = std::get_if<double>(&v)) {
        if (auto i = truncatedInteger(*d))
            return *i;
        badValue(m_dataSet, def(), germanNumber(*d));
    }
    // Text is parsed as if the field were Integer. Blank or whitespace-only text and a parsed null
    // both read as 0, while unparsable text throws.
    if (const auto *s = std::get_if<QString>(&v)) {
        if (s->trimmed().isEmpty())
            return 0;
        FieldDef asInt{def().name, FieldType::Integer};
        auto r = valueFromText(asInt, *s);
        if (!r)
            badValue(m_dataSet, def(), *s);
        return store::isNull(*r) ? 0 : std::get<qint64>(*r);
    }
    // Any other stored alternative reads as 0 without an error.
    return 0;
}

double Field::asFloat() const
{
    const Value v = m_dataSet->value(m_position);
    if (const auto *i = std::get_if<qint64>(&v))
        return double(*i);
    if (const auto *d = std::get_if<double>(&v))
        return *d;
    // This follows the same rules as asInteger, but parses as Number, so fractional text keeps its
    // fraction.
    if (const auto *s = std::get_if<QString>(&v)) {
        if (s->trimmed().isEmpty())
            return 0.0;
        FieldDef asNum{def().name, FieldType::Number};
        auto r = valueFromText(asNum, *s);
        if (!r)
            badValue(m_dataSet, def(), *s);
        return store::isNull(*r) ? 0.0 : std::get<double>(*r);
    }
    return 0.0;
}

bool Field::asBoolean() const
{
    const Value v = m_dataSet->value(m_position);
    if (const auto *i = std::get_if<qint64>(&v))
        return *i != 0;
    if (const auto *d = std::get_if<double>(&v))
        return *d != 0.0;
    if (const auto *s = std::get_if<QString>(&v)) {
        // Unlike asInteger and asFloat, text that fails to parse as Logical reads as false instead
        // of throwing.
        FieldDef asBool{def().name, FieldType::Logical};
        auto r = valueFromText(asBool, *s);
        return r && !store::isNull(*r) && std::get<qint64>(*r) != 0;
    }
    return false;
}

QDate Field::asDate() const
{
    const Value v = m_dataSet->value(m_position);
    // For Text fields the string is parsed as a Date. A non-string value or unparsable text gives
    // an invalid QDate.
    if (def().type == FieldType::Text) {
        auto r = valueFromText(FieldDef{def().name, FieldType::Date}, std::get_if<QString>(&v) ? std::get<QString>(v) : QString());
        return r ? storedDate(*r) : QDate();
    }
    return storedDate(v);
}

QTime Field::asTime() const
{
    return storedTime(m_dataSet->value(m_position));
}

QDateTime Field::asDateTime() const
{
    const Value v = m_dataSet->value(m_position);
    // A Date field has no time part, so it is widened to midnight of that day.
    if (def().type == FieldType::Date)
        return QDateTime(storedDate(v), QTime(0, 0));
    return storedDateTime(v);
}

void Field::setString(const QString &text)
{
    // The text is parsed by the field's own type, so whatever valueFromText accepts for that type
    // decides what is stored.
    auto v = valueFromText(def(), text);
    if (!v)
        badValue(m_dataSet, def(), text);
    m_dataSet->setValue(m_position, *v);
}

void Field::setInteger(qint64 v)
{
    auto r = valueFromVariant(def(), QVariant::fromValue(v));
    if (!r)
        badValue(m_dataSet, def(), QString::number(v));
    m_dataSet->setValue(m_position, *r);
}

void Field::setFloat(double v)
{
    auto r = valueFromVariant(def(), QVariant(v));
    if (!r)
        badValue(m_dataSet, def(), germanNumber(v));
    m_dataSet->setValue(m_position, *r);
}

void Field::setBoolean(bool v)
{
    auto r = valueFromVariant(def(), QVariant(v));
    if (!r)
        badValue(m_dataSet, def(), v ? QStringLiteral("True") : QStringLiteral("False"));
    m_dataSet->setValue(m_position, *r);
}

void Field::setDate(const QDate &d)
{
    // An invalid date clears the field rather than being converted. setTime and setDateTime do the
    // same.
    if (!d.isValid()) {
        clear();
        return;
    }
    auto r = valueFromVariant(def(), QVariant(d));
    if (!r)
        badValue(m_dataSet, def(), d.toString(QStringLiteral("dd.MM.yyyy")));
    m_dataSet->setValue(m_position, *r);
}

void Field::setTime(const QTime &t)
{
    if (!t.isValid()) {
        clear();
        return;
    }
    auto r = valueFromVariant(def(), QVariant(t));
    if (!r)
        badValue(m_dataSet, def(), t.toString());
    m_dataSet->setValue(m_position, *r);
}

void Field::setDateTime(const QDateTime &dt)
{
    if (!dt.isValid()) {
        clear();
        return;
    }
    auto r = valueFromVariant(def(), QVariant(dt));
    if (!r)
        badValue(m_dataSet, def(), dt.toString());
    m_dataSet->setValue(m_position, *r);
}

void Field::clear()
{
    // Writes a default-constructed Value, whatever the field's type.
    m_dataSet->setValue(m_position, Value{});
}

} // namespace quendo::store
