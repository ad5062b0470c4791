#pragma once

#include <QAbstractTableModel>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVector>

#include "store/dataset.h"

namespace quendo::masterdata::ui {

// A read-only grid over the rows a data set shows in its current order and
// filter. The rows are read once by walking the data set and read again on
// refresh(); the data set's current row stays where it was.
class DataSetModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    DataSetModel(store::DataSet &dataSet, QStringList fields, QStringList titles, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    QString fieldOf(int column) const { return m_fields.value(column); }
    // Shows the column's numbers with that many places and a decimal comma.
    void setDecimals(int column, int decimals);
    // Re-reads every row. While the data set is in edit or insert only the
    // row being edited is brought up to date.
    void refresh();
    // Row of the data set's current row, -1 when none.
    int currentRow() const;
    // Makes the row of the grid the data set's current row.
    void moveTo(int row);

private:
    QStringList readCurrent();

    store::DataSet &m_dataSet;
    QStringList m_fields;
    QStringList m_titles;
    QVector<QStringList> m_rows;
    QVector<store::Bookmark> m_bookmarks;
    QHash<int, int> m_decimals;
};

} // namespace quendo::masterdata::ui
