#pragma once

#include <QString>
#include <QStringList>
#include <QVector>

namespace quendo::store {

enum class FieldType {
    Text,     // size = width in characters
    Integer,
    SmallInt,
    Number,   // floating point
    Currency, // floating point, money
    Logical,
    Date,
    Time,
    DateTime,
    AutoInc,  // unique number given by the table on append
    Memo,     // text without width
};

struct FieldDef
{
    QString name;
    FieldType type = FieldType::Text;
    int size = 0;
    bool required = false;
};

struct IndexDef
{
    QString name;
    QStringList fields;
    bool primary = false;          // at most one; implies unique
    bool caseInsensitive = false;  // text fields compare without letter case
    bool unique = false;
};

struct TableDef
{
    QVector<FieldDef> fields;
    QVector<IndexDef> indexes;
};

QString fieldTypeName(FieldType type);

} // namespace quendo::store
