/*
 * Writes many rows into a table keyed by its auto-increment field, without the per-row edit/post
 * cycle. The constructor checks that the table is open, browsing and has a counter field, then
 * takes every row lock, through the server when the table has one and locally otherwise; the
 * destructor releases them. Each write first calls followRoute, so statements cached in an older
 * statement generation are dropped. Rows then go to the server or through cached SQLite statements
 * by rowid, and each change passes through journaled or withJournal with its old and new values.
 * write reads and compares the stored row first; writeChanged can skip that read by using the
 * caller's loaded values, either in a checked UPDATE or through the generation recorded by
 * assumeLoadedAt.
 */
#include "bulkwrite.h"

#include "sqlitefile.h"
#include "table.h"
#include "tableimpl.h"

#include <sqlite3.h>

namespace quendo::store {

using namespace sqlitefile;

BulkWrite::BulkWrite(Table &table, const QString &refusedMessage) : m_table(table)
{
    // Both checks are needed because d holds the connection, columns, locks and journal that every
    // method below relies on.
    if (!table.isOpen() || !table.d)
        throw StoreError(StoreError::Kind::BadState, table.path(), QStringLiteral("Die Tabelle ist nicht geöffnet"));
    if (table.state() != DataSetState::Browse)
        throw StoreError(StoreError::Kind::BadState, table.path(), QStringLiteral("Die Tabelle ist in Bearbeitung"));
    // m_key is the field index of the auto-increment column. Every statement below leaves it out
    // of the written columns and uses the key as rowid instead.
    m_key = table.d->autoIncPosition;
    if (m_key < 0)
        throw StoreError(StoreError::Kind::BadState, table.path(), QStringLiteral("Die Tabelle hat kein Zählerfeld"));
    // Locks are taken last, after all checks. A throwing constructor never runs the destructor, so
    // any earlier refusal leaves nothing locked.
    if (table.d->server)
        table.d->server->locks().lockAll(refusedMessage);
    else
        table.d->locks.lockAll(refusedMessage);
}

BulkWrite::~BulkWrite()
{
    // This repeats the constructor's server-or-local choice, so the same lock set that was taken
    // is released.
    if (m_table.d && m_table.d->server)
        m_table.d->server->locks().unlockAll();
    else if (m_table.d)
        m_table.d->locks.unlockAll();
}

// The statements live in the handle's cache, which a transaction's begin,
// commit or rollback empties; they are prepared again on the connection the
// handle uses now.
void BulkWrite::followRoute()
{
    // Statements stay cached across calls while the generation matches. All five slots and the
    // checked updates are cleared together because any of them may point into the emptied cache.
    // m_loadedGeneration needs no reset here: it is compared with the current generation wherever
    // it is used.
    if (m_table.d->statementGeneration != m_generation) {
        m_read = m_update = m_insert = m_delete = m_setField = nullptr;
        m_checkedUpdates.clear();
        m_generation = m_table.d->statementGeneration;
    }
}

sqlite3_stmt *BulkWrite::statement(sqlite3_stmt *&slot, const QString &sql)
{
    // update() and insert() ignore the return value and use the slot afterwards, so cached has to
    // store the prepared statement in the slot passed by reference.
    return m_table.d->cached(slot, sql);
}

// Returns every field in the table's field order, or nullopt when no row has the key. The row
// comes from the server when there is one, otherwise from the table's reread statement run by
// rowid.
std::optional<QVector<Value>> BulkWrite::stored(qint64 key)
{
    Table::Impl &d = *m_table.d;
    if (d.server)
        return d.server->row(key);
    sqlite3_stmt *read = statement(m_read, d.rereadSql);
    // The guard lives until the function returns, which is after rowValues has read the current
    // row's columns.
    StmtReset reset(read);
    bindInt64(read, 1, key, d.path);
    if (step(read, d.path, QStringLiteral("Lesen")) != SQLITE_ROW)
        return std::nullopt;
    return rowValues(read, m_table.fieldDefs());
}

// Reads the whole row once. It returns true without writing when the field already holds the
// value, and false only when the key is missing.
bool BulkWrite::setField(qint64 key, int position, const Value &value)
{
    Table::Impl &d = *m_table.d;
    followRoute();
    // One read serves the comparison and the journal's old values.
    const std::optional<QVector<Value>> before = stored(key);
    if (!before)
        return false;
    if (valuesEqual(before->at(position), value, false))
        return true;
    QVector<Value> after = *before;
    after[position] = value;
    // The cached one-column statement has the column name built into it. Switching position
    // therefore prepares a new one: setField on column 2 and then on column 5 prepares twice,
    // while many calls on column 5 reuse one statement.
    if (position != m_setFieldPosition) {
        m_setField = nullptr;
        m_setFieldPosition = position;
    }
    // The server is sent the whole new row, with only the changed position listed. Old values are
    // handed to the journal only when a journal exists.
    if (d.server) {
        d.journaled([&] { d.server->update(key, {position}, after); }, m_table.fieldDefs(), journal::Action::Change,
                    d.journal ? &*before : nullptr, &after);
        return true;
    }
    // Only the one column is written, so the indexes of the others stay untouched.
    sqlite3_stmt *stmt = statement(m_setField, QStringLiteral("UPDATE ") + d.data() + QStringLiteral(" SET ") +
                                                   d.columns.at(position) + QStringLiteral("=? WHERE rowid=?"));
    d.journaled(
        [&] {
            StmtReset reset(stmt);
            bindValue(stmt, 1, value, d.path);
            bindInt64(stmt, 2, key, d.path);
            step(stmt, d.path, QStringLiteral("Datensatz speichern"));
        },
        m_table.fieldDefs(), journal::Action::Change, d.journal ? &*before : nullptr, &after);
    return true;
}

// The stored row is read only when a journal needs its old values; a missing key then returns
// false before anything is journaled. Otherwise removal is judged by a count of exactly one
// removed row.
bool BulkWrite::remove(qint64 key)
{
    Table::Impl &d = *m_table.d;
    followRoute();
    std::optional<QVector<Value>> before;
    if (d.journal) {
        before = stored(key);
        if (!before)
            return false;
    }
    bool removed = false;
    d.journaled(
        [&] {
            if (d.server) {
                removed = d.server->remove(key) == 1;
                return;
            }
            sqlite3_stmt *stmt = statement(m_delete, d.deleteSql);
            StmtReset reset(stmt);
            bindInt64(stmt, 1, key, d.path);
            step(stmt, d.path, QStringLiteral("Datensatz löschen"));
            // sqlite3_changes64 counts the rows changed by the last statement on d.db, so a key
            // that has already gone yields 0 and false.
            removed = sqlite3_changes64(d.db) == 1;
        },
        m_table.fieldDefs(), journal::Action::Delete, before ? &*before : nullptr, nullptr);
    return removed;
}

// Example: a key of 0 or an empty key field inserts. Key 17, stored and differing in some field,
// updates. Key 17 stored and equal in every other field returns Unchanged. Key 17 no longer stored
// inserts a new row with a new key, not 17.
BulkWrite::Outcome BulkWrite::write(const QVector<Value> &values)
{
    Table::Impl &d = *m_table.d;
    const QVector<FieldDef> &defs = m_table.fieldDefs();
    const int n = defs.size();
    // A wrong field count throws here; writeChanged hands such rows on to this method, so they
    // throw as well.
    if (values.size() != n)
        throw StoreError(StoreError::Kind::BadState, d.path, QStringLiteral("Falsche Anzahl von Feldern"));

    followRoute();
    // get_if yields null when the key field holds no qint64, and that case takes the insert path.
    const auto *key = std::get_if<qint64>(&values.at(m_key));
    bool stored = false;
    bool same = true;
    std::optional<QVector<Value>> before;
    // With a journal or a server, the whole row is fetched through stored(). Otherwise the reread
    // statement's columns are compared in place, without building a vector.
    if (key && *key > 0 && (d.journal || d.server)) {
        // The journal needs the whole stored row anyway.
        before = this->stored(*key);
        stored = before.has_value();
        for (int i = 0; stored && i < n && same; ++i)
            same = i == m_key || valuesEqual(before->at(i), values.at(i), false);
    } else if (key && *key > 0) {
        sqlite3_stmt *read = statement(m_read, d.rereadSql);
        {
            StmtReset reset(read);
            bindInt64(read, 1, *key, d.path);
            stored = step(read, d.path, QStringLiteral("Lesen")) == SQLITE_ROW;
            for (int i = 0; stored && i < n && same; ++i)
                same = i == m_key || valuesEqual(columnValue(read, i, defs.at(i).type), values.at(i), false);
        }
    }
    if (stored) {
        if (same)
            return Outcome::Unchanged;
        d.journaled(
            [&] {
                // A missing row here means it vanished after the read above. Unlike a key the read
                // already found missing, this case throws instead of inserting.
                if (!update(*key, values))
                    throw StoreError(StoreError::Kind::RecordDeleted, d.path,
                                     QStringLiteral("Der Datensatz wurde inzwischen von einem anderen Benutzer "
                                                    "gelöscht und kann nicht gespeichert werden"));
            },
            defs, journal::Action::Change, before ? &*before : nullptr, &values);
        return Outcome::Updated;
    }
    // Reached for a missing or non-positive key and for a key with no stored row.
    return insertJournaled(values);
}

// A wrong size or a non-positive key goes straight to write(). Without a journal the update is
// tried blind and falls back to an insert. With a journal and usable loaded values (local tables
// only), the update and its journal entry happen inside withJournal, and the loaded values serve
// as the old ones.
BulkWrite::Outcome BulkWrite::writeChanged(const QVector<Value> &values, const QVector<Value> *loaded)
{
    Table::Impl &d = *m_table.d;
    const int n = m_table.fieldDefs().size();
    if (values.size() != n)
        return write(values);
    const auto *key = std::get_if<qint64>(&values.at(m_key));
    if (!key || *key <= 0)
        return write(values);
    followRoute();
    if (!d.journal) {
        if (update(*key, values))
            return Outcome::Updated;
        return insertJournaled(values);
    }
    // (On the server the stored row is read for the journal, as write() does.)
    if (loaded && loaded->size() == n && !d.server) {
        bool updated = false;
        d.withJournal([&] {
            // Example: assumeLoadedAt recorded generation 5, the generation is still 5 and one
            // field differs, so the plain update runs. If no field differs, updateIfStoredAs
            // returns false and write() below reads the row, possibly returning Unchanged.
            updated = m_loadedGeneration == d.statementGeneration && differsFrom(values, *loaded)
                          ? update(*key, values)
                          : updateIfStoredAs(*key, values, *loaded);
            // What the update found stored is exactly what the caller
            // loaded: those are the old values.
            if (updated)
                d.writeJournal(m_table.fieldDefs(), journal::Action::Change, loaded, &values);
        });
        if (updated)
            return Outcome::Updated;
    }
    // Also reached when the checked update found the row changed or gone. write() then reads it
    // and updates it or inserts it.
    return write(values);
}

TableFileState BulkWrite::loadedState(const Table &table)
{
    // A table without an implementation gives a default state whose valid is false.
    return table.d ? table.d->loadedState : TableFileState{};
}

void BulkWrite::assumeLoadedAt(const TableFileState &state)
{
    Table::Impl &d = *m_table.d;
    followRoute();
    // This is cleared first, so a call whose conditions fail also withdraws an earlier assumption;
    // on a server the assumption is never made.
    m_loadedGeneration = -1;
    if (d.server)
        return;
    // Only a transaction keeps other writers off until the rows are written.
    if (state.valid && sqlite3_get_autocommit(d.db) == 0 && d.fileState() == state)
        m_loadedGeneration = d.statementGeneration;
}

// Returns true at the first non-key field that journal::differs reports as changed; callers ensure
// loaded has as many fields as values.
bool BulkWrite::differsFrom(const QVector<Value> &values, const QVector<Value> &loaded) const
{
    for (int i = 0; i < values.size(); ++i)
        if (i != m_key && journal::differs(loaded.at(i), values.at(i)))
            return true;
    return false;
}

bool BulkWrite::updateIfStoredAs(qint64 key, const QVector<Value> &values, const QVector<Value> &loaded)
{
    Table::Impl &d = *m_table.d;
    const int n = values.size();
    // One '0' or '1' per field, e.g. "0010" for four fields where only field 2 changed. It is the
    // key under which the matching statement is cached.
    QByteArray changed(n, '0');
    bool any = false;
    for (int i = 0; i < n; ++i) {
        if (i != m_key && journal::differs(loaded.at(i), values.at(i))) {
            changed[i] = '1';
            any = true;
        }
    }
    // Nothing to write as far as the caller knows; whether the stored row
    // agrees takes reading it.
    if (!any)
        return false;
    auto known = m_checkedUpdates.find(changed);
    sqlite3_stmt *stmt = known != m_checkedUpdates.end() ? known->second : nullptr;
    if (!stmt) {
        // Every field is written as the plain update writes it and compared
        // with IS (NULL matches NULL); a field the caller left as loaded is
        // compared with the parameter that writes it, a changed one with
        // its loaded value in a parameter of its own after the key.
        QStringList sets, checks;
        int p = 0;
        for (int i = 0; i < n; ++i)
            if (i != m_key)
                sets.append(d.columns.at(i) + QStringLiteral("=?%1").arg(++p));
        const int keyParam = ++p;
        p = 0;
        int extra = keyParam;
        for (int i = 0; i < n; ++i) {
            if (i == m_key)
                continue;
            ++p;
            // Example with key field 0 and mask "0010": SET c1=?1,c2=?2,c3=?3 WHERE rowid=?4 AND
            // c1 IS ?1 AND c2 IS ?5 AND c3 IS ?3. An unchanged field reuses its SET parameter, so
            // only changed fields add parameters.
            checks.append(d.columns.at(i) + QStringLiteral(" IS ?%1").arg(changed.at(i) == '1' ? ++extra : p));
        }
        stmt =
            d.statement(QStringLiteral("UPDATE ") + d.data() + QStringLiteral(" SET ") + sets.join(QLatin1Char(',')) +
                        QStringLiteral(" WHERE rowid=?%1 AND ").arg(keyParam) + checks.join(QStringLiteral(" AND ")));
        // Kept until followRoute clears the map in a new generation.
        m_checkedUpdates.emplace(changed, stmt);
    }
    StmtReset reset(stmt);
    int k = 1;
    for (int i = 0; i < n; ++i)
        if (i != m_key)
            bindValue(stmt, k++, values.at(i), d.path);
    bindInt64(stmt, k++, key, d.path);
    // Loaded values are bound in field order, the same order in which their extra parameter
    // numbers were handed out above.
    for (int i = 0; i < n; ++i)
        if (changed.at(i) == '1')
            bindValue(stmt, k++, loaded.at(i), d.path);
    step(stmt, d.path, QStringLiteral("Datensatz speichern"));
    // This is 1 only when the row exists and every check held, and 0 when the row was changed or
    // has gone.
    return sqlite3_changes64(d.db) == 1;
}

BulkWrite::Outcome BulkWrite::insertJournaled(const QVector<Value> &values)
{
    Table::Impl &d = *m_table.d;
    const QVector<FieldDef> &defs = m_table.fieldDefs();
    QVector<Value> inserted;
    d.journaled(
        [&] {
            // m_insertedKey is set even without a journal, and insertedKey() reports it.
            m_insertedKey = insert(values);
            if (d.journal) {
                inserted = values;
                // The caller's key, 0 or a vanished one, is replaced by the key the row really
                // got. Without a journal, inserted stays empty.
                inserted[m_key] = Value{m_insertedKey};
            }
        },
        defs, journal::Action::Insert, nullptr, &inserted);
    return Outcome::Inserted;
}

// Writes every non-key field, changed or not, and returns false when no row has the key.
bool BulkWrite::update(qint64 key, const QVector<Value> &values)
{
    Table::Impl &d = *m_table.d;
    const int n = values.size();
    if (d.server) {
        QVector<int> all;
        for (int i = 0; i < n; ++i)
            if (i != m_key)
                all.append(i);
        return d.server->update(key, all, values) == 1;
    }
    // The full-row UPDATE depends only on the columns, so it is prepared once per generation.
    if (!m_update) {
        QStringList sets;
        for (int i = 0; i < n; ++i)
            if (i != m_key)
                sets.append(d.columns.at(i) + QStringLiteral("=?"));
        statement(m_update, QStringLiteral("UPDATE ") + d.data() + QStringLiteral(" SET ") +
                                sets.join(QLatin1Char(',')) + QStringLiteral(" WHERE rowid=?"));
    }
    StmtReset reset(m_update);
    int k = 1;
    for (int i = 0; i < n; ++i)
        if (i != m_key)
            bindValue(m_update, k++, values.at(i), d.path);
    // With n fields there are n-1 SET parameters, so the key is bound to parameter n.
    bindInt64(m_update, k, key, d.path);
    step(m_update, d.path, QStringLiteral("Datensatz speichern"));
    // The changed-row count tells an update from a key that has gone.
    return sqlite3_changes64(d.db) == 1;
}

qint64 BulkWrite::insert(const QVector<Value> &values)
{
    Table::Impl &d = *m_table.d;
    const int n = values.size();
    // The key column is left out or emptied, so the table hands out the next key and the row gets
    // a new one.
    if (d.server) {
        // The key is the table's to give, as below.
        QVector<Value> row = values;
        row[m_key] = Value{};
        return d.server->insert(row);
    }
    if (!m_insert) {
        QStringList names, marks;
        for (int i = 0; i < n; ++i) {
            if (i != m_key) {
                names.append(d.columns.at(i));
                marks.append(QStringLiteral("?"));
            }
        }
        statement(m_insert, QStringLiteral("INSERT INTO ") + d.data() + QStringLiteral("(") + names.join(QLatin1Char(','))
                                + QStringLiteral(") VALUES(") + marks.join(QLatin1Char(',')) + QStringLiteral(")"));
    }
    StmtReset reset(m_insert);
    int k = 1;
    for (int i = 0; i < n; ++i)
        if (i != m_key)
            bindValue(m_insert, k++, values.at(i), d.path);
    step(m_insert, d.path, QStringLiteral("Datensatz anfügen"));
    // sqlite3_last_insert_rowid returns the rowid of the latest successful insert on d.db. That
    // rowid is the key that update() and remove() address.
    return qint64(sqlite3_last_insert_rowid(d.db));
}

} // namespace quendo::store
