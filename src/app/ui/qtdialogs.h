#pragma once

#include "app/dialogs.h"

#include <QPointer>

#include <functional>
#include <QWidget>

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
    void setParent(QWidget *parent) { m_parent = parent; }
    using RegisterChooser = std::function<bool(const QString &mode, app::CurrentRegister &chosen, QWidget *parent)>;
    void setRegisterChooser(RegisterChooser chooser) { m_registerChooser = std::move(chooser); }

    void login(app::LoginLogic &logic) override;
    void chooseClient(app::ClientChoiceLogic &logic) override;
    void askFiscalYear(app::FiscalYearEntry &logic) override;
    void askSortOrder(app::SortOrderChoice &logic) override;
    bool chooseRegister(const QString &mode, app::CurrentRegister &chosen) override;
    QString chooseSaveFile(const QString &caption, const QString &suggestedName, const QString &filter) override;

private:
    const app::RunContext &m_run;
    app::Prompts &m_prompts;
    QPointer<QWidget> m_parent;
    RegisterChooser m_registerChooser;
};

} // namespace quendo::ui
