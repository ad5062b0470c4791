/*
 * Shows split lines through the generic DataSetModel in five columns and changes only colour and
 * alignment. Every cell is black for a receipt and red for a payment. Brutto, Satz and Netto are
 * right-aligned, and all other roles are answered by DataSetModel.
 */
#include "splitlinesmodel.h"

#include "entry/linefields.h"

#include <QBrush>

namespace quendo::entry::ui {

namespace f = entry::fields;

SplitLinesModel::SplitLinesModel(store::DataSet &lines, bool receipt, QObject *parent)
    : DataSetModel(lines, {f::kBrutto, f::kMwstSchl, f::kMwstSatz, f::kNetto, f::kText},
                   {QStringLiteral("Brutto"), QStringLiteral("St. Schl."), QStringLiteral("%"), QStringLiteral("Netto"),
                    QStringLiteral("Belegtext")},
                   parent),
      m_receipt(receipt)
{
    // The three amount columns show two decimals.
    for (int c : {Brutto, Satz, Netto})
        setDecimals(c, 2);
}

QVariant SplitLinesModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    switch (role) {
    case Qt::ForegroundRole:
        // The colour depends only on the line being split, so every row and column shares it.
        return QBrush(m_receipt ? Qt::black : Qt::red);
    case Qt::TextAlignmentRole:
        if (index.column() == Brutto || index.column() == Satz || index.column() == Netto)
            return int(Qt::AlignRight | Qt::AlignVCenter);
        return {};
    default:
        return DataSetModel::data(index, role);
    }
}

} // namespace quendo::entry::ui
