#include "screenparts.h"

#include <QHeaderView>
#include <QLabel>
#include <QTableView>

namespace quendo::entry::ui {

QTableView *rowGrid(const QString &objectName, QWidget *parent)
{
    auto *grid = new QTableView(parent);
    grid->setObjectName(objectName);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->verticalHeader()->hide();
    grid->verticalHeader()->setDefaultSectionSize(20);
    return grid;
}

QLabel *amountLabel(const QString &objectName, QWidget *parent)
{
    auto *label = new QLabel(QStringLiteral("0,00"), parent);
    label->setObjectName(objectName);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    label->setFrameShape(QFrame::StyledPanel);
    label->setMinimumWidth(100);
    return label;
}

} // namespace quendo::entry::ui
