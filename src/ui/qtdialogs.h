/*
 * Declares the Qt side of app::Dialogs. It keeps references to the run context and the prompts,
 * both of which must outlive it, plus a guarded parent widget. Setters take the function objects
 * through which dialogs from libraries built on this one are opened. Until the matching setter has
 * run, a call reports that the choice is unavailable and returns false or zero.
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
    // Can be set after construction; askingWindow falls back to this parent only when no window is
    // active.
    void setParent(QWidget *parent) { m_parent = parent; }
    using RegisterChooser = std::function<bool(const QString &mode, app::CurrentRegister &chosen, QWidget *parent)>;
    void setRegisterChooser(RegisterChooser chooser) { m_registerChooser = std::move(chooser); }
    // The cash-entry dialogs, too, build on this library; the program hands
    // in how to open them.
    using CopyCountAsker = std::function<int(QWidget *parent)>;
    using VoucherDataEditor =
        std::function<bool(const QString &caption, QDate &period, QString &reference, QWidget *parent)>;
    // Both functions are replaced together; passing an empty one makes that dialog report itself
    // unavailable again.
    void setEntryDialogs(CopyCountAsker copyCount, VoucherDataEditor voucherData)
    {
        m_copyCountAsker = std::move(copyCount);
        m_voucherDataEditor = std::move(voucherData);
    }

    // The choices behind F9 of a cash line are master-data screens, too.
    using AccountChooser = std::function<bool(const QString &current, app::ChosenAccount &chosen, QWidget *parent)>;
    using EntryChooser = std::function<bool(const QString &current, app::ChosenEntry &chosen, QWidget *parent)>;
    using TaxChooser =
        std::function<bool(const QString &kind, const QString &current, app::ChosenTax &chosen, QWidget *parent)>;
    // Each member may be left empty; that F9 choice then reports that it is not yet available.
    struct LineChoosers
    {
        AccountChooser account;
        EntryChooser costCentre;
        EntryChooser costUnit;
        TaxChooser taxKey;
    };
    // Replaces all four choosers at once, so members left empty in the new set are disabled.
    void setLineChoosers(LineChoosers choosers) { m_lineChoosers = std::move(choosers); }

    void login(app::LoginLogic &logic) override;
    void chooseClient(app::ClientChoiceLogic &logic) override;
    void askFiscalYear(app::FiscalYearEntry &logic) override;
    void askSortOrder(app::SortOrderChoice &logic) override;
    bool chooseRegister(const QString &mode, app::CurrentRegister &chosen) override;
    QString chooseSaveFile(const QString &caption, const QString &suggestedName, const QString &filter) override;
    int askCopyCount() override;
    bool editVoucherData(const QString &caption, QDate &period, QString &reference) override;
    bool chooseAccount(const QString &current, app::ChosenAccount &chosen) override;
    bool chooseCostCentre(const QString &current, app::ChosenEntry &chosen) override;
    bool chooseCostUnit(const QString &current, app::ChosenEntry &chosen) override;
    bool chooseTaxKey(const QString &kind, const QString &current, app::ChosenTax &chosen) override;

private:
    QWidget *askingWindow() const;

    // Held by reference, and FormLook::of reads it for every dialog, so the run context must
    // outlive this object.
    const app::RunContext &m_run;
    app::Prompts &m_prompts;
    // A guarded pointer: it becomes null when the widget is destroyed, and askingWindow then
    // passes null as the parent.
    QPointer<QWidget> m_parent;
    RegisterChooser m_registerChooser;
    CopyCountAsker m_copyCountAsker;
    VoucherDataEditor m_voucherDataEditor;
    LineChoosers m_lineChoosers;
};

} // namespace quendo::ui
