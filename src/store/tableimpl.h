#pragma once

// Internal: the connection state behind a Table handle, shared with Transaction.

#include "bulkwrite.h"
#include "journalwriter.h"
#include "rowlocks.h"
#include "server/servertable.h"
#include "sqlitefile.h"
#include "table.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <unordered_map>

namespace quendo::store {

struct Table::Impl
{
    Impl(const QString &tablePath, const Session *storeSession)
        : path(tablePath), session(storeSession), locks(tablePath)
    {
    }
    ~Impl() { clearStatements(); }

    QString path;
    // Whose changes these are: the journal names its actor. None in a test
    // that writes tables on its own.
    const Session *session;
    sqlitefile::Connection own; // the handle's connection to its file
    sqlite3 *db = nullptr;      // connection in use (another one during a transaction)
    QString schema = QStringLiteral("main");
    RowLocks locks;
    QString columnList;         // "f1","f2",...
    QStringList columns;        // quoted names
    std::unordered_map<QString, sqlitefile::Statement> statements;
    // Inserts name only the columns that have a value, so a row with few
    // fields set costs what it would cost written by hand. One statement per
    // pattern of set columns (a screen sets the same fields every time).
    std::unordered_map<QByteArray, sqlite3_stmt *> insertByColumns;
    QString rereadSql;
    QString deleteSql;
    int autoIncPosition = -1;
    // The statements of every post and edit, kept without a lookup by text.
    sqlite3_stmt *rereadStmt = nullptr;
    sqlite3_stmt *deleteStmt = nullptr;

    // Set when the table lives on the server: every row goes through it, and
    // none of the file members above is used.
    std::unique_ptr<server::ServerTable> server;
    // On the server: a Transaction over this table is open.
    bool serverTransaction = false;
    // The state of the file when loadRows last read rows (BulkWrite::loadedState).
    TableFileState loadedState;

    // Counts clearStatements() so holders of raw statement pointers notice.
    int statementGeneration = 0;

    // Set when the table's directory keeps a change journal for it.
    std::optional<journal::Binding> journal;
    // Where the journal is attached on db; empty while it is not.
    QString journalSchema;
    // Attached as "jrnl" to the own connection (at the first change made
    // outside a transaction), and kept so.
    bool journalOnOwn = false;

    void attachJournalOnOwn();
    // Runs change (a write of the table) and writes its journal row in the
    // same transaction: the caller's one, or one of its own when there is
    // none. after is read once change has run (an insert learns its key).
    void journaled(const std::function<void()> &change, const QVector<FieldDef> &fields, journal::Action action,
                   const QVector<Value> *before, const QVector<Value> *after);
    // Runs work (writes and writeJournal calls) in the caller's transaction,
    // or in one of its own when there is none.
    void withJournal(const std::function<void()> &work);
    void writeJournal(const QVector<FieldDef> &fields, journal::Action action, const QVector<Value> *before,
                      const QVector<Value> *after);

    void clearStatements()
    {
        ++statementGeneration;
        insertByColumns.clear();
        rereadStmt = deleteStmt = nullptr;
        statements.clear();
    }

    sqlite3_stmt *cached(sqlite3_stmt *&slot, const QString &sql)
    {
        if (!slot)
            slot = statement(sql);
        return slot;
    }

    sqlite3_stmt *statement(const QString &sql)
    {
        auto it = statements.find(sql);
        if (it != statements.end())
            return it->second.get();
        sqlitefile::Statement s = sqlitefile::prepare(db, sql, path);
        sqlite3_stmt *raw = s.get();
        statements.emplace(sql, std::move(s));
        return raw;
    }

    bool inTransaction() const { return server ? serverTransaction : db != own.get(); }

    // The state of the file as this connection sees it; call it while a
    // transaction of db holds the file, so that no other writer can commit.
    TableFileState fileState() const { return sqlitefile::fileState(db, schema, path); }

    // During a transaction the table's schema is attached to another
    // table's connection; every statement then runs there.
    void route(sqlite3 *to, const QString &toSchema)
    {
        clearStatements();
        db = to;
        schema = toSchema;
        buildSql();
    }
    void routeHome()
    {
        route(own.get(), QStringLiteral("main"));
        journalSchema = journalOnOwn ? QStringLiteral("jrnl") : QString();
    }

    void buildSql()
    {
        rereadSql = QStringLiteral("SELECT ") + columnList + QStringLiteral(" FROM ") + data() + QStringLiteral(" WHERE rowid=?");
        deleteSql = QStringLiteral("DELETE FROM ") + data() + QStringLiteral(" WHERE rowid=?");
    }

    QString data() const { return schema + QStringLiteral(".data"); }
};

} // namespace quendo::store
