#pragma once

#include <QString>

class QLabel;
class QObject;
class QPushButton;
class QTableView;
class QWidget;

namespace quendo::entry::ui {

// A read-only grid of whole rows, one of them selected, without row numbers.
QTableView *rowGrid(const QString &objectName, QWidget *parent);
// A framed, right-aligned amount showing "0,00" until it is set.
QLabel *amountLabel(const QString &objectName, QWidget *parent);
// A button of a screen's button bar: never the default button, and its keys
// go through filter first (Enter and Tab move on as in the fields).
QPushButton *barButton(const QString &text, const QString &objectName, QWidget *bar, QObject *filter);

} // namespace quendo::entry::ui
