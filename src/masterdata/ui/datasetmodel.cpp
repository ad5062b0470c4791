/*
 * Caches the data set's rows as string lists, with a parallel list of bookmarks, so the grid reads
 * from memory. refresh() walks the data set from first to eof and then puts the cursor back, or on
 * the first row when its bookmark is gone. In Edit only the current line is re-read. currentRow()
 * finds the cursor by matching bookmark row ids, and moveTo() goes the other way, only while the
 * data set browses.
 */
#include "datasetmodel.h"

#include "common/money.h"

namespace quendo::masterdata::ui {

DataSetModel::DataSetModel(store::DataSet &dataSet, QStringList fields, QStringList titles, QObject *parent)
    : QAbstractTableModel(parent), m_dataSet(dataSet), m_fields(std::move(fields)), m_titles(std::move(titles))
{
    refresh();
}

int DataSetModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

int DataSetModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_fields.size());
}

QVariant DataSetModel::data(const QModelIndex &index, int role) const
{
    // Rows past the cache and every role but display give an empty value.
    if (!index.isValid() || index.row() >= m_rows.size() || role != Qt::DisplayRole)
        return {};
    return m_rows.at(index.row()).value(index.column());
}

QVariant DataSetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    // A column without a title shows its field name.
    return m_titles.value(section, m_fields.value(section));
}

void DataSetModel::setDecimals(int column, int decimals)
{
    // A full refresh, so the new places show at once.
    m_decimals.insert(column, decimals);
    refresh();
}

QStringList DataSetModel::readCurrent()
{
    QStringList row;
    row.reserve(m_fields.size());
    for (int column = 0; column < m_fields.size(); ++column) {
        const auto field = m_dataSet.findField(m_fields.at(column));
        // A missing field gives an empty cell; set decimals win over the Currency format, and a
        // null Currency field falls through to asString().
        if (!field)
            row.append(QString());
        else if (m_decimals.contains(column))
            row.append(common::formatAmount(field->asFloat(), m_decimals.value(column)));
        else if (field->type() == store::FieldType::Currency && !field->isNull())
            row.append(common::formatAmount(field->asFloat()));
        else
            row.append(field->asString());
    }
    return row;
}

void DataSetModel::refresh()
{
    if (!m_dataSet.isOpen()) {
        beginResetModel();
        m_rows.clear();
        m_bookmarks.clear();
        endResetModel();
        return;
    }
    if (m_dataSet.state() != store::DataSetState::Browse) {
        // A row in edit cannot be left; show what is typed in its line.
        const int row = currentRow();
        if (row >= 0 && m_dataSet.state() == store::DataSetState::Edit) {
            m_rows[row] = readCurrent();
            emit dataChanged(index(row, 0), index(row, columnCount() - 1));
        }
        return;
    }
    beginResetModel();
    m_rows.clear();
    m_bookmarks.clear();
    // Taken before the walk, which moves the cursor to eof.
    const store::Bookmark keep = m_dataSet.bookmark();
    for (m_dataSet.first(); !m_dataSet.eof(); m_dataSet.next()) {
        m_rows.append(readCurrent());
        m_bookmarks.append(m_dataSet.bookmark());
    }
    // If the kept row no longer exists, the cursor lands on the first row.
    if (keep.valid() && m_dataSet.bookmarkValid(keep))
        m_dataSet.gotoBookmark(keep);
    else
        m_dataSet.first();
    endResetModel();
}

int DataSetModel::currentRow() const
{
    if (!m_dataSet.isOpen() || m_dataSet.state() == store::DataSetState::Insert)
        return -1;
    const store::Bookmark current = m_dataSet.bookmark();
    for (int i = 0; i < m_bookmarks.size(); ++i) {
        // Only the row id is compared, so a bookmark taken later still matches its cached line.
        if (m_bookmarks.at(i).rowId == current.rowId)
            return i;
    }
    return -1;
}

void DataSetModel::moveTo(int row)
{
    // Ignored outside Browse, so a row in edit or insert is never left from the grid.
    if (row < 0 || row >= m_bookmarks.size() || m_dataSet.state() != store::DataSetState::Browse)
        return;
    if (m_dataSet.bookmarkValid(m_bookmarks.at(row)))
        m_dataSet.gotoBookmark(m_bookmarks.at(row));
}

} // namespace quendo::masterdata::ui
