/*
 * Implements the record-navigation button bar over a store::DataSet. The constructor builds one
 * tool button per Button value in the fixed allButtons order. A click runs either the action the
 * screen supplied or a default data-set operation, then refreshes the enabled states and emits
 * actionDone. Store errors thrown on the way are caught in click: Abort is dropped and other
 * StoreErrors go to the optional error handler. Enabled states are recomputed only at
 * construction, in setDataSet, after each click, or when a screen calls updateButtons itself.
 */
#include "recordnavigator.h"

#include "store/dataset.h"
#include "store/storeerror.h"

#include <QHBoxLayout>
#include <QToolButton>

namespace quendo::masterdata::ui {

namespace {

using Button = RecordNavigator::Button;

// This order fixes the left-to-right layout. setVisibleButtons only hides buttons, so it cannot
// reorder them.
constexpr Button allButtons[] = {Button::First,  Button::Prior,  Button::Next, Button::Last,
                                 Button::Insert, Button::Delete, Button::Edit, Button::Post,
                                 Button::Cancel, Button::Refresh};

// Gives the button face text. The empty return covers values outside the enum.
QString glyph(Button button)
{
    switch (button) {
    case Button::First: return QStringLiteral("|◀");
    case Button::Prior: return QStringLiteral("◀");
    case Button::Next: return QStringLiteral("▶");
    case Button::Last: return QStringLiteral("▶|");
    case Button::Insert: return QStringLiteral("+");
    case Button::Delete: return QStringLiteral("−");
    case Button::Edit: return QStringLiteral("▲");
    case Button::Post: return QStringLiteral("✓");
    case Button::Cancel: return QStringLiteral("✗");
    case Button::Refresh: return QStringLiteral("↻");
    }
    return {};
}

} // namespace

// The same text serves as both the tooltip and the accessible name.
QString RecordNavigator::hint(Button button)
{
    switch (button) {
    case Button::First: return QStringLiteral("erster Datensatz");
    case Button::Prior: return QStringLiteral("vorheriger Datensatz");
    case Button::Next: return QStringLiteral("nächster Datensatz");
    case Button::Last: return QStringLiteral("letzter Datensatz");
    case Button::Insert: return QStringLiteral("Datensatz hinzufügen");
    case Button::Delete: return QStringLiteral("Datensatz löschen");
    case Button::Edit: return QStringLiteral("Datensatz bearbeiten");
    case Button::Post: return QStringLiteral("Datensatz speichern");
    case Button::Cancel: return QStringLiteral("Änderungen am Datensatz verwerfen");
    case Button::Refresh: return QStringLiteral("Anzeige aktualisieren");
    }
    return {};
}

// All ten buttons are created here, so the operator[] lookups in updateButtons always find an
// entry.
RecordNavigator::RecordNavigator(QWidget *parent) : QWidget(parent)
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(1);
    for (Button b : allButtons) {
        auto *tool = new QToolButton(this);
        tool->setText(glyph(b));
        tool->setToolTip(hint(b));
        tool->setAccessibleName(hint(b));
        // With NoFocus, clicking a button leaves keyboard focus in the field being edited.
        tool->setFocusPolicy(Qt::NoFocus);
        tool->setMinimumWidth(28);
        connect(tool, &QToolButton::clicked, this, [this, b] { click(b); });
        layout->addWidget(tool);
        m_buttons.insert(b, tool);
    }
    // The stretch keeps the buttons packed to the left. The closing updateButtons disables them
    // all, because no data set is set yet.
    layout->addStretch();
    updateButtons();
}

// The pointer is not owned. Passing null is allowed and leaves every button disabled and every
// click ignored.
void RecordNavigator::setDataSet(store::DataSet *dataSet)
{
    m_dataSet = dataSet;
    updateButtons();
}

// Hides each button missing from the list. An empty list hides all of them.
void RecordNavigator::setVisibleButtons(const QList<Button> &buttons)
{
    for (auto it = m_buttons.begin(); it != m_buttons.end(); ++it)
        it.value()->setVisible(buttons.contains(it.key()));
}

// Replaces any earlier action for the same button. An empty std::function tests false in click, so
// the default operation runs instead.
void RecordNavigator::setAction(Button button, std::function<void()> action)
{
    m_actions.insert(button, std::move(action));
}

void RecordNavigator::click(Button button)
{
    // Without an open data set nothing happens at all: no action, no update and no actionDone.
    if (m_dataSet == nullptr || !m_dataSet->isOpen())
        return;
    try {
        if (const auto action = m_actions.value(button))
            action();
        else
            runDefault(button);
    } catch (const store::Abort &) {
        // cancelled by a handler; nothing to show
    } catch (const store::StoreError &error) {
        // Without an error handler the error is dropped silently. Exceptions other than store
        // errors propagate and skip the update and the signal.
        if (m_errorHandler)
            m_errorHandler(error.message());
    }
    updateButtons();
    emit actionDone(button);
}

// Each navigation button posts a pending edit or insert before it moves. If that post throws, the
// move is skipped and click reports the error. Insert and Delete are called in any state; only
// their disabled buttons keep them out of edit mode.
void RecordNavigator::runDefault(Button button)
{
    store::DataSet &ds = *m_dataSet;
    const bool editing = ds.state() == store::DataSetState::Edit || ds.state() == store::DataSetState::Insert;
    switch (button) {
    case Button::First: if (editing) ds.post(); ds.first(); break;
    case Button::Prior: if (editing) ds.post(); ds.prior(); break;
    case Button::Next: if (editing) ds.post(); ds.next(); break;
    case Button::Last: if (editing) ds.post(); ds.last(); break;
    case Button::Insert: ds.insert(); break;
    case Button::Delete: ds.deleteRecord(); break;
    case Button::Edit: if (!editing) ds.edit(); break;
    case Button::Post: if (editing) ds.post(); break;
    case Button::Cancel: if (editing) ds.cancel(); break;
    case Button::Refresh: if (!editing) ds.refresh(); break;
    }
}

// recNo is treated as 1-based. For example, with 5 records and recNo 3, all four move buttons are
// enabled; at recNo 5, Next and Last are disabled. Move buttons stay enabled while editing,
// because runDefault posts first. Insert and Refresh need browse mode, Delete and Edit also need a
// row, and Post and Cancel need edit mode.
void RecordNavigator::updateButtons()
{
    const bool open = m_dataSet != nullptr && m_dataSet->isOpen();
    const bool editing = open && (m_dataSet->state() == store::DataSetState::Edit ||
                                  m_dataSet->state() == store::DataSetState::Insert);
    const bool browse = open && !editing;
    // empty is true for a closed or missing set, so the later recNo and recordCount calls are
    // never reached on one.
    const bool empty = !open || m_dataSet->isEmpty();
    const bool atFirst = empty || m_dataSet->recNo() <= 1;
    const bool atLast = empty || m_dataSet->recNo() >= m_dataSet->recordCount();
    m_buttons[Button::First]->setEnabled(open && !atFirst);
    m_buttons[Button::Prior]->setEnabled(open && !atFirst);
    m_buttons[Button::Next]->setEnabled(open && !atLast);
    m_buttons[Button::Last]->setEnabled(open && !atLast);
    m_buttons[Button::Insert]->setEnabled(browse);
    m_buttons[Button::Delete]->setEnabled(browse && !empty);
    m_buttons[Button::Edit]->setEnabled(browse && !empty);
    m_buttons[Button::Post]->setEnabled(editing);
    m_buttons[Button::Cancel]->setEnabled(editing);
    m_buttons[Button::Refresh]->setEnabled(browse);
}

} // namespace quendo::masterdata::ui
