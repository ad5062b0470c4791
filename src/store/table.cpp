#include "table.h"

#include "tableimpl.h"

#include "session.h"
#include "sqlitefile.h"
#include "sqlnames.h"
#include "tablefiles.h"

#include <QHash>

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

namespace quendo::store {

using namespace sqlitefile;


Table::Table(Session *session) : m_session(session) {}

Table::~Table()
{
    if (isOpen())
        Table::close();
}

void Table::setDirectory(const QString &dir)
{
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
    if (m_session && !m_session->isActive())
        throw StoreError(StoreError::Kind::BadState, path(), QStringLiteral("Die Datenbanksitzung ist nicht aktiv"));
    auto impl = std::make_unique<Impl>();
    impl->path = resolvePath(m_dir, m_name);
    impl->own = openTableFile(impl->path);
    impl->db = impl->own;
    TableDef def = readDefinition(impl->db, impl->schema, impl->path);
    QStringList cols;
    for (int i = 0; i < def.fields.size(); ++i) {
        cols.append(quoteIdentifier(def.fields.at(i).name));
        if (def.fields.at(i).type == FieldType::AutoInc && impl->autoIncPosition < 0)
            impl->autoIncPosition = i;
    }
    impl->columnList = cols.join(QLatin1Char(','));
    impl->columns = cols;
    impl->buildSql();
    d = std::move(impl);
    setStructure(def.fields, def.indexes);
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
    sqlite3_clear_bindings(stmt);
    for (int i = 0; i < params.size(); ++i)
        bindValue(stmt, i + 1, params.at(i));
    const QVector<FieldDef> &defs = fieldDefs();
    const int n = defs.size();
    QVector<Row> rows;
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        Row row;
        row.rowId = sqlite3_column_int64(stmt, 0);
        row.values.resize(n);
        for (int i = 0; i < n; ++i)
            row.values[i] = columnValue(stmt, i + 1, defs.at(i).type);
        rows.append(std::move(row));
    }
    if (rc != SQLITE_DONE)
        raise(d->db, rc, d->path, QStringLiteral("Lesen"));
    return rows;
}

std::optional<DataSet::Row> Table::rereadRow(const Row &row)
{
    sqlite3_stmt *stmt = d->cached(d->rereadStmt, d->rereadSql);
    StmtReset reset(stmt);
    sqlite3_bind_int64(stmt, 1, row.rowId);
    const int rc = sqlite3_step(stmt);
    if (rc == SQLITE_DONE)
        return std::nullopt;
    if (rc != SQLITE_ROW)
        raise(d->db, rc, d->path, QStringLiteral("Lesen"));
    Row fresh;
    fresh.rowId = row.rowId;
    const QVector<FieldDef> &defs = fieldDefs();
    fresh.values.resize(defs.size());
    for (int i = 0; i < defs.size(); ++i)
        fresh.values[i] = columnValue(stmt, i, defs.at(i).type);
    return fresh;
}

void Table::storeInsert(Row &row)
{
    const int n = fieldCount();
    QByteArray pattern(n, '0');
    for (int i = 0; i < n; ++i)
        if (!isNull(row.values.at(i)))
            pattern[i] = '1';
    sqlite3_stmt *stmt = d->insertByColumns.value(pattern, nullptr);
    if (!stmt) {
        QStringList names, marks;
        for (int i = 0; i < n; ++i) {
            if (pattern.at(i) == '1') {
                names.append(d->columns.at(i));
                marks.append(QStringLiteral("?"));
            }
        }
        const QString sql = names.isEmpty()
                                ? QStringLiteral("INSERT INTO ") + d->data() + QStringLiteral(" DEFAULT VALUES")
                                : QStringLiteral("INSERT INTO ") + d->data() + QStringLiteral("(") + names.join(QLatin1Char(','))
                                      + QStringLiteral(") VALUES(") + marks.join(QLatin1Char(',')) + QStringLiteral(")");
        stmt = d->statement(sql);
        d->insertByColumns.insert(pattern, stmt);
    }
    StmtReset reset(stmt);
    int k = 1;
    for (int i = 0; i < n; ++i)
        if (pattern.at(i) == '1')
            bindValue(stmt, k++, row.values.at(i));
    const int rc = sqlite3_step(stmt);
    if (rc != SQLITE_DONE)
        raise(d->db, rc, d->path, QStringLiteral("Datensatz anfügen"));
    row.rowId = sqlite3_last_insert_rowid(d->db);
    if (d->autoIncPosition >= 0)
        row.values[d->autoIncPosition] = Value{row.rowId};
}

void Table::storeUpdate(const Row &before, const Row &after)
{
    QStringList sets;
    QVector<int> changed;
    for (int i = 0; i < fieldCount(); ++i) {
        const Value &a = before.values.at(i);
        const Value &b = after.values.at(i);
        if (a.index() != b.index() || compareValues(a, b, false) != 0) {
            sets.append(quoteIdentifier(fieldDefs().at(i).name) + QStringLiteral("=?"));
            changed.append(i);
        }
    }
    if (changed.isEmpty())
        return;
    sqlite3_stmt *stmt = d->statement(QStringLiteral("UPDATE ") + d->data() + QStringLiteral(" SET ")
                                      + sets.join(QLatin1Char(',')) + QStringLiteral(" WHERE rowid=?"));
    StmtReset reset(stmt);
    int k = 1;
    for (int i : changed)
        bindValue(stmt, k++, after.values.at(i));
    sqlite3_bind_int64(stmt, k, before.rowId);
    const int rc = sqlite3_step(stmt);
    if (rc != SQLITE_DONE)
        raise(d->db, rc, d->path, QStringLiteral("Datensatz speichern"));
}

void Table::storeDelete(const Row &row)
{
    sqlite3_stmt *stmt = d->cached(d->deleteStmt, d->deleteSql);
    StmtReset reset(stmt);
    sqlite3_bind_int64(stmt, 1, row.rowId);
    const int rc = sqlite3_step(stmt);
    if (rc != SQLITE_DONE)
        raise(d->db, rc, d->path, QStringLiteral("Datensatz löschen"));
}

void Table::emptyTable()
{
    ensureBrowse("Leeren");
    sqlite3_stmt *stmt = d->statement(QStringLiteral("DELETE FROM ") + d->data());
    StmtReset reset(stmt);
    const int rc = sqlite3_step(stmt);
    if (rc != SQLITE_DONE)
        raise(d->db, rc, d->path, QStringLiteral("Tabelle leeren"));
    refresh();
}

// Row locks: one byte per row id in the companion lock file, taken as
// open-file-description locks. They conflict between handles and processes,
// survive the closing of unrelated descriptors and vanish when the holder dies.
void Table::lockRow(qint64 rowId)
{
    if (d->lockFd < 0) {
        const QByteArray lockPath = lockFilePath(d->path).toUtf8();
        d->lockFd = ::open(lockPath.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
        if (d->lockFd < 0)
            throw StoreError(StoreError::Kind::Io, d->path, QStringLiteral("Sperrdatei kann nicht geöffnet werden"));
    }
    struct flock fl = {};
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = rowId;
    fl.l_len = 1;
    if (::fcntl(d->lockFd, F_OFD_SETLK, &fl) != 0)
        throw StoreError(StoreError::Kind::RecordLocked, d->path,
                         QStringLiteral("Der Datensatz wird gerade von einem anderen Benutzer bearbeitet"));
}

void Table::unlockRow(qint64 rowId)
{
    if (!d || d->lockFd < 0)
        return;
    struct flock fl = {};
    fl.l_type = F_UNLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = rowId;
    fl.l_len = 1;
    ::fcntl(d->lockFd, F_OFD_SETLK, &fl);
}

} // namespace quendo::store
