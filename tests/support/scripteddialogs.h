#pragma once

#include "app/dialogs.h"
#include "app/sessioncontext.h"

#include <QQueue>
#include <QString>
#include <QStringList>

namespace quendo::test {

// Dialogs for tests: every dialog drives its real logic from a script of
// user actions, in the order they were queued, and records what was shown.
// A dialog that runs out of script while it is still open fails the running
// test and is then cancelled; script left unused at the end fails it too.
class ScriptedDialogs : public app::Dialogs
{
public:
    ~ScriptedDialogs() override;

    // Login actions.
    void loginOk(const QString &kbz, const QString &password);
    void loginCancel();
    void loginAltF4();
    void loginAltF12(const QString &kbz);

    // Client choice actions: choose the client and press OK; OK without a
    // choice; cancel; close the window without either (the dialog ends unaccepted).
    void clientOk(const QString &enr);
    void clientOkWithoutChoice();
    void clientCancel();
    void clientCloseWindow();

    // Fiscal-year entry: type the text (empty: keep the proposal) and press Ok, or cancel.
    void fiscalYearOk(const QString &typed = {});
    void fiscalYearCancel();

    // Sort order: OK with these values, or cancel.
    void sortOrderOk(int sortParam, bool notShowAgain);
    void sortOrderCancel();

    // Register selection: the register chosen, or cancel.
    void registerChosen(const QString &nummer, const QString &beschreibung = {});
    void registerCancel();

    // Save-file choice: this file, or cancel.
    void saveFileChosen(const QString &path);
    void saveFileCancel();

    // Copy count: this count (1..50) chosen, or cancel.
    void copyCountChosen(int count);
    void copyCountCancel();

    // Additional voucher data: OK with these values, OK with the values as
    // shown, or closed without OK.
    void voucherDataOk(const QDate &period, const QString &reference);
    void voucherDataKeep();
    void voucherDataCancel();

    void login(app::LoginLogic &logic) override;
    void chooseClient(app::ClientChoiceLogic &logic) override;
    void askFiscalYear(app::FiscalYearEntry &logic) override;
    void askSortOrder(app::SortOrderChoice &logic) override;
    bool chooseRegister(const QString &mode, app::CurrentRegister &chosen) override;
    QString chooseSaveFile(const QString &caption, const QString &suggestedName, const QString &filter) override;
    int askCopyCount() override;
    bool editVoucherData(const QString &caption, QDate &period, QString &reference) override;

    // Names of the dialogs shown, in order ("TPasswordDlg", "TGetMandant",
    // "TGS_J", "TSortingForm", "TSelKasse", "Speichern", "TKopienDlg",
    // "TZusatzBelegdaten").
    const QStringList &shown() const { return m_shown; }
    // The login caption after every login action.
    const QStringList &loginCaptions() const { return m_loginCaptions; }
    // The proposal the fiscal-year entry showed; the modes the register selection got.
    const QStringList &fiscalYearProposals() const { return m_fiscalYearProposals; }
    const QStringList &registerModes() const { return m_registerModes; }
    // Per save-file choice: caption, proposed name and filter, joined by "|".
    const QStringList &saveFileRequests() const { return m_saveFileRequests; }
    // Per additional-voucher-data dialog: caption, period (dd.mm.yyyy) and
    // reference as the dialog showed them, joined by "|".
    const QStringList &voucherDataRequests() const { return m_voucherDataRequests; }

private:
    struct Action
    {
        int kind = 0;
        QString a;
        QString b;
        bool flag = false;
    };

    QQueue<Action> m_login;
    QQueue<Action> m_client;
    QQueue<Action> m_fiscalYear;
    QQueue<Action> m_sortOrder;
    QQueue<Action> m_register;
    QQueue<Action> m_saveFile;
    QQueue<Action> m_copyCount;
    QQueue<Action> m_voucherData;
    QStringList m_shown;
    QStringList m_loginCaptions;
    QStringList m_fiscalYearProposals;
    QStringList m_registerModes;
    QStringList m_saveFileRequests;
    QStringList m_voucherDataRequests;
};

} // namespace quendo::test
