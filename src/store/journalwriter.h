#pragma once

// Internal: which tables the store journals and how a change reads in the
// journal. The writing itself is Table::Impl::writeJournal (tableimpl.h).

#include "changejournal.h"
#include "fielddef.h"
#include "value.h"

#include <QString>
#include <QVector>

#include <functional>
#include <optional>

struct sqlite3;
struct sqlite3_stmt;

namespace quendo::store::journal {

// What a journaled table writes, resolved when the table is opened.
struct Binding
{
    QString journalPath;    // the directory's Kasse_Journal.DB
    QString table;          // table name without ".DB"
    QString kasse;          // register number from the table name (line tables)
    int kasseField = -1;    // or the field holding it (register table)
    QVector<int> keyFields; // joined with "/" after the register number
    QVector<bool> masked;   // per field: the value is never written out
    // The same texts in UTF-8, as the rows hold them: a save writes
    // thousands of rows naming them.
    QByteArray tableUtf8;
    QByteArray kasseUtf8;
    QVector<QByteArray> namesUtf8; // per field
};

// A binding for the line, split, register, account, cost-centre, cost-unit,
// tax-key and user tables of a directory that has a journal; none otherwise.
std::optional<Binding> bindingFor(const QString &dir, const QString &tableName, const QVector<FieldDef> &fields);

// Fills action, table, register, key and the old and new values of texts
// (UTF-8, as stored and hashed). Changes list only the fields that differ;
// inserts and deletes every field that has a value.
void describe(const Binding &binding, const QVector<FieldDef> &fields, Action action, const QVector<Value> *before,
              const QVector<Value> *after, ChainedFields &texts);

// Whether two stored values differ: also empty against 0 or "".
inline bool differs(const Value &a, const Value &b)
{
    return a.index() != b.index() || compareValues(a, b, false) != 0;
}

// The page cache of an attached journal, as cache_size (negative: KiB).
constexpr int kCacheKiB = -32768;

// Runs work inside a write transaction of its own on db (no other may be
// open there): committed when work returns, rolled back when it throws.
void inOwnTransaction(sqlite3 *db, const QString &path, const std::function<void()> &work);

// The moment of a journal row in UTC and in local time, as stored (UTF-8).
void stamp(QByteArray &utc, QByteArray &local);
// The user and terminal a journal row names: the actor of session, or
// without one an empty user at this machine.
void nameActor(const Session *session, QByteArray &user, QByteArray &terminal);

// The journal's columns in table order, quoted for SQL.
const QString &columnList();

// Appends one row to the journal attached as schema, chained to its last
// row; statement prepares (and may keep) the statements on the connection
// that holds the write transaction; the row names the actor of session.
using StatementSource = std::function<sqlite3_stmt *(const QString &sql)>;
void append(sqlite3 *db, const StatementSource &statement, const QString &schema, const Binding &binding,
            const Session *session, const QVector<FieldDef> &fields, Action action, const QVector<Value> *before,
            const QVector<Value> *after);
// append() keeps the row it wrote per connection, so the next one of the
// same write transaction need not read it back, and inserts its rows many at
// a time. flushAppended() inserts the rows still held back; it must run
// before the write transaction of db commits. forgetAppended() is called
// whenever a write transaction of db begins or ends: outside it another
// process may append (rows still held back are dropped with a rollback).
void flushAppended(sqlite3 *db);
void forgetAppended(sqlite3 *db);

} // namespace quendo::store::journal
