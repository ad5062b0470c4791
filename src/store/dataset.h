#pragma once

#include "field.h"
#include "fielddef.h"
#include "filterexpr.h"
#include "storeerror.h"
#include "value.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QString>
#include <QTime>
#include <QVariant>
#include <QVariantList>
#include <QVector>

#include <functional>
#include <memory>
#include <optional>

namespace quendo::store {

enum class DataSetState { Inactive, Browse, Edit, Insert, SetKey };

struct LocateOptions
{
    bool caseInsensitive = false;
    bool partialKey = false; // text values match at the start of the field
};

// Position of a row that survives reordering and filtering while the row exists.
struct Bookmark
{
    qint64 rowId = 0;
    bool valid() const { return rowId != 0; }
};

// The navigational cursor shared by stored tables, in-memory tables and query
// results: an ordered, optionally filtered view of rows, one of them current,
// with an edit buffer for the current row.
class DataSet
{
public:
    using Handler = std::function<void(DataSet &)>;

    DataSet();
    virtual ~DataSet();
    DataSet(const DataSet &) = delete;
    DataSet &operator=(const DataSet &) = delete;

    // Events. A handler may throw Abort to cancel the operation silently
    // (before-insert, before-post, before-delete) or StoreError to fail it.
    Handler beforeInsert;
    Handler afterInsert;
    Handler beforePost;
    Handler afterPost;
    Handler beforeDelete;
    // After the row is gone from the file / when the delete failed after
    // before-delete ran: lets a handler finish or undo what it prepared.
    Handler afterDelete;
    Handler deleteFailed;
    Handler afterOpen;

    virtual void open() = 0;
    virtual void close();
    bool isOpen() const { return m_state != DataSetState::Inactive; }
    DataSetState state() const { return m_state; }
    // Path or name used in error messages.
    virtual QString displayName() const = 0;

    // Structure
    const QVector<FieldDef> &fieldDefs() const { return m_fieldDefs; }
    int fieldCount() const { return m_fieldDefs.size(); }
    Field field(int position);
    Field fieldByName(const QString &name); // StoreError FieldMissing when absent
    std::optional<Field> findField(const QString &name);
    int fieldPosition(const QString &name) const; // -1 when absent
    virtual QVector<IndexDef> indexDefs() const { return m_indexDefs; }

    // Rows in the current order and filter
    int recordCount() const;
    bool isEmpty() const { return recordCount() == 0; }
    int recNo() const { return m_pos + 1; } // 1-based, 0 when empty

    void first();
    void next();
    void prior();
    void last();
    bool eof() const { return m_eof; }
    bool bof() const { return m_bof; }

    Bookmark bookmark() const;
    bool bookmarkValid(const Bookmark &b) const;
    void gotoBookmark(const Bookmark &b); // StoreError BadState when the row is gone

    // Order: field names joined by ";" or a named index; empty = primary index
    // (stored tables) or insertion order (in-memory tables).
    void setIndexFieldNames(const QString &names);
    void setIndexName(const QString &indexName);
    QString indexFieldNames() const { return m_orderFields.join(';'); }
    QString indexName() const { return m_indexName; }

    // Exact match on the leading fields of the current order.
    bool findKey(const QVariantList &values);
    // Key buffer: setKey(), then write the key fields, then gotoKey() finds an
    // exact match on the first field of the current order.
    void setKey();
    bool gotoKey();

    bool locate(const QString &fieldNames, const QVariantList &values, LocateOptions options = {});

    // Filter: comparisons of fields with literals joined by "and"/"or",
    // parentheses, "not", bare logical fields (see filterexpr.h).
    void setFilter(const QString &expression);
    QString filter() const { return m_filterText; }
    void setFiltered(bool on);
    bool isFiltered() const { return m_filtered; }

    // Changes
    void edit();
    void append();
    void insert();
    // Returns false when a before-post handler aborted; the row stays in edit.
    bool post();
    void cancel();
    // Returns false when a before-delete handler aborted.
    bool deleteRecord();
    // Re-reads rows (stored tables: from the file) keeping the current row.
    virtual void refresh();

    // Value access used by Field
    Value value(int position) const;
    void setValue(int position, const Value &v);
    bool isModified() const { return m_modified; }

protected:
    struct Row
    {
        qint64 rowId = 0;
        QVector<Value> values;
    };

    // Backends: load the rows that match the current order and filter.
    virtual QVector<Row> loadRows() = 0;
    // Persist; fills in the row id and auto-increment fields.
    virtual void storeInsert(Row &row) = 0;
    virtual void storeUpdate(const Row &before, const Row &after) = 0;
    virtual void storeDelete(const Row &row) = 0;
    // Row locks for edit; default: none.
    virtual void lockRow(qint64 /*rowId*/) {}
    virtual void unlockRow(qint64 /*rowId*/) {}
    // Fresh copy of a row before edit (stored tables re-read it); nullopt = gone.
    virtual std::optional<Row> rereadRow(const Row &row) { return row; }

    // For backends
    virtual bool isReadOnly() const { return false; }
    // In-memory tables keep the order rows were loaded in until asked otherwise.
    bool m_defaultToPrimaryOrder = true;
    void setStructure(QVector<FieldDef> fields, QVector<IndexDef> indexes);
    void activate(); // after the structure is set: load rows, go to first, run afterOpen
    static const QVector<Row> &rowsOf(const DataSet &ds) { return ds.m_rows; }
    QStringList orderFields() const { return m_orderFields; }
    bool orderCaseInsensitive() const { return m_orderCaseInsensitive; }
    const FilterExpr *activeFilter() const;
    void ensureBrowse(const char *operation) const;
    void ensureWritable() const;
    void ensureOpen(const char *operation) const;
    [[noreturn]] void fail(StoreError::Kind kind, const QString &message) const;
    Value convertForField(int position, const QVariant &v) const;
    int compareRows(const Row &a, const Row &b) const;
    void sortRows(QVector<Row> &rows) const;

private:
    void reload(qint64 keepRowId);
    void applyIndexFieldNames(const QStringList &fields);
    void applyIndexName(const QString &indexName);
    void checkBrowseMode();
    void placeRow(Row row, int hint);
    void removeAt(int pos);
    int findPrefix(const QVector<Value> &values, int count, bool partial) const;
    void positionOnRowId(qint64 rowId);
    void setPos(int pos);
    void beginInsert(int position);
    void checkRequired() const;
    int lookupRowId(qint64 rowId);
    bool matchRow(const Row &row, const QVector<int> &positions, const QVector<Value> &values,
                  LocateOptions options) const;

    DataSetState m_state = DataSetState::Inactive;
    QVector<FieldDef> m_fieldDefs;
    QVector<IndexDef> m_indexDefs;
    QHash<QString, int> m_fieldByName;
    QHash<QString, int> m_fieldByUpperName;

    QVector<Row> m_rows;
    QHash<qint64, int> m_posByRowId;
    bool m_posIndexValid = false;
    int m_pos = -1;
    bool m_eof = true;
    bool m_bof = true;

    Row m_buffer;       // edit/insert buffer
    Row m_beforeEdit;   // row as it was when edit began
    Row m_keyBuffer;    // setKey buffer
    DataSetState m_stateBeforeKey = DataSetState::Browse;
    bool m_modified = false;
    int m_insertPos = -1;

    QStringList m_orderFields;
    QVector<int> m_orderPositions;
    bool m_orderCaseInsensitive = false;
    QString m_indexName;

    QString m_filterText;
    bool m_filtered = false;
    std::unique_ptr<FilterExpr> m_filterExpr;
};

} // namespace quendo::store
