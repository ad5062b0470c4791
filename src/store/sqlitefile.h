#pragma once

// Internal: the on-disk form of a table file and thin helpers over SQLite.
// Nothing here is part of the store's public interface.

#include "fielddef.h"
#include "storeerror.h"
#include "value.h"

#include <QString>
#include <QVector>

struct sqlite3;
struct sqlite3_stmt;

namespace quendo::store::sqlitefile {

// Marks a database file as one of our tables ("QNDO").
constexpr int kApplicationId = 0x514E444F;
constexpr int kFormatVersion = 1;

[[noreturn]] void raise(sqlite3 *db, int rc, const QString &path, const QString &operation);

// Opens an existing table file read-write, sets the pragmas of a shared
// folder (rollback journal, full sync, busy timeout) and checks that it is
// one of our tables. Throws TableMissing, NotOurTable or Damaged.
sqlite3 *openTableFile(const QString &path);
void closeDb(sqlite3 *db);

void exec(sqlite3 *db, const QString &sql, const QString &path);
sqlite3_stmt *prepare(sqlite3 *db, const QString &sql, const QString &path);

// Reads the field and index definitions stored in the file (schema "main" or an attached one).
TableDef readDefinition(sqlite3 *db, const QString &schema, const QString &path);
// Writes a fresh table file at path (which must not exist).
void writeNewTableFile(const QString &path, const TableDef &def);

void bindValue(sqlite3_stmt *stmt, int index, const Value &v);
Value columnValue(sqlite3_stmt *stmt, int column, FieldType type);
Value columnValueAuto(sqlite3_stmt *stmt, int column);

// Path of the companion file that carries the row locks of a table file.
QString lockFilePath(const QString &tablePath);

// Resets a statement on scope exit so no read transaction stays open.
class StmtReset
{
public:
    explicit StmtReset(sqlite3_stmt *s) : m_stmt(s) {}
    ~StmtReset();
    StmtReset(const StmtReset &) = delete;
    StmtReset &operator=(const StmtReset &) = delete;

private:
    sqlite3_stmt *m_stmt;
};

} // namespace quendo::store::sqlitefile
