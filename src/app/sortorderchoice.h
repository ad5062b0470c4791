#pragma once

#include "usersettings.h"

#include <QChar>

namespace quendo::app {

class Dialogs;

// The sort order of the cash-report print lists: "A" by voucher number, "B"
// by line number. The user's remembered choice is taken without a dialog
// when the user asked not to be asked again.
class SortOrderChoice
{
public:
    explicit SortOrderChoice(SortSettings settings = SortSettings());

    // Runs the choice; "B" when the dialog is cancelled.
    QChar choose(Dialogs &dialogs);

    // The dialog's state: preset from the settings.
    int sortParam() const { return m_sortParam; }
    bool notShowAgain() const { return m_notShowAgain; }
    // "OK" of the dialog: takes the choice and remembers it.
    void OKBtnClick(int sortParam, bool notShowAgain);

    QChar choice() const { return m_choice; }

private:
    SortSettings m_settings;
    int m_sortParam = 1;
    bool m_notShowAgain = false;
    QChar m_choice = QLatin1Char('B');
};

} // namespace quendo::app
