/*
 * Renders stored values as the text of audit CSV columns and joins those texts into records.
 * columnText first handles nulls and the date, time and logical field types, then formats numeric
 * columns by their decimals. csvRecord quotes only non-empty text columns.
 */
#include "csvrecord.h"

#include "common/dates.h"
#include "common/money.h"

#include <QDateTime>

namespace quendo::audit {

namespace {

// Reads a value as a double, whatever it holds; a text that parseAmount cannot read counts as 0.
double numberOf(const store::Value &value)
{
    if (const auto *d = std::get_if<double>(&value))
        return *d;
    if (const auto *i = std::get_if<qint64>(&value))
        return double(*i);
    return common::parseAmount(std::get<QString>(value)).value_or(0.0);
}

QString numericText(const AuditColumn &column, const store::Value &value)
{
    // With no decimals, an integer is printed as it is and any other value is rounded to a whole
    // number.
    if (column.accuracy == 0) {
        if (const auto *i = std::get_if<qint64>(&value))
            return QString::number(*i);
        return QString::number(qint64(common::roundTo(numberOf(value), 0)));
    }
    return common::formatAmount(numberOf(value), column.accuracy);
}

// Text is returned as stored, integers as digits and doubles with two decimals. This is the raw
// form used before type-specific handling.
QString storedText(const store::Value &value)
{
    if (const auto *s = std::get_if<QString>(&value))
        return *s;
    if (const auto *i = std::get_if<qint64>(&value))
        return QString::number(*i);
    return common::formatAmount(std::get<double>(value), 2);
}

} // namespace

QString columnText(const AuditColumn &column, const store::Value &value)
{
    if (store::isNull(value))
        return {};
    switch (column.storedAs) {
    case store::FieldType::Date:
        return common::formatDate(QDate::fromString(storedText(value), Qt::ISODate));
    case store::FieldType::Time:
        // Keeps hh:mm:ss, so "14:30:05.123" becomes "14:30:05".
        return storedText(value).left(8);
    case store::FieldType::DateTime:
        return common::formatDateTime(QDateTime::fromString(storedText(value), Qt::ISODateWithMs));
    case store::FieldType::Logical:
        // Any nonzero number gives J, and zero gives N.
        return numberOf(value) != 0.0 ? QStringLiteral("J") : QStringLiteral("N");
    default:
        break;
    }
    if (column.kind == ColumnKind::Numeric)
        return numericText(column, value);
    return storedText(value);
}

QByteArray csvRecord(const QVector<AuditColumn> &columns, const QStringList &texts)
{
    QByteArray record;
    // The loop runs over texts, so columns needs at least as many entries. For example, the text
    // a"b in a text column is written as "a""b", while an empty text is written as nothing.
    for (int i = 0; i < texts.size(); ++i) {
        if (i > 0)
            record += kColumnDelimiter;
        const QString &text = texts.at(i);
        if (columns.at(i).kind == ColumnKind::AlphaNumeric && !text.isEmpty()) {
            QString quoted = text;
            quoted.replace(QLatin1Char(kTextEncapsulator), QStringLiteral("\"\""));
            record += kTextEncapsulator + quoted.toUtf8() + kTextEncapsulator;
        } else {
            record += text.toUtf8();
        }
    }
    record += kRecordDelimiter;
    return record;
}

} // namespace quendo::audit
