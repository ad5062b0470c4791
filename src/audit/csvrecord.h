#pragma once

#include "audittable.h"

#include <QString>
#include <QStringList>
#include <QVector>

namespace quendo::audit {

// The file format every exported table shares and index.xml declares: no
// header line (the description names the columns), ";" between columns,
// CR LF after each record, text in double quotes with inner quotes doubled,
// numbers with decimal comma and no thousands dots, dates dd.mm.yyyy,
// logical values J/N, UTF-8 without byte order mark. An empty value is
// written as nothing, also in text columns.
inline constexpr char kColumnDelimiter = ';';
inline constexpr char kTextEncapsulator = '"';
inline constexpr const char *kRecordDelimiter = "\r\n";

// The text of one stored value in a column.
QString columnText(const AuditColumn &column, const store::Value &value);

// One record from the texts of its columns, the record delimiter included.
QByteArray csvRecord(const QVector<AuditColumn> &columns, const QStringList &texts);

} // namespace quendo::audit
