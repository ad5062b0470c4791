/*
 * Implements the stored table cursor over either a local table file opened through SQLite or a
 * server table, chosen by onServer() at open. open() builds the Impl with connection, quoted
 * column list, SQL and journal binding, hands the structure to DataSet and activates it. DataSet
 * then calls back into loadRows, rereadRow, the store methods and the lock methods. Each store
 * method runs its row write through d->journaled, and updates and deletes by row id must touch
 * exactly one row, so a row removed elsewhere surfaces as RecordDeleted. Row locks live with the
 * server handle or in d->locks.
 */
#include "table.h"

#include "tableimpl.h"

#include "database.h"
#include "server/pgconnection.h"
#include "session.h"
#include "sqlitefile.h"
#include "sqlnames.h"
#include "tablefiles.h"

#include <sqlite3.h>

namespace quendo::store {

using namespace sqlitefile;


Table::Table(Session *session) : m_session(session) {}

Table::~Table()
{
    // The qualified call makes plain that Table's own close runs, as any virtual call would during
    // destruction; it ends the DataSet state and drops the Impl with its connection.
    if (isOpen())
        Table::close();
}

void Table::setDirectory(const QString &dir)
{
    // Directory and name only feed resolvePath at open, so they are frozen while open to keep
    // path() and them in agreement.
    if (isOpen())
        throw StoreError(StoreError::Kind::BadState, path(), QStringLiteral("Verzeichnis einer geöffneten Tabelle kann nicht geändert werden"));
    m_dir = dir;
}

void Table::setTableName(const QString &name)
{
    if (isOpen())
        throw StoreError(StoreError::Kind::BadState, path(), QStringLiteral("Name einer geöffneten Tabelle kann nicht geändert werden"));
    m_name = name;
}

QString Table::path() const
{
    // While open, the path resolved at open is reported; otherwise it is resolved again from
    // directory and name on each call.
    if (d)
        return d->path;
    return resolvePath(m_dir, m_name);
}

bool Table::exists() const
{
    return tableExists(m_dir, m_name);
}

void Table::open()
{
    if (isOpen())
        return;
    // A table created without a session skips this check.
    if (m_session && !m_session->isActive())
        throw StoreError(StoreError::Kind::BadState, path(), QStringLiteral("Die Datenbanksitzung ist nicht aktiv"));
    // Built in a local Impl and moved into d only once SQL and journal are ready, so a throw from
    // opening the file or server leaves the table closed.
    auto impl = std::make_unique<Impl>(resolvePath(m_dir, m_name), m_session);
    TableDef def;
    if (onServer()) {
        impl->server = std::make_unique<server::ServerTable>(m_dir, m_name, impl->path);
        def = impl->server->definition();
    } else {
        // own holds the connection for the table's lifetime; db is the raw handle the statements
        // use.
        impl->own = openTableFile(impl->path);
        impl->db = impl->own.get();
        def = readDefinition(impl->db, impl->schema, impl->path);
    }
    QStringList cols;
    for (int i = 0; i < def.fields.size(); ++i) {
        cols.append(quoteIdentifier(def.fields.at(i).name));
        // Only the first AutoInc field gets the new row id written back after an insert; -1 means
        // there is none.
        if (def.fields.at(i).type == FieldType::AutoInc && impl->autoIncPosition < 0)
            impl->autoIncPosition = i;
    }
    impl->columnList = cols.join(QLatin1Char(','));
    impl->columns = cols;
    impl->buildSql();
    impl->journal = journal::bindingFor(m_dir, m_name, def.fields);
    d = std::move(impl);
    setStructure(def.fields, def.indexes);
    // If activation throws, the Impl is dropped so the handle stays closed and its connection is
    // released.
    try {
        activate();
    } catch (...) {
        d.reset();
        throw;
    }
}

void Table::close()
{
    DataSet::close();
    d.reset();
}

QVector<IndexDef> Table::indexDefs() const
{
    return DataSet::indexDefs();
}

QVector<DataSet::Row> Table::loadRows()
{
    // A write-only handle presents no rows, so no select runs.
    if (m_writeOnly)
        return {};
    if (d->server) {
        // The server picks the rows; they are ordered as the in-memory
        // tables order them, so both backends show the same order.
        QVector<Row> rows;
        QVector<Value> params;
        const FilterExpr *f = activeFilter();
        for (auto &[rowId, values] : d->server->rows(f ? f->toServerSql(params) : QString(), params))
            rows.append(Row{rowId, std::move(values)});
        // The server's order stands unless an order is set.
        if (!orderFields().isEmpty())
            sortRows(rows);
        return rows;
    }
    // For fields Nr and Name, ordered by Name case-insensitively, this gives SELECT
    // rowid,"Nr","Name" FROM … ORDER BY "Name" COLLATE NOCASE,rowid; rowid last keeps equal keys
    // in a stable order.
    QString sql = QStringLiteral("SELECT rowid,") + d->columnList + QStringLiteral(" FROM ") + d->data();
    QVector<Value> params;
    if (const FilterExpr *f = activeFilter())
        sql += QStringLiteral(" WHERE ") + f->toSql(params);
    QStringList order;
    const QString collate = orderCaseInsensitive() ? QStringLiteral(" COLLATE NOCASE") : QString();
    for (const QString &f : orderFields())
        order.append(quoteIdentifier(f) + collate);
    order.append(QStringLiteral("rowid"));
    sql += QStringLiteral(" ORDER BY ") + order.join(QLatin1Char(','));

    sqlite3_stmt *stmt = d->statement(sql);
    StmtReset reset(stmt);
    // Bindings left from an earlier run are cleared before the filter parameters are bound,
    // numbered from 1; StmtReset ends the read even when a bind or step throws.
    sqlite3_clear_bindings(stmt);
    for (int i = 0; i < params.size(); ++i)
        bindValue(stmt, i + 1, params.at(i), d->path);
    QVector<Row> rows;
    // Stays invalid unless captured at the first row below.
    d->loadedState = {};
    // The file state is taken only once the select holds the file and only with no transaction
    // open, neither of this table nor on the connection (autocommit on).
    while (step(stmt, d->path, QStringLiteral("Lesen")) == SQLITE_ROW) {
        // The read holds the file now: no writer can commit until it ends.
        if (rows.isEmpty() && !d->inTransaction() && sqlite3_get_autocommit(d->db) != 0)
            d->loadedState = d->fileState();
        Row row;
        // Column 0 is rowid, so field values start at column 1.
        row.rowId = sqlite3_column_int64(stmt, 0);
        row.values = rowValues(stmt, fieldDefs(), 1);
        rows.append(std::move(row));
    }
    return rows;
}

std::optional<DataSet::Row> Table::rereadRow(const Row &row)
{
    if (d->server) {
        std::optional<QVector<Value>> values = d->server->row(row.rowId);
        if (!values)
            return std::nullopt;
        return Row{row.rowId, std::move(*values)};
    }
    sqlite3_stmt *stmt = d->cached(d->rereadStmt, d->rereadSql);
    StmtReset reset(stmt);
    bindInt64(stmt, 1, row.rowId, d->path);
    // Finishing without a row means the row id no longer exists, reported as no row.
    if (step(stmt, d->path, QStringLiteral("Lesen")) == SQLITE_DONE)
        return std::nullopt;
    Row fresh;
    fresh.rowId = row.rowId;
    // Field values are read from column 0 on.
    fresh.values = rowValues(stmt, fieldDefs());
    return fresh;
}

void Table::storeInsert(Row &row)
{
    // The journal gets no before image and row.values as after image, the same vector insertRow
    // fills with the AutoInc id.
    d->journaled([&] { insertRow(row); }, fieldDefs(), journal::Action::Insert, nullptr, &row.values);
}

void Table::insertRow(Row &row)
{
    if (d->server) {
        row.rowId = d->server->insert(row.values);
        return;
    }
    // A mask of non-null fields picks the statement: null fields are left out so the engine fills
    // them by the column definition. For three fields with only the second set, pattern is "010"
    // and the SQL is INSERT INTO … ("B") VALUES(?).
    const int n = fieldCount();
    QByteArray pattern(n, '0');
    for (int i = 0; i < n; ++i)
        if (!isNull(row.values.at(i)))
            pattern[i] = '1';
    // One statement is kept per pattern, so inserts of the same shape reuse it.
    auto known = d->insertByColumns.find(pattern);
    sqlite3_stmt *stmt = known != d->insertByColumns.end() ? known->second : nullptr;
    if (!stmt) {
        QStringList names, marks;
        for (int i = 0; i < n; ++i) {
            if (pattern.at(i) == '1') {
                names.append(d->columns.at(i));
                marks.append(QStringLiteral("?"));
            }
        }
        // With every field null there is no column list, only DEFAULT VALUES.
        const QString sql = names.isEmpty()
                                ? QStringLiteral("INSERT INTO ") + d->data() + QStringLiteral(" DEFAULT VALUES")
                                : QStringLiteral("INSERT INTO ") + d->data() + QStringLiteral("(") + names.join(QLatin1Char(','))
                                      + QStringLiteral(") VALUES(") + marks.join(QLatin1Char(',')) + QStringLiteral(")");
        stmt = d->statement(sql);
        d->insertByColumns.emplace(pattern, stmt);
    }
    StmtReset reset(stmt);
    // Bind positions count only the bound fields, from 1.
    int k = 1;
    for (int i = 0; i < n; ++i)
        if (pattern.at(i) == '1')
            bindValue(stmt, k++, row.values.at(i), d->path);
    step(stmt, d->path, QStringLiteral("Datensatz anfügen"));
    // The new rowid comes from the connection and also becomes the AutoInc field's value.
    row.rowId = sqlite3_last_insert_rowid(d->db);
    if (d->autoIncPosition >= 0)
        row.values[d->autoIncPosition] = Value{row.rowId};
}

namespace {

// Positions of the fields whose stored form differs.
QVector<int> changedFields(const QVector<Value> &before, const QVector<Value> &after)
{
    QVector<int> changed;
    // Both vectors are expected to hold one value per field.
    for (int i = 0; i < before.size(); ++i)
        if (journal::differs(before.at(i), after.at(i)))
            changed.append(i);
    return changed;
}

} // namespace

void Table::storeUpdate(const Row &before, const Row &after)
{
    // Nothing to write, and nothing to journal.
    if (changedFields(before.values, after.values).isEmpty())
        return;
    // The early return above keeps the change list non-empty for updateRow, which would otherwise
    // build an UPDATE with an empty SET.
    d->journaled([&] { updateRow(before, after); }, fieldDefs(), journal::Action::Change, &before.values, &after.values);
}

void Table::updateRow(const Row &before, const Row &after)
{
    const QVector<int> changed = changedFields(before.values, after.values);
    if (d->server) {
        requireOneChange(d->server->update(before.rowId, changed, after.values),
                         QStringLiteral("Der Datensatz wurde inzwischen von einem anderen Benutzer gelöscht und kann nicht gespeichert werden"));
        return;
    }
    // Only changed columns are written, so another field changed elsewhere in the same row is not
    // overwritten. With fields A, B, C and only C changed: UPDATE … SET "C"=? WHERE rowid=?, C's
    // value at 1, the row id at 2.
    QStringList sets;
    for (int i : changed)
        sets.append(quoteIdentifier(fieldDefs().at(i).name) + QStringLiteral("=?"));
    sqlite3_stmt *stmt = d->statement(QStringLiteral("UPDATE ") + d->data() + QStringLiteral(" SET ")
                                      + sets.join(QLatin1Char(',')) + QStringLiteral(" WHERE rowid=?"));
    StmtReset reset(stmt);
    int k = 1;
    for (int i : changed)
        bindValue(stmt, k++, after.values.at(i), d->path);
    bindInt64(stmt, k, before.rowId, d->path);
    step(stmt, d->path, QStringLiteral("Datensatz speichern"));
    // changes64 counts the rows of this UPDATE; zero means the row id is gone.
    requireOneChange(sqlite3_changes64(d->db), QStringLiteral("Der Datensatz wurde inzwischen von einem anderen Benutzer gelöscht und kann nicht gespeichert werden"));
}

// A write by row id that touched nothing means the row is gone: reporting
// success would lose the user's change without a word.
void Table::requireOneChange(qint64 changes, const QString &message)
{
    if (changes != 1)
        throw StoreError(StoreError::Kind::RecordDeleted, d->path, message);
}

void Table::storeDelete(const Row &row)
{
    d->journaled([&] { deleteRow(row); }, fieldDefs(), journal::Action::Delete, &row.values, nullptr);
}

void Table::deleteRow(const Row &row)
{
    const QString gone = QStringLiteral("Der Datensatz wurde inzwischen von einem anderen Benutzer gelöscht");
    if (d->server) {
        requireOneChange(d->server->remove(row.rowId), gone);
        return;
    }
    sqlite3_stmt *stmt = d->cached(d->deleteStmt, d->deleteSql);
    StmtReset reset(stmt);
    bindInt64(stmt, 1, row.rowId, d->path);
    step(stmt, d->path, QStringLiteral("Datensatz löschen"));
    requireOneChange(sqlite3_changes64(d->db), gone);
}

void Table::emptyTable()
{
    ensureBrowse("Leeren");
    // Every row at once: no row may be in edit anywhere while it vanishes.
    const QString refused = QStringLiteral("Die Tabelle kann nicht geleert werden, weil ein anderer Benutzer Datensätze bearbeitet");
    // All row locks are taken before anything is read or deleted, and released on every way out,
    // by the catch or after the delete.
    if (d->server)
        d->server->locks().lockAll(refused);
    else
        d->locks.lockAll(refused);
    auto unlockAll = [this] {
        if (d->server)
            d->server->locks().unlockAll();
        else
            d->locks.unlockAll();
    };
    try {
        auto empty = [this] {
            if (d->server) {
                d->server->removeAll();
                return;
            }
            sqlite3_stmt *stmt = d->statement(QStringLiteral("DELETE FROM ") + d->data());
            StmtReset reset(stmt);
            step(stmt, d->path, QStringLiteral("Tabelle leeren"));
        };
        // With a journal the stored rows are read, the table emptied and one Delete entry written
        // per row, all inside withJournal; the row ids of 0 are never read, as only values are
        // journaled.
        if (d->journal) {
            d->withJournal([&] {
                // Every row is journaled as deleted, read as stored (not as
                // a filter may show it).
                QVector<Row> stored;
                if (d->server) {
                    for (auto &[rowId, values] : d->server->rows())
                        stored.append(Row{0, std::move(values)});
                } else {
                    sqlite3_stmt *all = d->statement(QStringLiteral("SELECT ") + d->columnList + QStringLiteral(" FROM ")
                                                     + d->data() + QStringLiteral(" ORDER BY rowid"));
                    StmtReset reset(all);
                    while (step(all, d->path, QStringLiteral("Lesen")) == SQLITE_ROW)
                        stored.append(Row{0, rowValues(all, fieldDefs())});
                }
                empty();
                for (const Row &row : std::as_const(stored))
                    d->writeJournal(fieldDefs(), journal::Action::Delete, &row.values, nullptr);
            });
        } else {
            empty();
        }
    } catch (...) {
        unlockAll();
        throw;
    }
    unlockAll();
    // Runs only on success, after the locks are released.
    refresh();
}

void Table::lockRow(qint64 rowId)
{
    // A server table keeps its locks with the server handle; a file table uses d->locks.
    if (d->server)
        d->server->locks().lock(rowId);
    else
        d->locks.lock(rowId);
}

void Table::unlockRow(qint64 rowId)
{
    // A closed table has no locks to release.
    if (!d)
        return;
    if (d->server)
        d->server->locks().unlock(rowId);
    else
        d->locks.unlock(rowId);
}

} // namespace quendo::store
