#pragma once

#include <QString>

struct sqlite3;
struct sqlite3_file;

namespace quendo::store {

// One table file held in a read transaction, so its bytes can be copied as
// one consistent state: opening it rolls back what a crashed writer left in
// its journal (across all files of a multi-file commit), and while the
// snapshot lives no writer can change the file. The bytes are read through
// the engine's own handle, so no second descriptor of the file is opened
// and closed (which would drop the engine's locks of this process).
// Failures throw StoreError: a table that cannot be read consistently is
// never copied as it lies on the disk.
class TableSnapshot
{
public:
    // True for a file that begins with the header of an SQLite database.
    static bool isDatabaseFile(const QString &path);

    explicit TableSnapshot(const QString &path);
    ~TableSnapshot();
    TableSnapshot(const TableSnapshot &) = delete;
    TableSnapshot &operator=(const TableSnapshot &) = delete;

    qint64 size() const { return m_size; }
    // Reads up to size bytes from offset; fewer only at the end of the file.
    qint64 read(char *to, qint64 size, qint64 offset) const;

private:
    QString m_path;
    sqlite3 *m_db = nullptr;
    sqlite3_file *m_file = nullptr;
    qint64 m_size = 0;
};

} // namespace quendo::store
