/*
 * Shows the program's message boxes through QMessageBox, each placed in front of whatever
 * parentWidget finds. Texts pass through displayText, and an empty caption is replaced by a German
 * default for each kind of box. The two question methods build their own box with German Ja/Nein
 * buttons and answer true only when Ja was the button that ended it.
 */
#include "qtprompts.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

namespace quendo::ui {

namespace {

// Texts separate their lines with LF CR; Qt wants LF alone.
QString displayText(const QString &text)
{
    QString shown = text;
    // "\n\r" pairs are collapsed first and any stray CR is dropped after, so "a\n\rb\r" becomes
    // "a\nb".
    shown.replace(QStringLiteral("\n\r"), QStringLiteral("\n"));
    shown.remove(QLatin1Char('\r'));
    return shown;
}

QString captionOr(const QString &caption, const QString &fallback)
{
    return caption.isEmpty() ? fallback : caption;
}

} // namespace

// The active modal widget comes first so a box lands above an open dialog; m_parent is a QPointer,
// so a deleted parent yields null and the box becomes top-level.
QWidget *QtPrompts::parentWidget() const
{
    if (QWidget *active = QApplication::activeModalWidget())
        return active;
    if (QWidget *active = QApplication::activeWindow())
        return active;
    return m_parent;
}

void QtPrompts::information(const QString &text, const QString &caption)
{
    QMessageBox::information(parentWidget(), captionOr(caption, QStringLiteral("Information")), displayText(text));
}

void QtPrompts::warning(const QString &text, const QString &caption)
{
    QMessageBox::warning(parentWidget(), captionOr(caption, QStringLiteral("Warnung")), displayText(text));
}

void QtPrompts::error(const QString &text, const QString &caption)
{
    QMessageBox::critical(parentWidget(), captionOr(caption, QStringLiteral("Fehler")), displayText(text));
}

bool QtPrompts::question(const QString &text, const QString &caption, bool defaultNo)
{
    // With defaultNo the box gets the critical icon and Enter picks Nein.
    QMessageBox box(defaultNo ? QMessageBox::Critical : QMessageBox::Question,
                    captionOr(caption, QStringLiteral("Bestätigung")), displayText(text), QMessageBox::NoButton,
                    parentWidget());
    QPushButton *yes = box.addButton(QStringLiteral("&Ja"), QMessageBox::YesRole);
    QPushButton *no = box.addButton(QStringLiteral("&Nein"), QMessageBox::NoRole);
    box.setDefaultButton(defaultNo ? no : yes);
    box.exec();
    // Any ending other than a click on yes, whichever button or key ended the box, gives false.
    return box.clickedButton() == yes;
}

bool QtPrompts::questionWithHelp(const QString &text, const std::function<void()> &help)
{
    QMessageBox box(QMessageBox::Question, QStringLiteral("Bestätigung"), displayText(text), QMessageBox::NoButton,
                    parentWidget());
    QPushButton *yes = box.addButton(QStringLiteral("&Ja"), QMessageBox::YesRole);
    box.addButton(QStringLiteral("&Nein"), QMessageBox::NoRole);
    QPushButton *helpButton = box.addButton(QStringLiteral("&Hilfe"), QMessageBox::HelpRole);
    box.setDefaultButton(yes);
    // Every button ends a message box; the help button must not end the question.
    do {
        box.exec();
        // The help runs while the box is closed and the loop shows it again; with an empty help a
        // click on Hilfe only reshows the box.
        if (box.clickedButton() == helpButton && help)
            help();
    } while (box.clickedButton() == helpButton);
    return box.clickedButton() == yes;
}

} // namespace quendo::ui
