/*
 * Serves rows a report has computed, held as plain value vectors, through the store's data set
 * interface. setFieldDefs closes the set and drops the old rows, setRows stores new ones and then
 * opens or refreshes the set, and loadRows turns the stored vectors into numbered rows whenever
 * the set loads. Every write path ends in fail, so the rows change only through setRows.
 */
#include "rowset.h"

namespace quendo::reports {

RowSet::RowSet(QString name) : m_name(std::move(name))
{
    m_defaultToPrimaryOrder = false;
}

void RowSet::setFieldDefs(QVector<store::FieldDef> fields)
{
    // Rows built for the old structure would not fit the new fields, so the set is closed and the
    // values are dropped together.
    close();
    m_defs = std::move(fields);
    m_values.clear();
}

void RowSet::setRows(QVector<Values> rows)
{
    m_values = std::move(rows);
    if (!isOpen()) {
        open();
        return;
    }
    refresh();
    first();
}

void RowSet::open()
{
    if (isOpen())
        return;
    // An open set needs at least one field. fail does not return, as the [[noreturn]] refuseChange
    // relies on.
    if (m_defs.isEmpty())
        fail(store::StoreError::Kind::BadState, QStringLiteral("Speichertabelle ohne Felddefinitionen"));
    setStructure(m_defs, {});
    activate();
}

QVector<RowSet::Values> RowSet::rowValues(const store::DataSet &source)
{
    QVector<Values> values;
    const QVector<Row> &rows = rowsOf(source);
    values.reserve(rows.size());
    for (const Row &row : rows)
        values.append(row.values);
    return values;
}

QVector<store::DataSet::Row> RowSet::loadRows()
{
    QVector<Row> rows;
    rows.reserve(m_values.size());
    // Ids count from 1 in the order of m_values, so three rows get 1, 2 and 3 before any sort.
    qint64 rowId = 0;
    for (const Values &values : std::as_const(m_values))
        rows.append(Row{++rowId, values});
    if (!orderFields().isEmpty())
        sortRows(rows);
    return rows;
}

void RowSet::refuseChange() const
{
    fail(store::StoreError::Kind::BadState, QStringLiteral("Die Auswertungszeilen können nicht geändert werden"));
}

void RowSet::storeInsert(Row &)
{
    refuseChange();
}

void RowSet::storeUpdate(const Row &, const Row &)
{
    refuseChange();
}

void RowSet::storeDelete(const Row &)
{
    refuseChange();
}

} // namespace quendo::reports
