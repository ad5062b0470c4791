/*
 * Builds the pieces an assistant dialog shares: a bold title label, a row of six buttons parented
 * to the dialog, and the Enter rule that presses a focused button or moves the assistant forward.
 * makeAssistantButtons returns plain pointers and a layout with no parent, so the caller must
 * insert b.row into a layout of the dialog. A keyPressEvent override that calls enterGoesOn first
 * should pass the event to the base handler only when it returns false.
 */
#include "assistantframe.h"

#include <QApplication>
#include <QDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

namespace quendo::exchange::ui {

QLabel *makeTitleLabel(QDialog *dialog)
{
    auto *title = new QLabel(dialog);
    title->setObjectName(QStringLiteral("TitelLabel"));
    QFont font = title->font();
    font.setBold(true);
    // The size grows by a fifth, e.g. a 12 pt font becomes 14.4 pt.
    font.setPointSizeF(font.pointSizeF() * 1.2);
    title->setFont(font);
    return title;
}

AssistantButtons makeAssistantButtons(QDialog *dialog)
{
    AssistantButtons b;
    // Each button has the dialog as parent, so the dialog deletes it and the struct only borrows
    // the pointers.
    const auto button = [dialog](const QString &caption, const char *name) {
        auto *p = new QPushButton(caption, dialog);
        p->setObjectName(QLatin1String(name));
        // Enter is the assistant's own (enterGoesOn), never a default button's.
        p->setAutoDefault(false);
        return p;
    };
    b.help = button(QStringLiteral("&Hilfe"), "HilfeBTN");
    b.protocol = button(QStringLiteral("&Protokoll"), "ProtokollBTN");
    b.back = button(QStringLiteral("&zurück"), "backBTN");
    b.next = button(QStringLiteral("&weiter"), "nextBTN");
    b.finish = button(QStringLiteral("&Fertig"), "FertigBTN");
    b.cancel = button(QStringLiteral("Abbruch"), "AbbruchBTN");
    // The row has no parent until the caller adds it to a layout that is installed on the dialog.
    auto *row = new QHBoxLayout;
    row->addWidget(b.help);
    // The stretch keeps help at the left edge and pushes the other buttons right; the 12 px gap
    // sets cancel apart from them.
    row->addStretch();
    row->addWidget(b.protocol);
    row->addWidget(b.back);
    row->addWidget(b.next);
    row->addWidget(b.finish);
    row->addSpacing(12);
    row->addWidget(b.cancel);
    b.row = row;
    return b;
}

bool enterGoesOn(QDialog *dialog, QKeyEvent *event, QPushButton *next, QPushButton *finish)
{
    // Other keys are returned unaccepted, so the caller's base handler still gets them.
    if (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter)
        return false;
    event->accept();
    QWidget *focus = dialog->focusWidget();
    // A focused enabled and visible button wins, e.g. Tab to "&zurück" and Enter goes back, not
    // forward.
    if (auto *button = qobject_cast<QPushButton *>(focus); button && button->isEnabled() && button->isVisible()) {
        button->click();
        return true;
    }
    // With neither button enabled Enter is still reported as handled, so QDialog's own
    // default-button handling never runs.
    if (next->isEnabled())
        next->click();
    else if (finish->isEnabled())
        finish->click();
    return true;
}

} // namespace quendo::exchange::ui
