#pragma once

#include "bulkwrite.h"
#include "fielddef.h"
#include "value.h"

#include <QString>
#include <QVector>

#include <memory>

namespace quendo::store {

// The rows of one stored table read front to back, one at a time, in the
// order and filter a Table would show them, without holding the table in
// memory. From the first next() until the end (or destruction) the rows
// come from one read transaction: one consistent state of the file, which
// no writer changes meanwhile. Read-only; errors throw StoreError.
class RowStream
{
public:
    // Opens the table file (TableMissing, NotOurTable, Damaged).
    RowStream(const QString &dir, const QString &tableName);
    ~RowStream();
    RowStream(const RowStream &) = delete;
    RowStream &operator=(const RowStream &) = delete;

    const QVector<FieldDef> &fieldDefs() const;
    int fieldCount() const { return fieldDefs().size(); }
    int fieldPosition(const QString &name) const; // -1 when absent
    QString path() const;

    // Before the first next(): the order of a named index or of field names
    // joined by ";" (empty, and the default: the primary index), and a
    // filter as DataSet takes it.
    void setIndexName(const QString &indexName);
    void setIndexFieldNames(const QString &names);
    void setFilter(const QString &expression);

    // Moves to the next row; false after the last one.
    bool next();
    // The current row's values, after next() gave true; a field is
    // converted when first asked for, so a reader of a few fields of a wide
    // table pays for those only.
    const QVector<Value> &values() const;
    const Value &value(int position) const;
    qint64 rowId() const { return m_rowId; }
    // The state of the table file while its rows were read (invalid for an
    // empty table and on the server): a save compares it with the file's
    // state to tell whether anybody wrote to it since.
    TableFileState loadedState() const;

private:
    void start();

    struct Impl;
    std::unique_ptr<Impl> d;
    mutable QVector<Value> m_values;
    mutable QVector<quint64> m_readIn; // per field: the row it was last read for
    quint64 m_row = 0;
    qint64 m_rowId = 0;
};

} // namespace quendo::store
