#pragma once

// Internal: the connection state behind a Table handle, shared with Transaction.

#include "sqlitefile.h"
#include "table.h"

#include <QHash>
#include <QString>

#include <sqlite3.h>
#include <unistd.h>

namespace quendo::store {

struct Table::Impl
{
    QString path;
    sqlite3 *own = nullptr;   // the handle's connection to its file
    sqlite3 *db = nullptr;    // connection in use (another one during a transaction)
    QString schema = QStringLiteral("main");
    QHash<QString, sqlite3_stmt *> statements;
    int lockFd = -1;
    QString columnList;       // "f1","f2",...
    QStringList columns;      // quoted names
    // Inserts name only the columns that have a value, so a row with few
    // fields set costs what it would cost written by hand. One statement per
    // pattern of set columns (a screen sets the same fields every time).
    QHash<QByteArray, sqlite3_stmt *> insertByColumns;
    QString rereadSql;
    QString deleteSql;
    int autoIncPosition = -1;

    ~Impl()
    {
        clearStatements();
        if (lockFd >= 0)
            ::close(lockFd);
        sqlitefile::closeDb(own);
    }

    void clearStatements()
    {
        for (sqlite3_stmt *s : std::as_const(statements))
            sqlite3_finalize(s);
        statements.clear();
        insertByColumns.clear();
        rereadStmt = deleteStmt = nullptr;
    }

    // The statements of every post and edit, kept without a lookup by text.
    sqlite3_stmt *rereadStmt = nullptr;
    sqlite3_stmt *deleteStmt = nullptr;
    sqlite3_stmt *cached(sqlite3_stmt *&slot, const QString &sql)
    {
        if (!slot)
            slot = statement(sql);
        return slot;
    }

    sqlite3_stmt *statement(const QString &sql)
    {
        auto it = statements.constFind(sql);
        if (it != statements.constEnd())
            return *it;
        sqlite3_stmt *s = sqlitefile::prepare(db, sql, path);
        statements.insert(sql, s);
        return s;
    }

    void route(sqlite3 *to, const QString &toSchema)
    {
        clearStatements();
        db = to;
        schema = toSchema;
        buildSql();
    }

    void buildSql()
    {
        rereadSql = QStringLiteral("SELECT ") + columnList + QStringLiteral(" FROM ") + data() + QStringLiteral(" WHERE rowid=?");
        deleteSql = QStringLiteral("DELETE FROM ") + data() + QStringLiteral(" WHERE rowid=?");
    }

    QString data() const { return schema + QStringLiteral(".data"); }
};

} // namespace quendo::store
