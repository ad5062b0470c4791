#pragma once

#include "store/memtable.h"

#include <QVector>

namespace quendo::entry {

// The in-memory line table of a line screen (booking table layout). Lines
// never stored carry negative INTNR values, so that a line can always be
// found by INTNR and the save can tell new lines from stored ones.
class LineTable : public store::MemTable
{
public:
    explicit LineTable(QString name = QStringLiteral("MTKasse")) : store::MemTable(std::move(name)) {}

    // Calls f(rowId, values) for every row in the current order and filter,
    // without moving the cursor.
    template <typename F> void forEachRow(F &&f) const
    {
        for (const Row &row : rowsOf(*this))
            f(row.rowId, row.values);
    }

    qint64 nextNewIntNr() { return --m_lastNewIntNr; }

private:
    qint64 m_lastNewIntNr = 0;
};

} // namespace quendo::entry
