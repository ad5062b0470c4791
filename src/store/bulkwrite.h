#pragma once

#include "value.h"

#include <QByteArray>
#include <QString>
#include <QVector>

#include <optional>
#include <unordered_map>

struct sqlite3;
struct sqlite3_stmt;

namespace quendo::store {

class Table;

// A state of a table file: the file itself and the count of write
// transactions committed to it. While a file is in the state a handle read
// its rows in, nobody has written to it since.
struct TableFileState
{
    quint64 device = 0;
    quint64 inode = 0;
    quint32 commits = 0;
    bool valid = false;
    bool operator==(const TableFileState &) const = default;
};

// Writes a whole working copy into a table keyed by its auto-increment field
// (thousands of rows in one save) without loading, locking and re-reading
// each row the way edit/post does. While it lives it holds every row lock of
// the table, so no other handle or process can have a row in edit: the
// construction is refused with RecordLocked when one already has.
//
// Inside a Transaction its writes belong to it like posts do. The handle's
// loaded rows are stale afterwards until it is refreshed (a write-only
// handle has none).
class BulkWrite
{
public:
    BulkWrite(Table &table, const QString &refusedMessage);
    ~BulkWrite();
    BulkWrite(const BulkWrite &) = delete;
    BulkWrite &operator=(const BulkWrite &) = delete;

    enum class Outcome { Inserted, Updated, Unchanged };

    // Removes the row with this key; false when there is none.
    bool remove(qint64 key);
    // values in the table's field order. A positive key of a stored row
    // updates the row where a field differs; any other key inserts a new row
    // that gets the next key. That includes the key of a row that has gone
    // meanwhile: what the caller holds is kept rather than dropped.
    Outcome write(const QVector<Value> &values);
    // The same for a row the caller changed since it read it: without a
    // journal it is written without being read first (a key that has gone
    // is inserted as above). With one the journal needs the stored row's
    // old values: given loaded (the row as the caller read it, in field
    // order), they are journaled without reading the row again, the update
    // made only where the stored row still holds exactly those (compared by
    // the update itself, or known from assumeLoadedAt()); a row changed or
    // removed behind the caller's back, or no loaded values, is read and
    // written as write() does.
    Outcome writeChanged(const QVector<Value> &values, const QVector<Value> *loaded = nullptr);
    // The state of table's file when its rows were last loaded; invalid
    // when there were none, or they were loaded inside a transaction (whose
    // own writes they may show).
    static TableFileState loadedState(const Table &table);
    // The loaded values later given to writeChanged were read with the
    // table's file in state (loadedState()). Called inside the
    // transaction before anything is written: while the file is still in
    // that state, nobody has written since, so the stored rows hold what
    // the caller loaded and their update needs no comparison. Holds until
    // the transaction ends; each row is to be written once.
    void assumeLoadedAt(const TableFileState &state);
    // Sets one field of the stored row with this key and writes the row as
    // write() does, so that a caller changing one field of many rows never
    // loads them itself; false when no row has the key.
    bool setField(qint64 key, int position, const Value &value);
    // The key the last inserted row got.
    qint64 insertedKey() const { return m_insertedKey; }

private:
    std::optional<QVector<Value>> stored(qint64 key);
    // False when no row has the key.
    bool update(qint64 key, const QVector<Value> &values);
    // Updates the row with this key to values where every field still
    // holds what loaded says; false (nothing written) anywhere else.
    bool updateIfStoredAs(qint64 key, const QVector<Value> &values, const QVector<Value> &loaded);
    bool differsFrom(const QVector<Value> &values, const QVector<Value> &loaded) const;
    // Returns the key the new row got.
    qint64 insert(const QVector<Value> &values);
    Outcome insertJournaled(const QVector<Value> &values);
    sqlite3_stmt *statement(sqlite3_stmt *&slot, const QString &sql);
    void followRoute();

    Table &m_table;
    int m_generation = -1;
    sqlite3_stmt *m_read = nullptr;
    sqlite3_stmt *m_update = nullptr;
    sqlite3_stmt *m_insert = nullptr;
    sqlite3_stmt *m_delete = nullptr;
    sqlite3_stmt *m_setField = nullptr;
    // The checked updates by which fields differ from the loaded values
    // ('1' per changed field): a save changes the same few fields of many rows.
    std::unordered_map<QByteArray, sqlite3_stmt *> m_checkedUpdates;
    int m_setFieldPosition = -1;
    int m_key = -1;
    // The statement generation in which the stored rows are known to hold
    // the loaded values; -1 when they are not.
    int m_loadedGeneration = -1;
    qint64 m_insertedKey = 0;
};

} // namespace quendo::store
