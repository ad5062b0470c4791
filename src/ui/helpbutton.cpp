/*
 * Opens a manual page for a screen. showHelpPage passes app::showHelpPage a prompt bound to the
 * screen and an opener that hands a local file to the desktop. connectHelp wires the help button
 * and an F1 shortcut to it.
 */
#include "helpbutton.h"

#include "app/helpandsupport.h"
#include "ui/qtprompts.h"

#include <QAbstractButton>
#include <QDesktopServices>
#include <QShortcut>
#include <QUrl>

namespace quendo::ui {

void showHelpPage(QWidget *screen, const QString &page, const QString &programDir)
{
    QtPrompts prompts(screen);
    app::showHelpPage(page, programDir, prompts,
                      [](const QString &path) { return QDesktopServices::openUrl(QUrl::fromLocalFile(path)); });
}

void connectHelp(QAbstractButton *button, QWidget *screen, const QString &page, const QString &programDir)
{
    // Page and directory are captured by value, so the connection keeps its own copies after the
    // caller's strings are gone.
    auto show = [screen, page, programDir] { showHelpPage(screen, page, programDir); };
    if (button)
        QObject::connect(button, &QAbstractButton::clicked, screen, show);
    auto *f1 = new QShortcut(QKeySequence::HelpContents, screen);
    // F1 fires while the focus is anywhere in the screen or its children; both connections use the
    // screen as context, so they end with it.
    f1->setContext(Qt::WidgetWithChildrenShortcut);
    QObject::connect(f1, &QShortcut::activated, screen, show);
}

} // namespace quendo::ui
