#pragma once

#include "busyscope.h"
#include "editorpanel.h"

#include "entry/cashentry.h"
#include "store/store.h"

#include <QTableView>

#include <functional>

namespace quendo::entry::ui {

// What the entry screen and the split screen do alike around their logic's
// line events: the grid and the line shown again after an action, a line in
// edit posted before the user moves on, and the focus put where a refused
// post points. Logic is CashEntry or VoucherSplit, Model the grid's model.
template <typename Logic, typename Model> class LineActions
{
public:
    struct Screen
    {
        // The model's rows taken from the logic's lines again.
        std::function<void()> syncModel;
        std::function<void()> refreshGrid;
        std::function<void()> showLine;
    };

    LineActions(Logic &logic, EditorPanel &panel, Screen screen)
        : m_logic(logic), m_panel(panel), m_screen(std::move(screen))
    {
    }

    void redraw()
    {
        m_screen.refreshGrid();
        m_screen.showLine();
    }

    // The grid's selection on the model's current row, under the busy flag
    // so that the selection change runs no rule.
    void selectCurrentRow(QTableView *grid, Model &model, bool clearWithoutRow)
    {
        const BusyScope busy(m_panel.busy());
        m_screen.syncModel();
        const int row = model.currentRow();
        if (row >= 0) {
            grid->selectRow(row);
            grid->scrollTo(model.index(row, 0));
        } else if (clearWithoutRow) {
            grid->clearSelection();
        }
    }

    // "Zeile speichern ...".
    void save()
    {
        const EventResult result = m_logic.postLine();
        redraw();
        if (!result.ok)
            m_panel.apply(result.focus, nullptr);
    }

    // "Zeile löschen ...".
    void remove()
    {
        m_logic.deleteLine();
        redraw();
    }

    // A line in edit is posted before a new one begins, so that the grid
    // shows it first; false when the post was refused (its focus applied).
    bool postBeforeNewLine()
    {
        if (!m_logic.lines().isOpen() || m_logic.lines().state() == store::DataSetState::Browse)
            return true;
        const EventResult posted = m_logic.postLine();
        if (!posted.ok) {
            m_screen.showLine();
            m_panel.apply(posted.focus, nullptr);
            return false;
        }
        m_screen.refreshGrid();
        return true;
    }

    // The user chose another row of the grid: a line in edit is posted
    // first; when that is refused the grid goes back to it.
    void rowChosen(Model &model, int row)
    {
        if (m_panel.busy() || row < 0)
            return;
        if (m_logic.lines().state() != store::DataSetState::Browse) {
            if (model.currentRow() == row)
                return;
            const EventResult posted = m_logic.postLine();
            if (!posted.ok) {
                m_screen.refreshGrid();
                m_panel.apply(posted.focus, nullptr);
                return;
            }
            m_screen.syncModel();
        }
        model.moveTo(row);
        m_logic.lineBecameCurrent();
        m_screen.showLine();
    }

private:
    Logic &m_logic;
    EditorPanel &m_panel;
    Screen m_screen;
};

} // namespace quendo::entry::ui
