#pragma once

#include <QAbstractTableModel>
#include <QVector>

namespace quendo::entry {
class LineTable;
}

namespace quendo::entry::ui {

// The grid of the cash lines: receipts black, payments red, exported and
// locked lines grey, the "A" cell salmon-red when the line has split lines.
// The voucher date leads, so that a mistyped one catches the eye.
//
// The cells are read from the line table when the grid asks for them, so a
// large register costs only the rows on screen. The model keeps just the
// row ids it showed last, to tell the grid which rows came or went.
class LinesModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Column { Belegdatum, Belegnummer, Ea, Betrag, StSchl, Satz, Belegtext, Zeile, A, Fibu, Locked, ColumnCount };

    LinesModel(LineTable &lines, bool locksPostedLines, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // Row of the current line; -1 when there is none or it is a new line
    // not posted yet.
    int currentRow() const;
    // Makes the row the current line; only while no line is in edit.
    void moveTo(int row);

    // The current line's cells changed (typed, or a rule ran).
    void lineChanged();
    // Lines may have come, gone or changed: rows inserted or removed where
    // that happened, the grid's current row kept.
    void sync();

private:
    QString text(int row, int column) const;
    bool flag(int row, Column column) const;
    void readRowIds();

    LineTable &m_lines;
    bool m_locksPostedLines;
    QVector<int> m_positions;
    QVector<qint64> m_rowIds;
};

} // namespace quendo::entry::ui
