#pragma once

#include "balances.h"

#include "store/bulkwrite.h"
#include "store/memtable.h"

namespace quendo::store {
class RowStream;
}

#include <QHash>
#include <QSet>
#include <QVector>

namespace quendo::entry {

// Sums over the stored lines that are not marked deleted, in 1/10000.
struct LineTotals
{
    LineSums sums;
    // What the lines of each voucher number do to the cash balance.
    QHash<qint64, qint64> voucherMovement;
    // Lines whose voucher number is neither empty nor a whole number: the
    // sums per voucher number cannot be told for them.
    int irregularNumbers = 0;
};

// The in-memory line table of a line screen (booking table layout). Lines
// never stored carry negative INTNR values, so that a line can always be
// found by INTNR and the save can tell new lines from stored ones.
class LineTable : public store::MemTable
{
public:
    explicit LineTable(QString name = QStringLiteral("MTKasse")) : store::MemTable(std::move(name)) {}

    void open() override;
    void close() override;

    // Takes the structure and the rows of source, read to its end, in the
    // order source gives them. The table gets no index: lines are found by
    // position or INTNR, and a unique index would make every post look at
    // every line. Equal texts (dates, accounts, keys) of different lines
    // keep sharing their characters as the stream hands them out, so that a
    // large register holds each such text about once.
    void loadLines(store::RowStream &source);

    // Calls f(rowId, values) for every row in the current order and filter,
    // without moving the cursor.
    template <typename F> void forEachRow(F &&f) const
    {
        for (const Row &row : rowsOf(*this))
            f(row.rowId, row.values);
    }

    // Calls f(rowId, values) for every row held, marked deleted or hidden by
    // the filter as well, in the order the rows were added; the cursor and
    // the filter stay as they are.
    template <typename F> void forEachStoredRow(F &&f) const
    {
        for (const Row &row : storedRows())
            f(row.rowId, row.values);
    }

    // Whether the row was posted with changes since the lines were loaded.
    bool changedSinceLoad(qint64 rowId) const { return m_loaded.contains(rowId); }
    // The values such a row had before its first change: as loaded for a
    // stored line. Null for a row not changed since loading.
    const QVector<store::Value> *loadedValues(qint64 rowId) const
    {
        const auto it = m_loaded.constFind(rowId);
        return it != m_loaded.constEnd() ? &*it : nullptr;
    }

    // The state of the booking table's file the lines were loaded in (see
    // store::BulkWrite::assumeLoadedAt); invalid once rows were replaced.
    void setLoadedState(const store::TableFileState &state) { m_loadedState = state; }
    const store::TableFileState &loadedState() const { return m_loadedState; }

    // After the lines were written: the table holds what the booking table
    // now holds, in the order of line numbers, without reading it again.
    // savedKeys gives the INTNR each new line got, by row id; lines marked
    // deleted are gone. The cursor stands on the last line.
    void takeOverSaved(const QHash<qint64, qint64> &savedKeys);

    // The sums of the stored lines, kept up to date by every post and
    // delete, so that an event costs the same however many lines there are.
    // The line in edit counts with its stored values here.
    const LineTotals &totals() const;
    // The stored values of the line in edit; null in any other state.
    const QVector<store::Value> *storedEditedRow() const;

    // Field positions of what the balances read.
    const BalanceFields &balanceFields() const;

    // A row of the current order and filter read in place, without moving the
    // cursor; row lies in 0 .. recordCount() - 1. The row in edit reads as it
    // was before the edit.
    qint64 rowIdAt(int row) const { return rowsOf(*this).at(row).rowId; }
    const store::Value &valueAt(int row, int position) const { return rowsOf(*this).at(row).values.at(position); }

    qint64 nextNewIntNr() { return --m_lastNewIntNr; }

protected:
    void storeInsert(Row &row) override;
    void storeUpdate(const Row &before, const Row &after) override;
    void storeDelete(const Row &row) override;

private:
    // Replaces every line; the cursor goes to the first.
    void setRows(QVector<QVector<store::Value>> rows);
    void count(const QVector<store::Value> &values, bool add) const;

    qint64 m_lastNewIntNr = 0;
    mutable LineTotals m_totals;
    mutable BalanceFields m_positions;
    mutable bool m_positionsValid = false;
    mutable bool m_totalsValid = false;
    // Stored rows the totals have seen (marked deleted or not): a table
    // emptied behind their back no longer matches.
    mutable qsizetype m_rowsSeen = 0;
    // The rows changed since loading, each with its values before the first change.
    QHash<qint64, QVector<store::Value>> m_loaded;
    store::TableFileState m_loadedState;
};

} // namespace quendo::entry
