#include "transaction.h"

#include "server/pgconnection.h"
#include "sqlitefile.h"
#include "storeerror.h"
#include "table.h"
#include "tableimpl.h"

#include <QHash>

#include <optional>

#include <sqlite3.h>

namespace quendo::store {

using namespace sqlitefile;

// Debian's SQLite allows ten attached files besides the main one; the first
// table's own connection is the main one.
constexpr int kMaxTables = 10;

// The files of the other tables are attached to the first table's
// connection, so one journal per file and one commit cover all of them.
struct Transaction::Impl
{
    QVector<Table *> tables;
    QVector<Table::Impl *> stores;
    sqlite3 *db = nullptr;
    int attached = 0;
    QStringList attachedJournals; // aliases attached for the journals
    bool open = false;

    void begin();
    void finish(bool commit);
    std::optional<StoreError> endOnServer(bool commit);
    std::optional<StoreError> endOnFiles(bool commit);
    void detachAll() noexcept;
    void attachJournals();
};

// The change journals of the tables join the transaction on its connection,
// so every change and its journal rows commit together.
void Transaction::Impl::attachJournals()
{
    Table::Impl *main = stores.first();
    QHash<QString, QString> aliasOf;
    if (main->journal && main->journalOnOwn)
        aliasOf.insert(main->journal->journalPath, QStringLiteral("jrnl"));
    for (Table::Impl *t : std::as_const(stores)) {
        if (!t->journal)
            continue;
        const QString &path = t->journal->journalPath;
        if (!aliasOf.contains(path)) {
            const QString alias = QStringLiteral("j%1").arg(attachedJournals.size() + 1);
            Statement stmt = prepare(db, QStringLiteral("ATTACH DATABASE ? AS %1").arg(alias), path);
            bindText(stmt.get(), 1, path, path);
            step(stmt.get(), path, QStringLiteral("Transaktion beginnen"));
            // A save appends a journal row for every line it writes: pages
            // the cache could not hold would be written out early, which
            // first takes syncing the journal's rollback journal.
            exec(db, QStringLiteral("PRAGMA %1.cache_size=%2").arg(alias).arg(journal::kCacheKiB), path,
                 QStringLiteral("Transaktion beginnen"));
            attachedJournals.append(alias);
            aliasOf.insert(path, alias);
        }
        t->journalSchema = aliasOf.value(path);
    }
}

Transaction::Transaction(std::initializer_list<Table *> tables) : Transaction(QVector<Table *>(tables)) {}

Transaction::Transaction(const QVector<Table *> &tables) : d(std::make_unique<Impl>())
{
    d->tables = tables;
    if (tables.isEmpty())
        throw StoreError(StoreError::Kind::BadState, QString(), QStringLiteral("Transaktion ohne Tabellen"));
    if (tables.size() > kMaxTables)
        throw StoreError(StoreError::Kind::BadState, QString(),
                         QStringLiteral("Eine Transaktion umfasst höchstens %1 Tabellen").arg(kMaxTables));
    for (Table *t : tables) {
        if (!t || !t->isOpen())
            throw StoreError(StoreError::Kind::BadState, t ? t->path() : QString(),
                             QStringLiteral("Transaktion über eine nicht geöffnete Tabelle"));
        if (t->d->inTransaction())
            throw StoreError(StoreError::Kind::BadState, t->path(),
                             QStringLiteral("Die Tabelle ist bereits in einer Transaktion"));
        d->stores.append(t->d.get());
    }
    d->begin();
}

Transaction::~Transaction()
{
    if (d->open) {
        try {
            d->finish(false);
        } catch (...) {
            // A failing rollback in a destructor must not terminate; the
            // journal restores the files at the next access.
        }
    }
}

void Transaction::Impl::detachAll() noexcept
{
    for (int i = 1; i < stores.size(); ++i)
        stores.at(i)->routeHome();
    for (int i = 1; i <= attached; ++i)
        sqlite3_exec(db, QStringLiteral("DETACH DATABASE t%1").arg(i).toUtf8().constData(), nullptr, nullptr, nullptr);
    attached = 0;
    for (const QString &alias : std::as_const(attachedJournals))
        sqlite3_exec(db, QStringLiteral("DETACH DATABASE %1").arg(alias).toUtf8().constData(), nullptr, nullptr,
                     nullptr);
    attachedJournals.clear();
    Table::Impl *main = stores.first();
    main->journalSchema = main->journalOnOwn ? QStringLiteral("jrnl") : QString();
}

void Transaction::Impl::begin()
{
    Table::Impl *main = stores.first();
    if (main->server) {
        // One connection holds every table of the server: its transaction
        // covers them and their journal rows.
        server::Connection &c = server::connection();
        if (c.inTransaction())
            throw StoreError(StoreError::Kind::BadState, main->path,
                             QStringLiteral("Die Tabelle ist bereits in einer Transaktion"));
        for (Table::Impl *t : std::as_const(stores))
            if (!t->server)
                throw StoreError(StoreError::Kind::BadState, t->path,
                                 QStringLiteral("Eine Transaktion umfasst nur Tabellen derselben Datenbank"));
        c.begin(main->path);
        for (Table::Impl *t : std::as_const(stores))
            t->serverTransaction = true;
        open = true;
        return;
    }
    db = main->own.get();
    try {
        for (int i = 1; i < stores.size(); ++i) {
            Table::Impl *t = stores.at(i);
            const QString alias = QStringLiteral("t%1").arg(i);
            Statement stmt = prepare(db, QStringLiteral("ATTACH DATABASE ? AS %1").arg(alias), t->path);
            bindText(stmt.get(), 1, t->path, t->path);
            step(stmt.get(), t->path, QStringLiteral("Transaktion beginnen"));
            ++attached;
            t->route(db, alias);
        }
        attachJournals();
        main->clearStatements();
        exec(db, QStringLiteral("BEGIN IMMEDIATE"), main->path, QStringLiteral("Transaktion beginnen"));
        journal::forgetAppended(db);
    } catch (...) {
        detachAll();
        throw;
    }
    open = true;
}

// Commits (or rolls back) on the server; the failure of a commit.
std::optional<StoreError> Transaction::Impl::endOnServer(bool commit)
{
    std::optional<StoreError> failure;
    server::Connection &c = server::connection();
    if (commit) {
        try {
            c.commit(stores.first()->path);
        } catch (const StoreError &e) {
            failure = e;
        }
    }
    for (Table::Impl *t : std::as_const(stores))
        t->serverTransaction = false;
    if (!commit || failure)
        c.rollback();
    return failure;
}

// Commits (or rolls back) the files and detaches them; the failure of a commit.
std::optional<StoreError> Transaction::Impl::endOnFiles(bool commit)
{
    std::optional<StoreError> failure;
    if (commit) {
        try {
            journal::flushAppended(db);
            exec(db, QStringLiteral("COMMIT"), stores.first()->path, QStringLiteral("Änderungen speichern"));
        } catch (const StoreError &e) {
            failure = e;
        }
    }
    if ((!commit || failure) && sqlite3_get_autocommit(db) == 0)
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    journal::forgetAppended(db);
    // Statements must be finalized before the files can be detached.
    for (Table::Impl *t : std::as_const(stores))
        t->clearStatements();
    detachAll();
    return failure;
}

void Transaction::Impl::finish(bool commit)
{
    open = false;
    const std::optional<StoreError> failure = stores.first()->server ? endOnServer(commit) : endOnFiles(commit);
    if (commit && !failure)
        return;
    // The cursors still show what was posted; bring them back to what is stored.
    for (Table *t : std::as_const(tables)) {
        t->cancel();
        t->refresh();
    }
    if (failure)
        throw StoreError(failure->kind(), failure->path(),
                         QStringLiteral("Die Änderungen konnten nicht gespeichert werden: %1").arg(failure->message()),
                         failure->detail());
}

void Transaction::commit()
{
    if (!d->open)
        throw StoreError(StoreError::Kind::BadState, QString(), QStringLiteral("Keine offene Transaktion"));
    d->finish(true);
}

void Transaction::rollback()
{
    if (d->open)
        d->finish(false);
}

} // namespace quendo::store
