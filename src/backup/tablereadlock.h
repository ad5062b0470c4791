#pragma once

#include <QString>

struct sqlite3;

namespace quendo::backup {

// Holds a shared lock on an SQLite table file while it is copied byte by
// byte, so a writer of another process waits instead of changing it half-way.
// Any other file, or one the engine cannot lock, is copied without a lock.
class TableReadLock
{
public:
    explicit TableReadLock(const QString &path);
    ~TableReadLock();
    TableReadLock(const TableReadLock &) = delete;
    TableReadLock &operator=(const TableReadLock &) = delete;

    bool held() const { return m_db != nullptr; }

private:
    sqlite3 *m_db = nullptr;
};

} // namespace quendo::backup
