#pragma once

#include "store/fielddef.h"
#include "store/value.h"

#include <QPair>
#include <QString>
#include <QStringList>
#include <QVector>

namespace quendo::audit {

// How audit software reads a column.
enum class ColumnKind {
    Numeric,      // digits with decimal comma, accuracy decimals
    AlphaNumeric, // text in double quotes
    Date,         // dd.mm.yyyy
};

struct AuditColumn
{
    QString name;
    QString description; // empty: none
    ColumnKind kind = ColumnKind::AlphaNumeric;
    int accuracy = 0; // decimals of a numeric column
    bool primaryKey = false;
    // How a stored value becomes the column's text.
    store::FieldType storedAs = store::FieldType::Text;
};

// A column of another table this table refers to. The referenced columns are
// that table's primary key, in order; aliases name them where they differ.
struct ForeignKey
{
    QStringList columns;
    QString references;                       // name of the referenced table
    QVector<QPair<QString, QString>> aliases; // (this column, referenced column)
};

// One exported file: its columns in file order (primary key first, as the
// description lists them) and what index.xml says about it.
struct AuditTable
{
    QString fileName; // "Kassenzeilen.csv"
    QString name;     // "Kassenzeilen"
    QString description;
    bool fiscalYearOnly = false; // valid for the fiscal year only
    QVector<AuditColumn> columns;
    QVector<ForeignKey> foreignKeys;
};

// The columns of a stored layout: the fields of the primary index first,
// then the others in table order. extraFirst come before everything (the
// register number of lines from several registers).
QVector<AuditColumn> columnsOf(const QVector<store::FieldDef> &fields, const QVector<store::IndexDef> &indexes,
                               const QVector<AuditColumn> &extraFirst = {});

// Position in the stored row of each column (-1: a column not stored there).
QVector<int> storedPositions(const QVector<AuditColumn> &columns, const QVector<store::FieldDef> &fields);

// The German description of a stored field, empty for one without.
QString fieldDescription(const QString &fieldName);

} // namespace quendo::audit
