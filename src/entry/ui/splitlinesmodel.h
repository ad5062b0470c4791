#pragma once

#include "masterdata/ui/datasetmodel.h"

namespace quendo::entry::ui {

// The grid of the split lines: amount, tax key, rate, net and text, black
// when the line being split is a receipt and red when it is a payment.
class SplitLinesModel : public masterdata::ui::DataSetModel
{
    Q_OBJECT
public:
    enum Column { Brutto, StSchl, Satz, Netto, Text, ColumnCount };

    SplitLinesModel(store::DataSet &lines, bool receipt, QObject *parent = nullptr);

    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

private:
    bool m_receipt;
};

} // namespace quendo::entry::ui
