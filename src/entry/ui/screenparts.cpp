/*
 * Builders for the widgets the entry screens share: a read-only grid of whole rows, a framed
 * amount label and a button-bar button whose events pass a filter first. Each new widget is owned
 * by its Qt parent.
 */
#include "screenparts.h"

#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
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
    // Rows are 20 pixels high.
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

QPushButton *barButton(const QString &text, const QString &objectName, QWidget *bar, QObject *filter)
{
    auto *button = new QPushButton(text, bar);
    button->setObjectName(objectName);
    // With autoDefault off, a focused bar button does not become the dialog's default button.
    button->setAutoDefault(false);
    // The filter sees the button's events before the button does.
    button->installEventFilter(filter);
    return button;
}

} // namespace quendo::entry::ui
