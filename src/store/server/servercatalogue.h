#pragma once

// Internal: the tables of a folder on the server. Each folder is a schema;
// its catalogue "_tables" keeps every table's field and index definitions
// under the table's file name in lower case, so names match without letter
// case as the files do.

#include "store/fielddef.h"
#include "store/value.h"

#include <QVector>

#include <utility>
#include <vector>

#include <QString>
#include <QStringList>

#include <optional>

namespace quendo::store::server {

// Definition of the table, none when it does not exist.
std::optional<TableDef> findTable(const QString &dir, const QString &tableName);
// The table names of dir as they were created (with their letter case).
QStringList tableNames(const QString &dir);

// Same contracts as the file functions of the same names: a replaced table
// is replaced in one step and refused while a row of it is in edit.
void createTable(const QString &dir, const QString &tableName, const TableDef &def);
void deleteTable(const QString &dir, const QString &tableName);
// Creates the table unless it exists (never replaced): of two stations
// creating it at once, one makes it and the other finds it. True when made.
bool createIfMissing(const QString &dir, const QString &tableName, const TableDef &def);
void renameTable(const QString &dir, const QString &oldName, const QString &newName);
QStringList copyTables(const QString &fromDir, const QString &toDir, const QString &mask);

// The qualified name of dir's catalogue. Its row of a table carries the
// last row id given ("last_rowid"): numbers are taken from it inside the
// writer's transaction, so a rolled-back insert gives its number back and
// two stations never take the same one, as with the table files.
QString catalogueName(const QString &dir);
// The server's column type of a field type.
QString columnType(FieldType type);

// Adds rows with their row ids (as copied from elsewhere, not journaled) and
// lets later numbers follow lastRowId; in the caller's transaction.
void insertRows(const QString &dir, const QString &tableName, const TableDef &def,
                const std::vector<std::pair<qint64, QVector<Value>>> &rows, qint64 lastRowId);
// The last row id given in the table.
qint64 lastRowId(const QString &dir, const QString &tableName);

// The column that numbers the rows: the first auto-increment field, else "_rowid".
QString rowIdColumn(const TableDef &def);

} // namespace quendo::store::server
