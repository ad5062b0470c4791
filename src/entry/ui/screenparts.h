#pragma once

#include <QString>

class QLabel;
class QTableView;
class QWidget;

namespace quendo::entry::ui {

// A read-only grid of whole rows, one of them selected, without row numbers.
QTableView *rowGrid(const QString &objectName, QWidget *parent);
// A framed, right-aligned amount showing "0,00" until it is set.
QLabel *amountLabel(const QString &objectName, QWidget *parent);

} // namespace quendo::entry::ui
