/*
 * Decides the print sort order. When the user asked not to be asked again, the stored preference
 * is taken directly. Otherwise the dialog shows, and OK through OKBtnClick stores and remembers
 * the choice.
 */
#include "sortorderchoice.h"

#include "dialogs.h"

namespace quendo::app {

SortOrderChoice::SortOrderChoice(SortSettings settings) : m_settings(std::move(settings)) {}

QChar SortOrderChoice::choose(Dialogs &dialogs)
{
    // Reset to 'B' so a dialog closed without OK yields 'B'.
    m_choice = QLatin1Char('B');
    m_sortParam = m_settings.sortParam();
    m_notShowAgain = m_settings.notShowSortDialog();
    if (m_notShowAgain) {
        m_choice = SortSettings::choiceFor(m_sortParam);
        return m_choice;
    }
    // Only OKBtnClick changes m_choice while the dialog runs.
    dialogs.askSortOrder(*this);
    return m_choice;
}

void SortOrderChoice::OKBtnClick(int sortParam, bool notShowAgain)
{
    m_sortParam = sortParam;
    m_notShowAgain = notShowAgain;
    m_choice = SortSettings::choiceFor(sortParam);
    m_settings.write(sortParam, notShowAgain);
}

} // namespace quendo::app
