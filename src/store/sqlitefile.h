#pragma once

// Internal: the on-disk form of a table file and thin helpers over SQLite.
// Nothing here is part of the store's public interface.

#include "fielddef.h"
#include "storeerror.h"
#include "value.h"

#include <QString>
#include <QVector>

#include <memory>

struct sqlite3;
struct sqlite3_stmt;

namespace quendo::store {
struct TableFileState;
}

namespace quendo::store::sqlitefile {

// Marks a database file as one of our tables ("QNDO").
constexpr int kApplicationId = 0x514E444F;
constexpr int kFormatVersion = 1;
// How long a statement waits for another connection's write before it gives up.
constexpr int kBusyTimeoutMs = 10000;

// Owners of the engine's handles. A connection closes with close_v2, so a
// statement that outlives it never leaves it half open; statements are
// declared after their connection so they go first.
struct StatementFinalizer
{
    void operator()(sqlite3_stmt *stmt) const noexcept;
};
struct ConnectionCloser
{
    void operator()(sqlite3 *db) const noexcept;
};
using Statement = std::unique_ptr<sqlite3_stmt, StatementFinalizer>;
using Connection = std::unique_ptr<sqlite3, ConnectionCloser>;

// Throws the StoreError for an engine result code. The German message names
// the operation; the engine's own text and the SQL go into the detail only.
[[noreturn]] void raise(sqlite3 *db, int rc, const QString &path, const QString &operation, const QString &sql = {});

// Opens an existing table file read-write, sets the pragmas of a shared
// folder (rollback journal, full sync, busy timeout) and checks that it is
// one of our tables. Throws TableMissing, NotOurTable or Damaged.
Connection openTableFile(const QString &path);
// A connection without a file, for selects over attached table files.
Connection openScratch(const QString &pathForErrors);

void exec(sqlite3 *db, const QString &sql, const QString &path, const QString &operation);
Statement prepare(sqlite3 *db, const QString &sql, const QString &path);
// One step; SQLITE_ROW or SQLITE_DONE, anything else is thrown.
int step(sqlite3_stmt *stmt, const QString &path, const QString &operation);

// Reads the field and index definitions stored in the file (schema "main" or an attached one).
TableDef readDefinition(sqlite3 *db, const QString &schema, const QString &path);
// Writes a fresh table file at path (which must not exist).
void writeNewTableFile(const QString &path, const TableDef &def);

// Binds, each checked: a failing bind is a StoreError, never a silent NULL.
void bindValue(sqlite3_stmt *stmt, int index, const Value &v, const QString &path);
void bindInt64(sqlite3_stmt *stmt, int index, qint64 v, const QString &path);
void bindText(sqlite3_stmt *stmt, int index, const QString &v, const QString &path);
// Text already in UTF-8.
void bindUtf8(sqlite3_stmt *stmt, int index, const QByteArray &utf8, const QString &path);
Value columnValue(sqlite3_stmt *stmt, int column, FieldType type);
// The fields of the current row, read from firstColumn on in field order.
QVector<Value> rowValues(sqlite3_stmt *stmt, const QVector<FieldDef> &fields, int firstColumn = 0);
Value columnValueAuto(sqlite3_stmt *stmt, int column);

// The state of the file of schema on db (see TableFileState): its device
// and inode, and the change counter of its header, which every committed
// write transaction raises (the files keep a rollback journal). Read while a
// transaction of db holds the file. Invalid when it cannot be read.
TableFileState fileState(sqlite3 *db, const QString &schema, const QString &path);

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
