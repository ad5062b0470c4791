#pragma once

// Internal: the rows of one table on the server, read and written by row id.

#include "serverlocks.h"

#include "store/fielddef.h"
#include "store/value.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVector>

#include <optional>
#include <utility>
#include <vector>

namespace quendo::store::server {

class ServerTable
{
public:
    // Reads the definition; TableMissing when the table does not exist.
    ServerTable(const QString &dir, const QString &tableName, const QString &path);

    const TableDef &definition() const { return m_def; }
    const QString &path() const { return m_path; }
    const QString &qualified() const { return m_table; }
    ServerLocks &locks() { return m_locks; }

    // Every row in the order of row ids; only those where condition holds
    // (SQL over the quoted columns with parameters $1.. in params) when given.
    std::vector<std::pair<qint64, QVector<Value>>> rows(const QString &condition = {}, const QVector<Value> &params = {}) const;
    std::optional<QVector<Value>> row(qint64 rowId) const;
    // Writes values (fields without a value stay empty); returns the row id,
    // which the first auto-increment field takes as well.
    qint64 insert(QVector<Value> &values);
    // Writes the fields at changed; returns the rows touched (0 or 1).
    qint64 update(qint64 rowId, const QVector<int> &changed, const QVector<Value> &after);
    qint64 remove(qint64 rowId);
    void removeAll();

private:
    QString m_dir;
    QString m_path;
    QString m_table;
    QString m_key; // in the catalogue
    TableDef m_def;
    QString m_rowId;      // quoted
    QString m_columnList; // quoted field columns in field order
    int m_autoIncPosition = -1;
    ServerLocks m_locks;
    QHash<QByteArray, QString> m_insertSql;
};

} // namespace quendo::store::server
