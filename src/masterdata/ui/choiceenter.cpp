/*
 * Lets a choice dialog treat Return or Enter on its search line or grid as a choice, first moving
 * the data set to the grid's current row.
 */
#include "choiceenter.h"

#include "datasetmodel.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QTableView>

namespace quendo::masterdata::ui {

bool isChoiceEnter(QObject *watched, QEvent *event, QLineEdit *search, QTableView *grid, DataSetModel &model)
{
    if ((watched != search && watched != grid) || event->type() != QEvent::KeyPress)
        return false;
    const int key = static_cast<QKeyEvent *>(event)->key();
    if (key != Qt::Key_Return && key != Qt::Key_Enter)
        return false;
    // From the search line nothing moves; the data set already stands where the search left it.
    if (watched == grid && grid->currentIndex().isValid())
        model.moveTo(grid->currentIndex().row());
    return true;
}

} // namespace quendo::masterdata::ui
