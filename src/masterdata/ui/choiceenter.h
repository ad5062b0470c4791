#pragma once

class QEvent;
class QLineEdit;
class QObject;
class QTableView;

namespace quendo::masterdata::ui {

class DataSetModel;

// Enter in a choice dialog's search line chooses the row the search stands
// on, Enter in its grid the grid's current row. True when the event was such
// an Enter: the model is positioned and the caller finishes the choice.
bool isChoiceEnter(QObject *watched, QEvent *event, QLineEdit *search, QTableView *grid, DataSetModel &model);

} // namespace quendo::masterdata::ui
