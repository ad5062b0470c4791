#include "tablesnapshot.h"

#include "sqlitefile.h"
#include "storeerror.h"

#include <QFile>

#include <sqlite3.h>

namespace quendo::store {

namespace {
const QString kOperation = QStringLiteral("Tabelle sichern");
}

bool TableSnapshot::isDatabaseFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    return file.read(16) == QByteArray("SQLite format 3\0", 16);
}

TableSnapshot::TableSnapshot(const QString &path) : m_path(path)
{
    try {
        // Read-write: only a connection that may write can roll a hot journal back.
        const int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &m_db,
                                       SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
        if (rc != SQLITE_OK)
            sqlitefile::raise(m_db, rc, path, kOperation);
        sqlite3_extended_result_codes(m_db, 1);
        sqlite3_busy_timeout(m_db, sqlitefile::kBusyTimeoutMs);
        // The first read rolls back a crashed writer's journal; the shared
        // lock of the open transaction then keeps every writer out. Leaving
        // a write-ahead log would keep committed rows out of the file.
        sqlitefile::exec(m_db, QStringLiteral("PRAGMA journal_mode=DELETE; BEGIN; SELECT count(*) FROM sqlite_master;"),
                         path, kOperation);
        if (sqlite3_file_control(m_db, "main", SQLITE_FCNTL_FILE_POINTER, &m_file) != SQLITE_OK || !m_file ||
            !m_file->pMethods)
            throw StoreError(StoreError::Kind::Io, path,
                             QStringLiteral("Die Tabelle kann nicht gelesen werden (%1)").arg(kOperation));
        sqlite3_int64 size = 0;
        if (const int sizeRc = m_file->pMethods->xFileSize(m_file, &size); sizeRc != SQLITE_OK)
            sqlitefile::raise(nullptr, sizeRc, path, kOperation);
        m_size = size;
    } catch (...) {
        sqlite3_close_v2(m_db);
        throw;
    }
}

TableSnapshot::~TableSnapshot()
{
    sqlite3_exec(m_db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close_v2(m_db);
}

qint64 TableSnapshot::read(char *to, qint64 size, qint64 offset) const
{
    const qint64 count = std::max<qint64>(0, std::min(size, m_size - offset));
    if (count == 0)
        return 0;
    const int rc = m_file->pMethods->xRead(m_file, to, int(count), offset);
    if (rc != SQLITE_OK)
        sqlitefile::raise(nullptr, rc, m_path, kOperation);
    return count;
}

} // namespace quendo::store
