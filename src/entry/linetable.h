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

    // Takes the structure and rows of source in its current order. The table
    // gets no index: lines are found by position or INTNR, and a unique index
    // would make every post look at every line.
    void loadLines(store::DataSet &source)
    {
        if (isOpen())
            close();
        setFieldDefs(source.fieldDefs(), {});
        open();
        const int count = source.fieldCount();
        for (const Row &row : rowsOf(source)) {
            append();
            for (int i = 0; i < count; ++i)
                setValue(i, row.values.at(i));
            post();
        }
        first();
    }

    // Calls f(rowId, values) for every row in the current order and filter,
    // without moving the cursor.
    template <typename F> void forEachRow(F &&f) const
    {
        for (const Row &row : rowsOf(*this))
            f(row.rowId, row.values);
    }

    // A row of the current order and filter read in place, without moving the
    // cursor; row lies in 0 .. recordCount() - 1. The row in edit reads as it
    // was before the edit.
    qint64 rowIdAt(int row) const { return rowsOf(*this).at(row).rowId; }
    const store::Value &valueAt(int row, int position) const { return rowsOf(*this).at(row).values.at(position); }

    qint64 nextNewIntNr() { return --m_lastNewIntNr; }

private:
    qint64 m_lastNewIntNr = 0;
};

} // namespace quendo::entry
