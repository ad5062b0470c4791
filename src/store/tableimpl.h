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
    }

    QString data() const { return schema + QStringLiteral(".data"); }
};

} // namespace quendo::store
