#include "linesmodel.h"

#include "entry/linefields.h"

#include <QBrush>
#include <QColor>

namespace quendo::entry::ui {

namespace f = entry::fields;

LinesModel::LinesModel(store::DataSet &lines, bool locksPostedLines, QObject *parent)
    : DataSetModel(lines,
                   {f::kBelegdatum, f::kBelegnummer, f::kEa, f::kBrutto, f::kMwstSchl, f::kMwstSatz, f::kText,
                    f::kZeile, f::kA1, f::kFibu, f::kL2},
                   {QStringLiteral("Belegdatum"), QStringLiteral("Belegnummer"), QString(), QStringLiteral("Betrag"),
                    QStringLiteral("St. Schl."), QStringLiteral("%"), QStringLiteral("Belegtext"),
                    QStringLiteral("Zeile"), QStringLiteral("A"), QStringLiteral("FIBU"), QStringLiteral("L2")},
                   parent),
      m_locksPostedLines(locksPostedLines)
{
    setDecimals(Betrag, 2);
    setDecimals(Satz, 2);
}

bool LinesModel::flag(int row, Column column) const
{
    const QString text = DataSetModel::data(index(row, column)).toString().trimmed().toUpper();
    return text == QLatin1String("T") || text == QLatin1String("TRUE") || text == QLatin1String("1") ||
           text == QLatin1String("JA");
}

QVariant LinesModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    const int row = index.row();
    switch (role) {
    case Qt::DisplayRole:
        // The "A" cell shows a blank; its colour tells.
        if (index.column() == A)
            return QString();
        return DataSetModel::data(index, role);
    case Qt::ForegroundRole: {
        if (flag(row, Fibu) || (m_locksPostedLines && flag(row, Locked)))
            return QBrush(Qt::gray);
        const QString ea = DataSetModel::data(this->index(row, Ea)).toString();
        return QBrush(ea == QLatin1String("A") ? Qt::red : Qt::black);
    }
    case Qt::BackgroundRole:
        if (index.column() == A && flag(row, A))
            return QBrush(QColor(249, 126, 123));
        return {};
    case Qt::ToolTipRole:
        if (index.column() == A)
            return flag(row, A) ? QStringLiteral("Es sind Aufteilungsbuchungen vorhanden ...")
                                : QStringLiteral("Es sind KEINE Aufteilungsbuchungen vorhanden ...");
        return QStringLiteral("... bisher erfasste Kassenzeilen.");
    case Qt::TextAlignmentRole:
        if (index.column() == Betrag || index.column() == Satz)
            return int(Qt::AlignRight | Qt::AlignVCenter);
        return {};
    default:
        return DataSetModel::data(index, role);
    }
}

} // namespace quendo::entry::ui
