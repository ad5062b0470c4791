#pragma once

#include "masterdata/ui/datasetmodel.h"

namespace quendo::entry::ui {

// The grid of the cash lines: receipts black, payments red, exported and
// locked lines grey, the "A" cell salmon-red when the line has split lines.
// The voucher date leads, so that a mistyped one catches the eye.
class LinesModel : public masterdata::ui::DataSetModel
{
    Q_OBJECT
public:
    enum Column { Belegdatum, Belegnummer, Ea, Betrag, StSchl, Satz, Belegtext, Zeile, A, Fibu, Locked, ColumnCount };

    LinesModel(store::DataSet &lines, bool locksPostedLines, QObject *parent = nullptr);

    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

private:
    bool flag(int row, Column column) const;
    bool m_locksPostedLines;
};

} // namespace quendo::entry::ui
