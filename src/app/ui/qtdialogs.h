/*
 * Shows the program's dialogs for the app layer, each opened over a parent window held by a
 * guarded pointer. Register choice and the cash-entry dialogs are supplied from outside as
 * callbacks, which must be set before the matching override is used.
 */
#pragma once

#include "app/dialogs.h"

#include <QPointer>

#include <QWidget>
#include <functional>

namespace quendo::app {
class Prompts;
struct RunContext;
} // namespace quendo::app

namespace quendo::ui {

// The program's dialogs: each shows its form wired to the logic it is given.
class QtDialogs : public app::Dialogs
{
public:
    QtDialogs(const app::RunContext &run, app::Prompts &prompts, QWidget *parent = nullptr);
    // Held in a QPointer, so a parent that has been destroyed reads back as null rather than as a
    // dangling pointer.
    void setParent(QWidget *parent) { m_parent = parent; }
    using RegisterChooser = std::function<bool(const QString &mode, app::CurrentRegister &chosen, QWidget *parent)>;
    // The chooser receives the mode and the register to fill in, and returns whether a register
    // was chosen.
    void setRegisterChooser(RegisterChooser chooser) { m_registerChooser = std::move(chooser); }
    // The cash-entry dialogs, too, build on this library; the program hands
    // in how to open them.
    using CopyCountAsker = std::function<int(QWidget *parent)>;
    using VoucherDataEditor =
        std::function<bool(const QString &caption, QDate &period, QString &reference, QWidget *parent)>;
    // Both callbacks are replaced together, so a later call replaces any earlier pair in full.
    void setEntryDialogs(CopyCountAsker copyCount, VoucherDataEditor voucherData)
    {
        m_copyCountAsker = std::move(copyCount);
        m_voucherDataEditor = std::move(voucherData);
    }

    void login(app::LoginLogic &logic) override;
    void chooseClient(app::ClientChoiceLogic &logic) override;
    void askFiscalYear(app::FiscalYearEntry &logic) override;
    void askSortOrder(app::SortOrderChoice &logic) override;
    bool chooseRegister(const QString &mode, app::CurrentRegister &chosen) override;
    QString chooseSaveFile(const QString &caption, const QString &suggestedName, const QString &filter) override;
    int askCopyCount() override;
    bool editVoucherData(const QString &caption, QDate &period, QString &reference) override;

private:
    QWidget *askingWindow() const;

    const app::RunContext &m_run;
    app::Prompts &m_prompts;
    // Can change after construction through setParent, while m_run and m_prompts stay fixed for
    // the object's lifetime.
    QPointer<QWidget> m_parent;
    RegisterChooser m_registerChooser;
    CopyCountAsker m_copyCountAsker;
    VoucherDataEditor m_voucherDataEditor;
};

} // namespace quendo::ui
