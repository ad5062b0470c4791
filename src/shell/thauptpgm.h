#pragma once

#include "ui/commandhost.h"
#include "ui/formlook.h"

#include "app/commandframe.h"
#include "app/menumodel.h"

#include <QHash>
#include <QMainWindow>

#include <functional>
#include <map>

class QAction;
class QLabel;
class QMenu;
class QToolButton;

namespace quendo::app {
class Dialogs;
class PrinterCheck;
class Prompts;
class SysLog;
struct RunContext;
} // namespace quendo::app

namespace quendo::shell {

// The main window: a narrow bar with the menu, five large buttons with their
// drop-down menus and the status bar. Menus and buttons are built from the
// run's menu model and show its state; every command goes through one
// handler, most of them inside the command frame.
class THauptPGM : public QMainWindow, public ui::CommandHost
{
    Q_OBJECT
public:
    THauptPGM(app::RunContext &run, app::Prompts &prompts, app::SysLog &sysLog, app::Dialogs &dialogs,
              app::PrinterCheck &printerCheck, ui::FormLook look, QWidget *parent = nullptr);
    ~THauptPGM() override;

    // The subsystems install their commands through these.
    void setCommandHandler(app::Command command, std::function<void()> handler) override;
    app::CommandFrame &commandFrame() override { return m_frame; }
    QWidget *hostWidget() override { return this; }
    void refreshStatusBar() override;
    void endProgram() override { EndeClick(); }

    // Shows the model's state (enabled, visible, available) on menus and buttons.
    void refreshMenu();
    void runCommand(app::Command command);

    // Widgets for tests.
    QLabel *statusPane(int index) const;
    QAction *action(int entryIndex) const { return m_actions.value(entryIndex); }
    QToolButton *button(const QString &caption) const;
    QMenu *contextMenu() const { return m_contextMenu; }

public slots:
    void EndeClick();

protected:
    void closeEvent(QCloseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void buildMenuBar();
    void buildButtons();
    void buildContextMenu();
    void fillMenu(QMenu *menu, app::MenuPlace place, int parent);
    QAction *actionFor(int entryIndex, QMenu *menu);
    void installCommands();
    void changeClient();

    app::RunContext &m_run;
    app::Prompts &m_prompts;
    app::SysLog &m_sysLog;
    app::Dialogs &m_dialogs;
    ui::FormLook m_look;
    app::CommandFrame m_frame;
    QHash<int, QAction *> m_actions;     // by entry index
    QHash<int, QMenu *> m_menus;         // groups, by entry index
    QHash<int, QToolButton *> m_buttons; // by entry index
    std::map<app::Command, std::function<void()>> m_handlers;
    QMenu *m_contextMenu = nullptr;
    QLabel *m_panes[3] = {};
    bool m_ended = false;
};

} // namespace quendo::shell
