/*
 * Settles a master screen's pending change on one data set, using the prompts: ok posts, cancel
 * and saveBeforePrint ask first, and confirmAndDelete asks before deleting. It holds references
 * only, so the data set and prompts must outlive it.
 */
#include "recordscreen.h"

#include "app/prompts.h"
#include "store/dataset.h"

namespace quendo::masterdata {

RecordScreen::RecordScreen(store::DataSet &table, app::Prompts &prompts) : m_table(table), m_prompts(prompts) {}

bool RecordScreen::hasPendingChange() const
{
    return m_table.state() == store::DataSetState::Edit || m_table.state() == store::DataSetState::Insert;
}

bool RecordScreen::ok()
{
    if (hasPendingChange())
        return m_table.post();
    return true;
}

void RecordScreen::askAndSettle()
{
    if (!hasPendingChange())
        return;
    if (m_prompts.question(QStringLiteral("Änderungen speichern?")))
        m_table.post();
    else
        m_table.cancel();
}

void RecordScreen::cancel()
{
    askAndSettle();
}

bool RecordScreen::saveBeforePrint()
{
    askAndSettle();
    // This is checked again after the question: a row still in edit or insert after post() makes
    // the print wait.
    return !hasPendingChange();
}

bool RecordScreen::confirmAndDelete()
{
    if (!m_table.isOpen() || m_table.isEmpty())
        return false;
    if (!m_prompts.question(QStringLiteral("Datensatz löschen?")))
        return false;
    return m_table.deleteRecord();
}

} // namespace quendo::masterdata
