#pragma once

// The hand-written side of the store benchmarks: the SQLite C API opening a
// table file as the store does and materialising rows as the store does, so
// that both sides pay for the same work.

#include "store/store.h"

#include <QString>

#include <sqlite3.h>

#include <vector>

namespace quendo::bench {

inline sqlite3 *openRaw(const QString &path)
{
    sqlite3 *db = nullptr;
    sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
    sqlite3_busy_timeout(db, 10000);
    sqlite3_exec(db, "PRAGMA journal_mode=DELETE; PRAGMA synchronous=FULL;", nullptr, nullptr, nullptr);
    return db;
}

// The columns from `from` on of the current result row.
inline std::vector<store::Value> readRow(sqlite3_stmt *s, int from = 0)
{
    const int n = sqlite3_column_count(s);
    std::vector<store::Value> row;
    row.reserve(n - from);
    for (int c = from; c < n; ++c) {
        switch (sqlite3_column_type(s, c)) {
        case SQLITE_INTEGER:
            row.emplace_back(qint64(sqlite3_column_int64(s, c)));
            break;
        case SQLITE_FLOAT:
            row.emplace_back(sqlite3_column_double(s, c));
            break;
        case SQLITE_NULL:
            row.emplace_back();
            break;
        default:
            row.emplace_back(QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(s, c)),
                                               sqlite3_column_bytes(s, c)));
        }
    }
    return row;
}

} // namespace quendo::bench
