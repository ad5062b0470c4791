/*
 * Implements app::Dialogs with Qt forms. Each start-up dialog is built from the logic it is given
 * plus the run's FormLook and run modally. Choices that live in other libraries are called through
 * functions the program hands in, with an information message when one is missing. Dialogs opened
 * from other windows get the active window as their parent.
 */
#include "qtdialogs.h"

#include "app/sessioncontext.h"

#include "dialogerrorscope.h"
#include "formlook.h"
#include "tgetmandant.h"
#include "tgs_j.h"
#include "tpassworddlg.h"
#include "tsortingform.h"

#include "app/prompts.h"
#include "app/runcontext.h"

#include <QApplication>
#include <QFileDialog>

namespace quendo::ui {

QtDialogs::QtDialogs(const app::RunContext &run, app::Prompts &prompts, QWidget *parent)
    : m_run(run), m_prompts(prompts), m_parent(parent)
{
}

void QtDialogs::login(app::LoginLogic &logic)
{
    TPasswordDlg dialog(logic, FormLook::of(m_run), m_parent);
    // The temporary scope lives until the end of this statement, so it covers the whole exec(). An
    // error that escaped one of this dialog's handlers is rethrown here to the caller.
    DialogErrorScope(dialog).exec();
}

void QtDialogs::chooseClient(app::ClientChoiceLogic &logic)
{
    TGetMandant dialog(logic, FormLook::of(m_run), m_parent);
    DialogErrorScope(dialog).exec();
}

void QtDialogs::askFiscalYear(app::FiscalYearEntry &logic)
{
    TGS_J dialog(logic, FormLook::of(m_run), m_parent);
    // Run with a plain exec(), without a DialogErrorScope.
    dialog.exec();
}

void QtDialogs::askSortOrder(app::SortOrderChoice &logic)
{
    TSortingForm dialog(logic, FormLook::of(m_run), m_parent);
    dialog.exec();
}

bool QtDialogs::chooseRegister(const QString &mode, app::CurrentRegister &chosen)
{
    // The register choice belongs to the master-data screens, which build on
    // this library; the program hands it in.
    if (!m_registerChooser) {
        m_prompts.information(QStringLiteral("noch nicht verfügbar"));
        return false;
    }
    // The chooser's own result is passed on: true when something was chosen into chosen.
    return m_registerChooser(mode, chosen, m_parent);
}

namespace {

// A choice the program did not hand in cannot be shown; saying so beats an F9 that does nothing.
template <typename Chooser, typename... Args>
bool runChooser(const Chooser &chooser, app::Prompts &prompts, Args &&...args)
{
    if (!chooser) {
        prompts.information(QStringLiteral("noch nicht verfügbar"));
        return false;
    }
    // The arguments are forwarded in order, with the asking window last, matching the chooser
    // signatures in the header.
    return chooser(std::forward<Args>(args)...);
}

} // namespace

bool QtDialogs::chooseAccount(const QString &current, app::ChosenAccount &chosen)
{
    return runChooser(m_lineChoosers.account, m_prompts, current, chosen, askingWindow());
}

bool QtDialogs::chooseCostCentre(const QString &current, app::ChosenEntry &chosen)
{
    return runChooser(m_lineChoosers.costCentre, m_prompts, current, chosen, askingWindow());
}

bool QtDialogs::chooseCostUnit(const QString &current, app::ChosenEntry &chosen)
{
    return runChooser(m_lineChoosers.costUnit, m_prompts, current, chosen, askingWindow());
}

bool QtDialogs::chooseTaxKey(const QString &kind, const QString &current, app::ChosenTax &chosen)
{
    return runChooser(m_lineChoosers.taxKey, m_prompts, kind, current, chosen, askingWindow());
}

QString QtDialogs::chooseSaveFile(const QString &caption, const QString &suggestedName, const QString &filter)
{
    return QFileDialog::getSaveFileName(askingWindow(), caption, suggestedName, filter);
}

int QtDialogs::askCopyCount()
{
    if (!m_copyCountAsker) {
        m_prompts.information(QStringLiteral("noch nicht verfügbar"));
        // A count of 0 is returned when no asker has been set.
        return 0;
    }
    return m_copyCountAsker(askingWindow());
}

bool QtDialogs::editVoucherData(const QString &caption, QDate &period, QString &reference)
{
    if (!m_voucherDataEditor) {
        m_prompts.information(QStringLiteral("noch nicht verfügbar"));
        return false;
    }
    return m_voucherDataEditor(caption, period, reference, askingWindow());
}

// The window that asks (a report preview, the entry screen) is the natural
// parent: the dialog then stays in front of it.
QWidget *QtDialogs::askingWindow() const
{
    // Falls back to the parent given at construction. That is a QPointer, so it is null once the
    // parent widget has been destroyed.
    return QApplication::activeWindow() ? QApplication::activeWindow() : m_parent.data();
}

} // namespace quendo::ui
