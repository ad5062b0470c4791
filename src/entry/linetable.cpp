/*
 * Keeps the line table's running totals and its record of rows changed since loading in step with
 * the rows MemTable stores. loadLines and setRows replace every row and drop the totals and the
 * change record. totals() recounts once over all stored rows; from then on the insert, update and
 * delete hooks add or subtract each affected row, so a read costs nothing extra. The hooks only
 * adjust totals that a recount has marked valid, and m_rowsSeen catches a row count that changed
 * without them. The balance field positions are worked out on first use and dropped on open and
 * close.
 */
#include "linetable.h"

#include "linefields.h"

#include "store/rowstream.h"

#include <algorithm>

namespace quendo::entry {

void LineTable::open()
{
    // The field definitions can change before a reopen, so both cached positions and totals are
    // dropped here.
    m_totalsValid = m_positionsValid = false;
    m_loaded.clear();
    m_loadedState = {};
    MemTable::open();
}

void LineTable::close()
{
    m_totalsValid = m_positionsValid = false;
    MemTable::close();
}

void LineTable::loadLines(store::RowStream &source)
{
    if (isOpen())
        close();
    // The stream's layout is set before open(), so the caches open() clears are rebuilt against
    // the new fields.
    setFieldDefs(source.fieldDefs(), {});
    open();
    const int fieldCount = source.fieldCount();
    QVector<QVector<store::Value>> rows;
    while (source.next()) {
        // Field by field: the stream's own row is read again for the next
        // line, so taking it whole would copy it every time.
        QVector<store::Value> values(fieldCount);
        for (int i = 0; i < fieldCount; ++i)
            values[i] = source.value(i);
        rows.append(std::move(values));
    }
    setRows(std::move(rows));
}

void LineTable::setRows(QVector<QVector<store::Value>> rows)
{
    // The next totals() call recounts from scratch; the change record and the loaded file state no
    // longer describe these rows.
    m_totalsValid = false;
    m_loaded.clear();
    m_loadedState = {};
    replaceRows(std::move(rows));
}

const BalanceFields &LineTable::balanceFields() const
{
    // Computed once and kept in the mutable cache, so const readers such as totals() can fill it.
    if (!m_positionsValid) {
        m_positions = BalanceFields::of(*this);
        m_positionsValid = true;
    }
    return m_positions;
}

void LineTable::takeOverSaved(const QHash<qint64, qint64> &savedKeys)
{
    // A line still in edit was not written.
    cancel();
    const int l1 = fieldPosition(fields::kL1);
    const int intNr = fieldPosition(fields::kIntNr);
    const int zeile = fieldPosition(fields::kZeile);
    QVector<QVector<store::Value>> kept;
    kept.reserve(storedRows().size());
    for (const Row &row : storedRows()) {
        // A whole-number L1 other than zero marks a deleted line; a null or non-integer L1 keeps
        // the row.
        const auto *deleted = std::get_if<qint64>(&row.values.at(l1));
        if (deleted && *deleted != 0)
            continue;
        kept.append(row.values);
        // A new line's negative placeholder INTNR is replaced by the key it was saved under, found
        // by its row id.
        if (const auto key = savedKeys.constFind(row.rowId); key != savedKeys.constEnd())
            kept.last()[intNr] = store::Value{*key};
    }
    // As the booking table's line-number index orders them: by line number,
    // then by key.
    std::stable_sort(kept.begin(), kept.end(), [&](const QVector<store::Value> &a, const QVector<store::Value> &b) {
        const int c = store::compareValues(a.at(zeile), b.at(zeile), false);
        return c != 0 ? c < 0 : store::compareValues(a.at(intNr), b.at(intNr), false) < 0;
    });
    setRows(std::move(kept));
    // setRows leaves the cursor on the first line, so this moves it to the last as promised.
    last();
}

const LineTotals &LineTable::totals() const
{
    // The cache holds only while the stored row count matches what was counted: 5 rows counted and
    // 3 now held forces a full recount.
    if (m_totalsValid && m_rowsSeen == storedRows().size())
        return m_totals;
    // Fills m_positions, which count() reads directly for the voucher number position.
    balanceFields();
    m_totals = LineTotals{};
    for (const Row &row : storedRows())
        count(row.values, true);
    m_rowsSeen = storedRows().size();
    m_totalsValid = true;
    return m_totals;
}

const QVector<store::Value> *LineTable::storedEditedRow() const
{
    // recNo() is 1-based; no current row or any state but Edit gives null.
    if (state() != store::DataSetState::Edit || recNo() <= 0)
        return nullptr;
    return &rowsOf(*this).at(recNo() - 1).values;
}

void LineTable::count(const QVector<store::Value> &values, bool add) const
{
    // countLine updates the sums and returns the line's movement, or nothing when the line does
    // not count; the movement then goes to its voucher number.
    const std::optional<qint64> movement = countLine(m_totals.sums, values, balanceFields(), add);
    if (!movement)
        return;
    const store::Value &number = values.at(m_positions.number);
    // A null voucher number feeds neither the per-voucher sums nor the irregular count.
    if (const auto *n = std::get_if<qint64>(&number)) {
        qint64 &sum = m_totals.voucherMovement[*n];
        sum = add ? common::addUnits(sum, *movement) : common::subtractUnits(sum, *movement);
    } else if (!store::isNull(number)) {
        m_totals.irregularNumbers += add ? 1 : -1;
    }
}

void LineTable::storeInsert(Row &row)
{
    MemTable::storeInsert(row);
    // Invalid totals are recounted in full on the next read, so there is nothing to adjust.
    if (!m_totalsValid)
        return;
    count(row.values, true);
    ++m_rowsSeen;
}

void LineTable::storeUpdate(const Row &before, const Row &after)
{
    MemTable::storeUpdate(before, after);
    // Only the first change stores the before values, so later edits keep the values as loaded.
    if (!m_loaded.contains(before.rowId))
        m_loaded.insert(before.rowId, before.values);
    if (!m_totalsValid)
        return;
    // Old values out, new values in: a line changed from 100.00 to 120.00 moves the sums by the
    // difference, +20.00.
    count(before.values, false);
    count(after.values, true);
}

void LineTable::storeDelete(const Row &row)
{
    const qsizetype held = storedRows().size();
    MemTable::storeDelete(row);
    // When the base leaves the row count unchanged, the row stays among those counted and the
    // totals are left as they are.
    if (!m_totalsValid || storedRows().size() == held)
        return;
    count(row.values, false);
    --m_rowsSeen;
}

} // namespace quendo::entry
