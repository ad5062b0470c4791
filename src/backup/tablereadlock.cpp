/*
 * Holds an SQLite read lock for the life of the object. The constructor opens the file read-only
 * and starts a transaction that reads the schema, which takes the shared lock, and the destructor
 * commits and closes. A file without the SQLite header, or one that cannot be opened or locked,
 * leaves held() false.
 */
#include "tablereadlock.h"

#include <QFile>

#include <sqlite3.h>

namespace quendo::backup {

namespace {

bool looksLikeSqlite(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    return file.read(16) == QByteArray("SQLite format 3\0", 16);
}

} // namespace

TableReadLock::TableReadLock(const QString &path)
{
    if (!looksLikeSqlite(path))
        return;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &m_db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        sqlite3_close_v2(m_db);
        m_db = nullptr;
        return;
    }
    // Waits up to ten seconds for a writer to release its lock before the schema read fails.
    sqlite3_busy_timeout(m_db, 10000);
    if (sqlite3_exec(m_db, "BEGIN; SELECT count(*) FROM sqlite_master;", nullptr, nullptr, nullptr) != SQLITE_OK) {
        sqlite3_close_v2(m_db);
        m_db = nullptr;
    }
}

TableReadLock::~TableReadLock()
{
    if (m_db) {
        sqlite3_exec(m_db, "COMMIT;", nullptr, nullptr, nullptr);
        sqlite3_close_v2(m_db);
    }
}

} // namespace quendo::backup
