/*
 * Builds the main window from the run context's menu model: a menu bar, a row of large tool
 * buttons with drop-down menus, a context menu and three status panes. Commands reach their
 * handlers through a map filled by setCommandHandler, which also marks the model entry available.
 * Every QAction and button is keyed by its menu-entry index, so refreshMenu can re-read visibility
 * and enabled state from the model after changes such as a client switch.
 */
#include "thauptpgm.h"

#include "taboutbox.h"
#include "tfreeuser.h"
#include "tterminaluichange.h"

#include "app/clientchange.h"
#include "app/dialogs.h"
#include "app/freeuser.h"
#include "app/helpandsupport.h"
#include "app/prompts.h"
#include "app/runcontext.h"
#include "app/shutdown.h"
#include "app/syslog.h"

#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QDesktopServices>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QShortcut>
#include <QStatusBar>
#include <QStyle>
#include <QToolButton>
#include <QUrl>

namespace quendo::shell {

using app::Command;
using app::MenuEntry;
using app::MenuPlace;

namespace {

const QString kNotAvailable = QStringLiteral("noch nicht verfügbar");

// Picks a standard icon by the button's position from the left; the fifth button and every one
// after it get the close icon.
QStyle::StandardPixmap buttonIcon(int position)
{
    switch (position) {
    case 0:
        return QStyle::SP_FileDialogListView;
    case 1:
        return QStyle::SP_FileDialogContentsView;
    case 2:
        return QStyle::SP_FileDialogDetailedView;
    case 3:
        return QStyle::SP_FileDialogInfoView;
    default:
        return QStyle::SP_DialogCloseButton;
    }
}

} // namespace

THauptPGM::THauptPGM(app::RunContext &run, app::Prompts &prompts, app::SysLog &sysLog, app::Dialogs &dialogs,
                     app::PrinterCheck &printerCheck, ui::FormLook look, QWidget *parent)
    : QMainWindow(parent), m_run(run), m_prompts(prompts), m_sysLog(sysLog), m_dialogs(dialogs),
      m_look(std::move(look)), m_frame(run.session, prompts, sysLog, dialogs, printerCheck)
{
    setObjectName(QStringLiteral("HauptPGM"));
    setWindowTitle(m_run.caption);

    // Nothing is available until a handler says otherwise.
    for (MenuEntry &e : m_run.menu.entries()) {
        // Entries without a command keep the flag the model gave them.
        if (e.command != Command::None)
            e.available = false;
    }
    // Must run before the widgets are built: m_actions is still empty, so setCommandHandler skips
    // the refresh that would need them.
    installCommands();

    buildMenuBar();
    buildButtons();
    buildContextMenu();

    for (int i = 0; i < 3; ++i) {
        m_panes[i] = new QLabel(this);
        m_panes[i]->setObjectName(QStringLiteral("StatusPane%1").arg(i));
        m_panes[i]->setContentsMargins(6, 0, 6, 0);
        // The client pane gets stretch 3 and the other two get 1, so it takes three fifths of any
        // spare width.
        statusBar()->addWidget(m_panes[i], i == 0 ? 3 : 1);
    }
    statusBar()->setSizeGripEnabled(false);
    setMinimumWidth(760);
    // Set only after the panes exist, since refreshStatusBar dereferences them.
    m_frame.onStatusBarRefresh = [this] { refreshStatusBar(); };

    refreshMenu();
    refreshStatusBar();
    ui::PrepareForm(this, m_look);
}

THauptPGM::~THauptPGM() = default;

void THauptPGM::installCommands()
{
    setCommandHandler(Command::Ende, [this] { EndeClick(); });
    auto helpContents = [this] {
        app::showHelpContents(m_run.session.programDir, m_prompts,
                              [](const QString &path) { return QDesktopServices::openUrl(QUrl::fromLocalFile(path)); });
    };
    setCommandHandler(Command::HilfeInhalt, helpContents);
    // F1 in the main window opens the manual's overview, as "&Inhalt" does.
    connect(new QShortcut(QKeySequence::HelpContents, this), &QShortcut::activated, this, helpContents);
    setCommandHandler(Command::Fernwartung, [this] {
        app::startRemoteMaintenance(m_run.session.programDir, m_prompts, m_sysLog,
                                    [](const QString &program) { return QProcess::startDetached(program, {}); });
    });
    setCommandHandler(Command::Ueber, [this] {
        TAboutBox about(m_run, m_look, this);
        about.exec();
    });
    setCommandHandler(Command::BenutzerFreigeben, [this] {
        app::CommandSpec spec;
        spec.title = QStringLiteral("Benutzer frei geben");
        spec.screenName = QStringLiteral("FreeUser");
        // Runs through the frame with a title and screen name. The callback reports Shown even
        // when FormShow returned false and no dialog opened.
        m_frame.run(spec, [this] {
            app::FreeUserLogic logic(m_run.session, m_prompts);
            if (logic.FormShow()) {
                TFreeUser dialog(logic, m_look, this);
                dialog.exec();
            }
            return app::ScreenOutcome::Shown;
        });
    });
    setCommandHandler(Command::MandantWechseln, [this] { changeClient(); });
    // Without the scaling edition this command gets no handler and stays unavailable.
    if (m_run.editions.scaling) {
        setCommandHandler(Command::Bildschirmvergroesserung, [this] {
            TTerminalUIChange dialog(m_run.terminalSettings, m_run.session.programDir, m_run.terminalId, m_look, this);
            if (dialog.exec() == QDialog::Accepted)
                m_look.terminal = m_run.terminalSettings;
        });
    }
    // The empty handler only makes the entry count as available; triggering it does nothing.
    setCommandHandler(Command::MenueSchliessen, [] {});
}

void THauptPGM::changeClient()
{
    // If the switch does not happen, neither the opening step nor the menu refresh runs.
    if (!app::MandantWechseln(m_frame, m_run.session, m_run.menu, m_prompts, m_sysLog, m_dialogs))
        return;
    if (m_run.openingClient)
        m_run.openingClient(m_run.session, m_prompts, m_sysLog);
    // Re-reads the menu model that the switch was given.
    refreshMenu();
}

void THauptPGM::setCommandHandler(Command command, std::function<void()> handler)
{
    m_handlers[command] = std::move(handler);
    m_run.menu.setAvailable(command, true);
    // Before the widgets exist, the constructor's own refreshMenu picks up the flag. Once they
    // exist, as for handlers installed after construction, the menu is refreshed at once.
    if (!m_actions.isEmpty())
        refreshMenu();
}

void THauptPGM::runCommand(Command command)
{
    const auto handler = m_handlers.find(command);
    // Unknown commands and empty handlers are ignored.
    if (handler != m_handlers.end() && handler->second)
        handler->second();
}

QAction *THauptPGM::actionFor(int entryIndex, QMenu *menu)
{
    const MenuEntry &e = m_run.menu.at(entryIndex);
    // Separators get no triggered connection. Every other action routes its command through
    // runCommand, which handles a missing handler.
    QAction *action = e.separator ? menu->addSeparator() : menu->addAction(e.caption);
    if (!e.separator) {
        const Command command = e.command;
        connect(action, &QAction::triggered, this, [this, command] { runCommand(command); });
    }
    m_actions.insert(entryIndex, action);
    return action;
}

void THauptPGM::fillMenu(QMenu *menu, MenuPlace place, int parent)
{
    menu->setToolTipsVisible(true);
    for (int i : m_run.menu.children(place, parent)) {
        const MenuEntry &e = m_run.menu.at(i);
        // A non-separator without a command is a group: it becomes a submenu filled recursively
        // with its children. Its menuAction is stored so that refreshMenu can enable or hide the
        // whole group.
        if (!e.separator && e.command == Command::None) {
            QMenu *sub = menu->addMenu(e.caption);
            m_menus.insert(i, sub);
            m_actions.insert(i, sub->menuAction());
            fillMenu(sub, place, i);
        } else {
            actionFor(i, menu);
        }
    }
}

void THauptPGM::buildMenuBar()
{
    QMenuBar *bar = menuBar();
    for (int i : m_run.menu.children(MenuPlace::MainMenu, -1)) {
        const MenuEntry &e = m_run.menu.at(i);
        // Top-level entries without a command become menus; entries with a command sit directly on
        // the bar as actions.
        if (e.command == Command::None) {
            QMenu *menu = bar->addMenu(e.caption);
            m_menus.insert(i, menu);
            m_actions.insert(i, menu->menuAction());
            fillMenu(menu, MenuPlace::MainMenu, i);
        } else {
            QAction *action = bar->addAction(e.caption);
            const Command command = e.command;
            connect(action, &QAction::triggered, this, [this, command] { runCommand(command); });
            m_actions.insert(i, action);
        }
    }
}

void THauptPGM::buildButtons()
{
    auto *central = new QWidget(this);
    auto *row = new QHBoxLayout(central);
    row->setContentsMargins(8, 8, 8, 8);
    row->setSpacing(6);
    int position = 0;
    for (int i : m_run.menu.children(MenuPlace::Button, -1)) {
        const MenuEntry &e = m_run.menu.at(i);
        auto *button = new QToolButton(central);
        // The object name drops mnemonic ampersands, so "&Stamm" becomes "ButtonStamm".
        button->setObjectName(QStringLiteral("Button") + QString(e.caption).remove(QLatin1Char('&')));
        button->setText(e.caption);
        button->setIcon(style()->standardIcon(buttonIcon(position++)));
        button->setIconSize(QSize(32, 32));
        button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        button->setMinimumSize(120, 72);
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        button->setAutoRaise(false);
        const QVector<int> drop = m_run.menu.children(MenuPlace::ButtonMenu, i);
        if (!drop.isEmpty()) {
            auto *menu = new QMenu(button);
            fillMenu(menu, MenuPlace::ButtonMenu, i);
            button->setMenu(menu);
            // A button without its own command opens its menu on any click. A button with a
            // command runs it on a click and shows the menu only from its arrow.
            button->setPopupMode(e.command == Command::None ? QToolButton::InstantPopup : QToolButton::MenuButtonPopup);
        }
        const Command command = e.command;
        connect(button, &QToolButton::clicked, this, [this, button, command] {
            if (command == Command::None)
                return;
            // A command button whose handler is not installed yet falls back to opening its
            // drop-down menu, if it has one.
            if (m_handlers.count(command) > 0)
                runCommand(command);
            else if (button->menu())
                button->showMenu();
        });
        m_buttons.insert(i, button);
        row->addWidget(button);
    }
    setCentralWidget(central);
}

void THauptPGM::buildContextMenu()
{
    m_contextMenu = new QMenu(this);
    fillMenu(m_contextMenu, MenuPlace::ContextMenu, -1);
}

void THauptPGM::refreshMenu()
{
    for (auto it = m_actions.constBegin(); it != m_actions.constEnd(); ++it) {
        const MenuEntry &e = m_run.menu.at(it.key());
        QAction *action = it.value();
        action->setVisible(e.visible);
        const bool isGroup = !e.separator && e.command == Command::None;
        // Groups follow only their own enabled flag; commands use the model's
        // effectivelyEnabled().
        action->setEnabled(isGroup ? e.enabled : e.effectivelyEnabled());
        // Groups, separators and Bildschirmvergroesserung never get the tooltip, even when no
        // handler is installed.
        const bool pending = !isGroup && !e.separator && !e.available && e.command != Command::Bildschirmvergroesserung;
        action->setToolTip(pending ? kNotAvailable : QString());
    }
    for (auto it = m_buttons.constBegin(); it != m_buttons.constEnd(); ++it) {
        const MenuEntry &e = m_run.menu.at(it.key());
        it.value()->setVisible(e.visible);
        // A button opens its drop-down menu even while its own command is pending.
        it.value()->setEnabled(e.enabled);
    }
}

void THauptPGM::refreshStatusBar()
{
    const app::StatusTexts texts = app::statusTexts(m_run.session);
    m_panes[0]->setText(texts.client);
    m_panes[1]->setText(texts.user);
    m_panes[2]->setText(texts.fiscalYear);
}

QLabel *THauptPGM::statusPane(int index) const
{
    // Any index outside 0 to 2 gives nullptr instead of reading past the array.
    return index >= 0 && index < 3 ? m_panes[index] : nullptr;
}

QToolButton *THauptPGM::button(const QString &caption) const
{
    for (auto it = m_buttons.constBegin(); it != m_buttons.constEnd(); ++it) {
        // Compares the raw caption, including any '&'. Since the map is ordered by entry index,
        // the matching button with the lowest index is returned.
        if (m_run.menu.at(it.key()).caption == caption)
            return it.value();
    }
    return nullptr;
}

void THauptPGM::EndeClick()
{
    // m_ended makes the shutdown run only once, even if Ende is triggered again; close() is still
    // called every time.
    if (!m_ended) {
        m_ended = true;
        app::Ende(m_run, m_sysLog);
    }
    close();
}

void THauptPGM::closeEvent(QCloseEvent *event)
{
    // Runs on every close, whether it comes through Ende or the window's own close button.
    app::closeMainWindow(m_run);
    QMainWindow::closeEvent(event);
}

void THauptPGM::contextMenuEvent(QContextMenuEvent *event)
{
    m_contextMenu->exec(event->globalPos());
}

void THauptPGM::changeEvent(QEvent *event)
{
    // Relative paths of the screens start in the program directory.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        QDir::setCurrent(m_run.session.programDir);
    QMainWindow::changeEvent(event);
}

} // namespace quendo::shell
