#include "transaction.h"

#include "sqlitefile.h"
#include "storeerror.h"
#include "table.h"
#include "tableimpl.h"

#include <sqlite3.h>

namespace quendo::store {

using namespace sqlitefile;

// Debian's SQLite allows ten attached files besides the main one; the first
// table's own connection is the main one.
constexpr int kMaxTables = 10;

Transaction::Transaction(std::initializer_list<Table *> tables) : m_tables(tables)
{
    begin();
}

Transaction::Transaction(const QVector<Table *> &tables) : m_tables(tables)
{
    begin();
}

Transaction::~Transaction()
{
    if (m_open) {
        try {
            finish(false);
        } catch (...) {
            // A failing rollback in a destructor must not terminate; the
            // journal restores the files at the next access.
        }
    }
}

void Transaction::begin()
{
    if (m_tables.isEmpty())
        throw StoreError(StoreError::Kind::BadState, QString(), QStringLiteral("Transaktion ohne Tabellen"));
    if (m_tables.size() > kMaxTables)
        throw StoreError(StoreError::Kind::BadState, QString(),
                         QStringLiteral("Eine Transaktion umfasst höchstens %1 Tabellen").arg(kMaxTables));
    for (Table *t : m_tables) {
        if (!t || !t->isOpen())
            throw StoreError(StoreError::Kind::BadState, t ? t->path() : QString(),
                             QStringLiteral("Transaktion über eine nicht geöffnete Tabelle"));
        if (t->d->db != t->d->own)
            throw StoreError(StoreError::Kind::BadState, t->path(), QStringLiteral("Die Tabelle ist bereits in einer Transaktion"));
    }
    Table *mainTable = m_tables.first();
    m_db = mainTable->d->own;
    int attached = 0;
    try {
        for (int i = 1; i < m_tables.size(); ++i) {
            Table *t = m_tables.at(i);
            const QString alias = QStringLiteral("t%1").arg(i);
            sqlite3_stmt *stmt = prepare(m_db, QStringLiteral("ATTACH DATABASE ? AS %1").arg(alias), t->path());
            const QByteArray p = t->path().toUtf8();
            sqlite3_bind_text(stmt, 1, p.constData(), int(p.size()), SQLITE_TRANSIENT);
            const int rc = sqlite3_step(stmt);
            sqlite3_finalize(stmt);
            if (rc != SQLITE_DONE)
                raise(m_db, rc, t->path(), QStringLiteral("Transaktion beginnen"));
            ++attached;
            t->d->route(m_db, alias);
        }
        mainTable->d->clearStatements();
        exec(m_db, QStringLiteral("BEGIN IMMEDIATE"), mainTable->path());
    } catch (...) {
        for (int i = 1; i < m_tables.size(); ++i)
            m_tables.at(i)->d->route(m_tables.at(i)->d->own, QStringLiteral("main"));
        for (int i = 1; i <= attached; ++i)
            sqlite3_exec(m_db, QStringLiteral("DETACH DATABASE t%1").arg(i).toUtf8().constData(), nullptr, nullptr, nullptr);
        throw;
    }
    m_open = true;
}

void Transaction::finish(bool commit)
{
    m_open = false;
    Table *mainTable = m_tables.first();
    bool committed = false;
    QString failure;
    if (commit) {
        char *err = nullptr;
        const int rc = sqlite3_exec(m_db, "COMMIT", nullptr, nullptr, &err);
        if (err)
            sqlite3_free(err);
        committed = rc == SQLITE_OK;
        if (!committed)
            failure = QString::fromUtf8(sqlite3_errmsg(m_db));
    }
    if (!committed && sqlite3_get_autocommit(m_db) == 0)
        sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
    // Statements must be finalized before the files can be detached.
    for (Table *t : m_tables)
        t->d->clearStatements();
    for (int i = 1; i < m_tables.size(); ++i) {
        sqlite3_exec(m_db, QStringLiteral("DETACH DATABASE t%1").arg(i).toUtf8().constData(), nullptr, nullptr, nullptr);
        m_tables.at(i)->d->route(m_tables.at(i)->d->own, QStringLiteral("main"));
    }
    if (!committed) {
        // The cursors still show what was posted; bring them back to the files.
        for (Table *t : m_tables) {
            t->cancel();
            t->refresh();
        }
        if (commit)
            throw StoreError(StoreError::Kind::Io, mainTable->path(),
                             QStringLiteral("Die Änderungen konnten nicht gespeichert werden: %1").arg(failure));
    }
}

void Transaction::commit()
{
    if (!m_open)
        throw StoreError(StoreError::Kind::BadState, QString(), QStringLiteral("Keine offene Transaktion"));
    finish(true);
}

void Transaction::rollback()
{
    if (m_open)
        finish(false);
}

} // namespace quendo::store
