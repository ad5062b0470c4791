/*
 * Reads and writes the rows of one server table, by row id, through the process's shared
 * connection. The constructor loads the table definition once and builds the quoted row id and
 * column list that every statement reuses. rows and row turn result columns back into Values by
 * field type. insert numbers each new row through the catalogue's counter in the same statement
 * and keeps the generated SQL per pattern of filled fields. update and remove return the number of
 * rows touched.
 */
#include "servertable.h"

#include "pgconnection.h"
#include "servercatalogue.h"

#include "store/storeerror.h"

namespace quendo::store::server {

// m_locks is built from m_table, which the class declares earlier and so is already set here;
// moving m_locks above m_table in the class would hand it an empty name.
ServerTable::ServerTable(const QString &dir, const QString &tableName, const QString &path)
    : m_dir(dir), m_path(path), m_table(qualifiedName(dir, tableName)), m_key(catalogueKey(tableName)),
      m_locks(m_table, path)
{
    std::optional<TableDef> def = findTable(dir, tableName);
    if (!def)
        throw StoreError(StoreError::Kind::TableMissing, path, QStringLiteral("Die Tabelle existiert nicht"));
    m_def = std::move(*def);
    if (m_def.fields.isEmpty())
        throw StoreError(StoreError::Kind::Damaged, path, QStringLiteral("Die Tabelle hat keine Felddefinitionen"));
    const QString rowId = rowIdColumn(m_def);
    m_rowId = quoted(rowId);
    QStringList cols;
    for (int i = 0; i < m_def.fields.size(); ++i) {
        cols.append(quoted(m_def.fields.at(i).name));
        // Only the first AutoInc field is recorded; insert writes the new row id back into that
        // field alone.
        if (m_autoIncPosition < 0 && m_def.fields.at(i).type == FieldType::AutoInc)
            m_autoIncPosition = i;
    }
    m_columnList = cols.join(QLatin1Char(','));
}

std::vector<std::pair<qint64, QVector<Value>>> ServerTable::rows(const QString &condition, const QVector<Value> &params) const
{
    // An empty condition adds no WHERE, so every row is returned.
    const QString where = condition.isEmpty() ? QString() : QStringLiteral(" WHERE ") + condition;
    // The row id is selected first, so field f is read from result column f + 1 and the id from
    // column 0.
    const Result r = connection().exec(QStringLiteral("SELECT ") + m_rowId + QLatin1Char(',') + m_columnList + QStringLiteral(" FROM ")
                                           + m_table + where + QStringLiteral(" ORDER BY ") + m_rowId,
                                       params, m_path, QStringLiteral("Lesen"));
    std::vector<std::pair<qint64, QVector<Value>>> out;
    out.reserve(r.rows());
    const int n = int(m_def.fields.size());
    for (int i = 0; i < r.rows(); ++i) {
        QVector<Value> values(n);
        for (int f = 0; f < n; ++f)
            values[f] = r.value(i, f + 1, m_def.fields.at(f).type);
        out.emplace_back(r.int64(i, 0), std::move(values));
    }
    return out;
}

std::optional<QVector<Value>> ServerTable::row(qint64 rowId) const
{
    // Here the row id is not selected, so field f sits at result column f.
    const Result r = connection().exec(QStringLiteral("SELECT ") + m_columnList + QStringLiteral(" FROM ") + m_table +
                                           QStringLiteral(" WHERE ") + m_rowId + QStringLiteral("=$1"),
                                       {Value{rowId}}, m_path, QStringLiteral("Lesen"));
    if (r.rows() == 0)
        return std::nullopt;
    QVector<Value> values(m_def.fields.size());
    for (int f = 0; f < values.size(); ++f)
        values[f] = r.value(0, f, m_def.fields.at(f).type);
    return values;
}

qint64 ServerTable::insert(QVector<Value> &values)
{
    const int n = int(m_def.fields.size());
    // A row id counts as given only when an AutoInc field exists and holds a value; otherwise the
    // catalogue counter picks the next number.
    const bool givenRowId = m_autoIncPosition >= 0 && !isNull(values.at(m_autoIncPosition));
    // Pattern: one character per field, '1' where a value is sent, plus a trailing 'g' for a given
    // row id. Example: fields (AutoInc, A, B) with values (5, null, "x") give "001g" and params
    // [key, 5, "x"].
    QByteArray pattern(n, '0');
    // $1 is always the catalogue key, which the numbering CTE matches.
    QVector<Value> params{Value{m_key}};
    if (givenRowId)
        params.append(values.at(m_autoIncPosition));
    for (int i = 0; i < n; ++i) {
        if (i != m_autoIncPosition && !isNull(values.at(i))) {
            pattern[i] = '1';
            params.append(values.at(i));
        }
    }
    if (givenRowId)
        pattern.append('g');
    // Each combination of filled fields is built once per table object and then reused.
    auto sql = m_insertSql.find(pattern);
    if (sql == m_insertSql.end()) {
        QStringList names{m_rowId}, marks;
        // The row id: the one given (which later numbers follow), or the
        // next one of the catalogue's counter.
        QString numbering = givenRowId
                                ? QStringLiteral("WITH n AS (UPDATE %1 SET last_rowid=GREATEST(last_rowid,$2::bigint) "
                                                 "WHERE key=$1 RETURNING $2::bigint AS id) ")
                                : QStringLiteral("WITH n AS (UPDATE %1 SET last_rowid=last_rowid+1 WHERE key=$1 "
                                                 "RETURNING last_rowid AS id) ");
        numbering = numbering.arg(catalogueName(m_dir));
        marks.append(QStringLiteral("n.id"));
        // Field parameters start after the key, and after the given id when there is one.
        int k = givenRowId ? 3 : 2;
        for (int i = 0; i < n; ++i) {
            if (pattern.at(i) == '1') {
                names.append(quoted(m_def.fields.at(i).name));
                marks.append(QStringLiteral("$%1::%2").arg(k++).arg(columnType(m_def.fields.at(i).type)));
            }
        }
        // INSERT ... SELECT FROM n adds a row only when the counter UPDATE matched a catalogue
        // row. With no such row nothing is inserted, and the check below reports the table as
        // missing.
        const QString text = numbering + QStringLiteral("INSERT INTO ") + m_table + QLatin1Char('(') +
                             names.join(QLatin1Char(',')) + QStringLiteral(") SELECT ") + marks.join(QLatin1Char(',')) +
                             QStringLiteral(" FROM n RETURNING ") + m_rowId;
        sql = m_insertSql.insert(pattern, text);
    }
    const Result r = connection().exec(*sql, params, m_path, QStringLiteral("Datensatz anfügen"));
    if (r.rows() != 1)
        throw StoreError(StoreError::Kind::TableMissing, m_path, QStringLiteral("Die Tabelle existiert nicht mehr"));
    const qint64 rowId = r.int64(0, 0);
    // The caller's values get the row id even when the counter chose it.
    if (m_autoIncPosition >= 0)
        values[m_autoIncPosition] = Value{rowId};
    return rowId;
}

qint64 ServerTable::update(qint64 rowId, const QVector<int> &changed, const QVector<Value> &after)
{
    QStringList sets;
    QVector<Value> params;
    for (int i : changed) {
        params.append(after.at(i));
        // Each parameter number is the list size right after the append, so it matches its
        // position in params.
        sets.append(quoted(m_def.fields.at(i).name) + QStringLiteral("=$%1").arg(params.size()));
    }
    params.append(Value{rowId});
    const Result r =
        connection().exec(QStringLiteral("UPDATE ") + m_table + QStringLiteral(" SET ") + sets.join(QLatin1Char(',')) +
                              QStringLiteral(" WHERE ") + m_rowId + QStringLiteral("=$%1").arg(params.size()),
                          params, m_path, QStringLiteral("Datensatz speichern"));
    // Zero when no row has that id.
    return r.affected();
}

qint64 ServerTable::remove(qint64 rowId)
{
    const Result r = connection().exec(QStringLiteral("DELETE FROM ") + m_table + QStringLiteral(" WHERE ") + m_rowId +
                                           QStringLiteral("=$1"),
                                       {Value{rowId}}, m_path, QStringLiteral("Datensatz löschen"));
    return r.affected();
}

void ServerTable::removeAll()
{
    // Only the rows go; the catalogue counter is not reset here.
    connection().exec(QStringLiteral("DELETE FROM ") + m_table, m_path, QStringLiteral("Tabelle leeren"));
}

} // namespace quendo::store::server
