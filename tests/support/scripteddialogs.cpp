/*
 * Plays scripted answers to the program's dialogs in tests. A test queues one action per expected
 * showing in a FIFO queue kept for each dialog. When the code under test shows a dialog, the
 * matching method appends the dialog's name to m_shown, takes the next action and either drives
 * the dialog's logic object or fills its out-parameters. An empty queue at a showing is reported
 * as a failure and answered like a cancel. The destructor fails the test for any action left
 * unused, so a script must match the dialogs shown one for one.
 */
#include "scripteddialogs.h"

#include "app/clientchoice.h"
#include "app/fiscalyearentry.h"
#include "app/login.h"
#include "app/sortorderchoice.h"
#include "common/dates.h"

#include <gtest/gtest.h>

namespace quendo::test {

namespace {

// Numbers and dates travel as text in an action, for example a copy count of 3 as "3".
enum Kind { Ok, OkWithoutChoice, Cancel, AltF4, AltF12, CloseWindow, OkAsShown };

} // namespace

ScriptedDialogs::~ScriptedDialogs()
{
    // This counts the unused actions across all eight queues.
    const qsizetype left = m_login.size() + m_client.size() + m_fiscalYear.size() + m_sortOrder.size() +
                           m_register.size() + m_saveFile.size() + m_copyCount.size() + m_voucherData.size();
    if (left > 0)
        ADD_FAILURE() << left << " scripted dialog action(s) were never used";
}

void ScriptedDialogs::loginOk(const QString &kbz, const QString &password)
{
    m_login.enqueue({Ok, kbz, password});
}
void ScriptedDialogs::loginCancel()
{
    m_login.enqueue({Cancel});
}
void ScriptedDialogs::loginAltF4()
{
    m_login.enqueue({AltF4});
}
void ScriptedDialogs::loginAltF12(const QString &kbz)
{
    m_login.enqueue({AltF12, kbz});
}
void ScriptedDialogs::clientOk(const QString &enr)
{
    m_client.enqueue({Ok, enr});
}
void ScriptedDialogs::clientOkWithoutChoice()
{
    m_client.enqueue({OkWithoutChoice});
}
void ScriptedDialogs::clientCancel()
{
    m_client.enqueue({Cancel});
}
void ScriptedDialogs::clientCloseWindow()
{
    m_client.enqueue({CloseWindow});
}
void ScriptedDialogs::fiscalYearOk(const QString &typed)
{
    m_fiscalYear.enqueue({Ok, typed});
}
void ScriptedDialogs::fiscalYearCancel()
{
    m_fiscalYear.enqueue({Cancel});
}
void ScriptedDialogs::sortOrderOk(int sortParam, bool notShowAgain)
{
    // The sort parameter is stored as text and read back with toInt in askSortOrder.
    m_sortOrder.enqueue({Ok, QString::number(sortParam), {}, notShowAgain});
}
void ScriptedDialogs::sortOrderCancel()
{
    m_sortOrder.enqueue({Cancel});
}
void ScriptedDialogs::registerChosen(const QString &nummer, const QString &beschreibung)
{
    m_register.enqueue({Ok, nummer, beschreibung});
}
void ScriptedDialogs::registerCancel()
{
    m_register.enqueue({Cancel});
}

void ScriptedDialogs::saveFileChosen(const QString &path)
{
    m_saveFile.enqueue({Ok, path});
}
void ScriptedDialogs::saveFileCancel()
{
    m_saveFile.enqueue({Cancel});
}

void ScriptedDialogs::copyCountChosen(int count)
{
    m_copyCount.enqueue({Ok, QString::number(count)});
}
void ScriptedDialogs::copyCountCancel()
{
    m_copyCount.enqueue({Cancel});
}

void ScriptedDialogs::voucherDataOk(const QDate &period, const QString &reference)
{
    // The period is kept as common::formatDate text and turned back into a date with
    // common::parseDate when the dialog is answered.
    m_voucherData.enqueue({Ok, common::formatDate(period), reference});
}
void ScriptedDialogs::voucherDataKeep()
{
    // This answers OK while leaving the shown period and reference unchanged.
    m_voucherData.enqueue({OkAsShown});
}
void ScriptedDialogs::voucherDataCancel()
{
    m_voucherData.enqueue({Cancel});
}

void ScriptedDialogs::login(app::LoginLogic &logic)
{
    using State = app::LoginLogic::State;
    m_shown.append(QStringLiteral("TPasswordDlg"));
    // FormShow runs before the first action, as it does when the form opens.
    logic.FormShow();
    // One showing can use several actions; the loop ends only when the logic leaves Open.
    while (logic.state() == State::Open) {
        if (m_login.isEmpty()) {
            ADD_FAILURE() << "the login is still open but the script has no more actions";
            // Cancelling closes the login, so the loop ends instead of spinning on an empty queue.
            logic.AbbruchBtnClick();
            break;
        }
        const Action action = m_login.dequeue();
        switch (action.kind) {
        case Ok:
            logic.OKBtnClick(action.a, action.b);
            break;
        case Cancel:
            logic.AbbruchBtnClick();
            break;
        case AltF4:
            logic.AltF4();
            break;
        case AltF12:
            logic.AltF12(action.a);
            break;
        }
        // The caption after each action is recorded for the test to check.
        m_loginCaptions.append(logic.caption());
    }
}

void ScriptedDialogs::chooseClient(app::ClientChoiceLogic &logic)
{
    using State = app::ClientChoiceLogic::State;
    m_shown.append(QStringLiteral("TGetMandant"));
    while (logic.state() == State::Open) {
        if (m_client.isEmpty()) {
            ADD_FAILURE() << "the client choice is still open but the script has no more actions";
            logic.AbbruchBtnClick();
            break;
        }
        const Action action = m_client.dequeue();
        // Closing the window returns with the logic still open, without pressing any button.
        if (action.kind == CloseWindow)
            return;
        if (action.kind == Cancel) {
            logic.AbbruchBtnClick();
            continue;
        }
        // OkWithoutChoice skips SetStation and presses OK with the current selection; an Ok naming
        // an unknown client is reported but OK is still pressed.
        if (action.kind == Ok && !logic.SetStation(action.a))
            ADD_FAILURE() << "client " << action.a.toStdString() << " is not in the list";
        logic.OKBtnClick();
    }
}

void ScriptedDialogs::askFiscalYear(app::FiscalYearEntry &logic)
{
    m_shown.append(QStringLiteral("TGS_J"));
    // FormShow's proposal is kept so a test can check which year was offered.
    m_fiscalYearProposals.append(logic.FormShow());
    if (m_fiscalYear.isEmpty()) {
        ADD_FAILURE() << "the fiscal-year entry was shown but the script has no action for it";
        logic.AbbruchBtnClick();
    } else {
        const Action action = m_fiscalYear.dequeue();
        if (action.kind == Ok) {
            // An empty typed text leaves the year field untouched, so OK takes the proposal.
            if (!action.a.isEmpty())
                logic.JahrEditExit(action.a);
            logic.OkBtnClick();
        } else {
            logic.AbbruchBtnClick();
        }
    }
    // FormClose runs for every outcome, including an empty script.
    logic.FormClose();
}

void ScriptedDialogs::askSortOrder(app::SortOrderChoice &logic)
{
    m_shown.append(QStringLiteral("TSortingForm"));
    if (m_sortOrder.isEmpty()) {
        ADD_FAILURE() << "the sort dialog was shown but the script has no action for it";
        return;
    }
    const Action action = m_sortOrder.dequeue();
    // A Cancel action calls nothing on the logic.
    if (action.kind == Ok)
        logic.OKBtnClick(action.a.toInt(), action.flag);
}

bool ScriptedDialogs::chooseRegister(const QString &mode, app::CurrentRegister &chosen)
{
    m_shown.append(QStringLiteral("TSelKasse"));
    m_registerModes.append(mode);
    if (m_register.isEmpty()) {
        ADD_FAILURE() << "the register selection was shown but the script has no action for it";
        return false;
    }
    const Action action = m_register.dequeue();
    // On cancel, chosen is left unchanged and false is returned.
    if (action.kind != Ok)
        return false;
    chosen.nummer = action.a;
    chosen.beschreibung = action.b;
    return true;
}

QString ScriptedDialogs::chooseSaveFile(const QString &caption, const QString &suggestedName, const QString &filter)
{
    m_shown.append(QStringLiteral("Speichern"));
    // Each request is kept as "caption|suggested name|filter" for the test to compare.
    m_saveFileRequests.append(caption + QLatin1Char('|') + suggestedName + QLatin1Char('|') + filter);
    if (m_saveFile.isEmpty()) {
        ADD_FAILURE() << "a save-file choice was shown but the script has no action for it";
        return {};
    }
    const Action action = m_saveFile.dequeue();
    // An empty path stands for a cancelled save dialog.
    return action.kind == Ok ? action.a : QString();
}

int ScriptedDialogs::askCopyCount()
{
    m_shown.append(QStringLiteral("TKopienDlg"));
    if (m_copyCount.isEmpty()) {
        ADD_FAILURE() << "the copy count was asked but the script has no action for it";
        return 0;
    }
    const Action action = m_copyCount.dequeue();
    if (action.kind != Ok)
        return 0;
    const int count = action.a.toInt();
    // The real dialog returns only 1 to 50, so a script outside that range fails the test, but the
    // value is still returned.
    if (count < 1 || count > 50)
        ADD_FAILURE() << "the copy count dialog hands back 1 to 50 only, not " << count;
    return count;
}

bool ScriptedDialogs::editVoucherData(const QString &caption, QDate &period, QString &reference)
{
    m_shown.append(QStringLiteral("TZusatzBelegdaten"));
    m_voucherDataRequests.append(caption + QLatin1Char('|') + common::formatDate(period) + QLatin1Char('|') +
                                 reference);
    if (m_voucherData.isEmpty()) {
        ADD_FAILURE() << "the additional voucher data were shown but the script has no action for it";
        return false;
    }
    const Action action = m_voucherData.dequeue();
    // Cancel leaves period and reference as they came in.
    if (action.kind == Cancel)
        return false;
    if (action.kind == Ok) {
        // Ok replaces both values, while OkAsShown returns true with the values as they were
        // shown.
        period = common::parseDate(action.a);
        reference = action.b;
    }
    return true;
}

} // namespace quendo::test
