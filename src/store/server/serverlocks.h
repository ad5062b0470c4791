#pragma once

// Internal: row locks of a table on the server. They are session advisory
// locks, so the server frees them when a station's connection dies. One
// process has one connection, where advisory locks do not conflict; the
// handles of one process are kept apart here, as the file locks keep
// apart the handles of one process.

#include <QString>

namespace quendo::store::server {

class ServerLocks
{
public:
    // table: the server's qualified name of the table; path for messages.
    ServerLocks(QString table, QString path);
    ~ServerLocks();
    ServerLocks(const ServerLocks &) = delete;
    ServerLocks &operator=(const ServerLocks &) = delete;

    void lock(qint64 rowId);
    void unlock(qint64 rowId) noexcept;
    void lockAll(const QString &refusedMessage);
    void unlockAll() noexcept;

private:
    QString m_table;
    QString m_path;
};

// In a forked child: the locks of the parent's handles are not the child's.
void forgetHeldLocks();

} // namespace quendo::store::server
