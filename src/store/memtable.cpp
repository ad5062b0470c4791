/*
 * Holds every row in m_all in storage order, with m_allPos mapping each row id to its index there;
 * DataSet reads the current view through loadRows and posts edits through storeInsert, storeUpdate
 * and storeDelete. The structure has to be set by setFieldDefs or loadFrom before open, and
 * setFieldDefs refuses an open table and drops every row. Row ids come from m_nextRowId, which
 * starts at 1 and is kept past any id loaded.
 */
#include "memtable.h"

#include "storeerror.h"

namespace quendo::store {

MemTable::MemTable(QString name) : m_name(std::move(name))
{
    m_defaultToPrimaryOrder = false;
}

void MemTable::setFieldDefs(QVector<FieldDef> fields, QVector<IndexDef> indexes)
{
    if (isOpen())
        fail(StoreError::Kind::BadState, QStringLiteral("Struktur einer geöffneten Tabelle kann nicht geändert werden"));
    m_defs = std::move(fields);
    m_indexes = std::move(indexes);
    // Rows held for the old fields would no longer fit the new ones, so they go and row ids start
    // again at 1.
    m_all.clear();
    m_allPos.clear();
    m_nextRowId = 1;
}

void MemTable::loadFrom(DataSet &source, bool withRows)
{
    // Closed first because setFieldDefs fails on an open table.
    if (isOpen())
        close();
    setFieldDefs(source.fieldDefs(), source.indexDefs());
    if (withRows) {
        // Row ids of the source are kept so bookmarks can be matched back.
        m_all = rowsOf(source);
        for (int i = 0; i < m_all.size(); ++i) {
            m_allPos.insert(m_all.at(i).rowId, i);
            // New ids follow the highest one loaded: source ids 3, 7 and 5 leave m_nextRowId at 8,
            // so inserts never reuse a loaded id.
            m_nextRowId = std::max(m_nextRowId, m_all.at(i).rowId + 1);
        }
    }
    open();
}

void MemTable::open()
{
    if (isOpen())
        return;
    if (m_defs.isEmpty())
        fail(StoreError::Kind::BadState, QStringLiteral("Speichertabelle ohne Felddefinitionen"));
    setStructure(m_defs, m_indexes);
    activate();
}

void MemTable::close()
{
    DataSet::close();
}

void MemTable::emptyTable()
{
    ensureBrowse("Leeren");
    m_all.clear();
    m_allPos.clear();
    refresh();
}

void MemTable::replaceRows(QVector<QVector<Value>> rows)
{
    ensureBrowse("Zeilen ersetzen");
    m_all.clear();
    m_all.reserve(rows.size());
    m_allPos.clear();
    m_allPos.reserve(rows.size());
    m_nextRowId = 1;
    for (QVector<Value> &values : rows) {
        // Each row needs exactly one value per field; a wrong count throws with the rows before it
        // already taken.
        if (values.size() != m_defs.size())
            fail(StoreError::Kind::BadState, QStringLiteral("Falsche Anzahl von Feldern"));
        // The position is the index the row gets on the append below.
        m_allPos.insert(m_nextRowId, int(m_all.size()));
        m_all.append(Row{m_nextRowId++, std::move(values)});
    }
    refresh();
    first();
}

QVector<DataSet::Row> MemTable::loadRows()
{
    QVector<Row> rows;
    const FilterExpr *f = activeFilter();
    if (!f) {
        // Without a filter every held row is copied in storage order.
        rows = m_all;
    } else {
        for (const Row &r : std::as_const(m_all))
            if (f->matches(r.values))
                rows.append(r);
    }
    // Sorted only when order fields are set; otherwise the view keeps storage order.
    if (!orderFields().isEmpty())
        sortRows(rows);
    return rows;
}

void MemTable::checkUnique(const Row &row, qint64 ignoreRowId) const
{
    // Only primary and unique indexes are checked; each compares the row's index fields against
    // every other held row, so a post costs one pass over all rows per such index.
    for (const IndexDef &idx : m_indexes) {
        if (!idx.primary && !idx.unique)
            continue;
        QVector<int> positions;
        for (const QString &f : idx.fields)
            positions.append(fieldPosition(f));
        for (const Row &other : m_all) {
            // The update passes its own row id so an unchanged key does not collide with itself;
            // inserts pass 0, which no row has since ids start at 1.
            if (other.rowId == ignoreRowId)
                continue;
            bool same = true;
            for (int p : positions)
                same = same && valuesEqual(other.values.at(p), row.values.at(p), idx.caseInsensitive);
            if (same)
                fail(StoreError::Kind::KeyViolation, QStringLiteral("Schlüsselverletzung: der Schlüssel ist bereits vorhanden (%1)").arg(idx.name));
        }
    }
}

void MemTable::storeInsert(Row &stored)
{
    // The id is given first so empty AutoInc fields take it: with m_nextRowId 4 the row gets id 4
    // and its AutoInc field 4.
    stored.rowId = m_nextRowId++;
    for (int i = 0; i < m_defs.size(); ++i) {
        if (m_defs.at(i).type == FieldType::AutoInc && isNull(stored.values.at(i)))
            stored.values[i] = Value{stored.rowId};
    }
    try {
        checkUnique(stored, 0);
    } catch (...) {
        // On a key violation the AutoInc values filled from the id and the id itself are undone
        // before rethrowing; m_nextRowId stays advanced, so that number is skipped.
        for (int i = 0; i < m_defs.size(); ++i)
            if (m_defs.at(i).type == FieldType::AutoInc && std::get_if<qint64>(&stored.values.at(i))
                && std::get<qint64>(stored.values.at(i)) == stored.rowId)
                stored.values[i] = Value{};
        stored.rowId = 0;
        throw;
    }
    m_allPos.insert(stored.rowId, m_all.size());
    m_all.append(stored);
}

void MemTable::storeUpdate(const Row &before, const Row &after)
{
    checkUnique(after, before.rowId);
    const int p = m_allPos.value(before.rowId, -1);
    if (p < 0)
        fail(StoreError::Kind::BadState, QStringLiteral("Datensatz nicht mehr vorhanden"));
    m_all[p] = after;
    // The held row keeps its old id whatever id after carries.
    m_all[p].rowId = before.rowId;
}

void MemTable::storeDelete(const Row &row)
{
    const int p = m_allPos.value(row.rowId, -1);
    // An id no longer held is ignored.
    if (p < 0)
        return;
    m_all.removeAt(p);
    // Removal shifts every later row down one, so the whole position map is rebuilt.
    m_allPos.clear();
    for (int i = 0; i < m_all.size(); ++i)
        m_allPos.insert(m_all.at(i).rowId, i);
}

} // namespace quendo::store
