#include "serverlocks.h"

#include "pgconnection.h"

#include "store/storeerror.h"

#include <QHash>
#include <QSet>
#include <QThread>

namespace quendo::store::server {

namespace {

// What this process holds per table: the rows by handle, and the handle that
// holds the whole table.
struct Held
{
    QHash<qint64, const ServerLocks *> rows;
    const ServerLocks *all = nullptr;
};

QHash<QString, Held> &held()
{
    static QHash<QString, Held> map;
    return map;
}

// Lock keys: the table's hash and the row id; row 0 stands for the whole
// table, held shared by every holder of a row and exclusive by lockAll.
Value tableKey(const QString &table)
{
    return Value{table};
}

// A station that died still holds its locks until its server process has
// noticed the closed connection, a matter of milliseconds: a refusal is
// asked again for a moment before it counts.
bool tryLock(const QString &sql, const QString &table, qint64 rowId, const QString &path)
{
    constexpr int kAttempts = 10;
    for (int attempt = 1;; ++attempt) {
        const Result r =
            connection().exec(sql, {tableKey(table), Value{rowId}}, path, QStringLiteral("Datensatz sperren"));
        if (r.bytes(0, 0) == "t")
            return true;
        if (attempt == kAttempts)
            return false;
        QThread::msleep(20);
    }
}

void release(const QString &sql, const QString &table, qint64 rowId) noexcept
{
    try {
        connection().exec(sql, {tableKey(table), Value{rowId}}, QString(), QStringLiteral("Sperre aufheben"));
    } catch (...) {
        // The server frees it with the connection at the latest.
    }
}

const QString kTrySharedTable = QStringLiteral("SELECT pg_try_advisory_lock_shared(hashtext($1), $2::int)");
const QString kTryExclusive = QStringLiteral("SELECT pg_try_advisory_lock(hashtext($1), $2::int)");
const QString kUnlockShared = QStringLiteral("SELECT pg_advisory_unlock_shared(hashtext($1), $2::int)");
const QString kUnlockExclusive = QStringLiteral("SELECT pg_advisory_unlock(hashtext($1), $2::int)");

// Row ids beyond the key's 32 bits share keys: at worst a row is refused
// because another with the same low bits is in edit.
qint64 keyOf(qint64 rowId)
{
    const qint64 k = qint64(qint32(quint32(quint64(rowId) & 0xffffffffu)));
    return k == 0 ? 1 : k;
}

} // namespace

void forgetHeldLocks()
{
    held().clear();
}

ServerLocks::ServerLocks(QString table, QString path) : m_table(std::move(table)), m_path(std::move(path)) {}

ServerLocks::~ServerLocks()
{
    auto it = held().find(m_table);
    if (it == held().end())
        return;
    QList<qint64> mine;
    for (auto r = it->rows.cbegin(); r != it->rows.cend(); ++r)
        if (r.value() == this)
            mine.append(r.key());
    for (qint64 row : std::as_const(mine))
        unlock(row);
    if (it->all == this)
        unlockAll();
}

void ServerLocks::lock(qint64 rowId)
{
    Held &h = held()[m_table];
    const auto mine = h.rows.constFind(rowId);
    if (mine != h.rows.constEnd() && mine.value() == this)
        return;
    const QString refused = QStringLiteral("Der Datensatz wird gerade von einem anderen Benutzer bearbeitet");
    if (mine != h.rows.constEnd() || (h.all && h.all != this))
        throw StoreError(StoreError::Kind::RecordLocked, m_path, refused);
    const bool firstOfTable = h.rows.isEmpty() && !h.all;
    if (firstOfTable && !tryLock(kTrySharedTable, m_table, 0, m_path))
        throw StoreError(StoreError::Kind::RecordLocked, m_path, refused);
    if (!tryLock(kTryExclusive, m_table, keyOf(rowId), m_path)) {
        if (firstOfTable)
            release(kUnlockShared, m_table, 0);
        throw StoreError(StoreError::Kind::RecordLocked, m_path, refused);
    }
    h.rows.insert(rowId, this);
}

void ServerLocks::unlock(qint64 rowId) noexcept
{
    auto it = held().find(m_table);
    if (it == held().end())
        return;
    const auto mine = it->rows.constFind(rowId);
    if (mine == it->rows.constEnd() || mine.value() != this)
        return;
    it->rows.remove(rowId);
    release(kUnlockExclusive, m_table, keyOf(rowId));
    if (it->rows.isEmpty() && !it->all)
        release(kUnlockShared, m_table, 0);
}

void ServerLocks::lockAll(const QString &refusedMessage)
{
    Held &h = held()[m_table];
    if (h.all == this)
        return;
    if (h.all || !h.rows.isEmpty())
        throw StoreError(StoreError::Kind::RecordLocked, m_path, refusedMessage);
    if (!tryLock(kTryExclusive, m_table, 0, m_path))
        throw StoreError(StoreError::Kind::RecordLocked, m_path, refusedMessage);
    h.all = this;
}

void ServerLocks::unlockAll() noexcept
{
    auto it = held().find(m_table);
    if (it == held().end() || it->all != this)
        return;
    it->all = nullptr;
    release(kUnlockExclusive, m_table, 0);
}

} // namespace quendo::store::server
