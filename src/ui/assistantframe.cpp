/*
 * Builds the frame shared by assistant dialogs. The constructor stacks a head line, the page
 * stack, a separator and a button row into the dialog's layout. addButton inserts extra buttons at
 * m_extraAt, which sits just after help and the stretch. takeEnter stops any button from taking
 * Enter by default. enterGoesOn then decides what Enter does.
 */
#include "assistantframe.h"

#include <QDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace quendo::ui {

namespace {

QPushButton *assistantButton(QDialog *dialog, const QString &caption, const char *objectName)
{
    // An empty caption yields no button, and the constructor leaves null buttons out of the row
    // and out of m_all.
    if (caption.isEmpty())
        return nullptr;
    auto *button = new QPushButton(caption, dialog);
    button->setObjectName(QLatin1String(objectName));
    return button;
}

} // namespace

AssistantFrame::AssistantFrame(QDialog *dialog, const QString &titleName, const AssistantCaptions &captions)
    : m_dialog(dialog)
{
    layout = new QVBoxLayout(dialog);
    if (!titleName.isEmpty()) {
        title = new QLabel(dialog);
        title->setObjectName(titleName);
        QFont font = title->font();
        font.setBold(true);
        font.setPointSizeF(font.pointSizeF() * 1.2);
        title->setFont(font);
        layout->addWidget(title);
    }
    pages = new QStackedWidget(dialog);
    // A stretch factor of 1 gives the page stack all the extra height of the dialog.
    layout->addWidget(pages, 1);
    auto *line = new QFrame(dialog);
    line->setFrameShape(QFrame::HLine);
    layout->addWidget(line);

    help = assistantButton(dialog, captions.help, "HilfeBTN");
    back = assistantButton(dialog, captions.back, "backBTN");
    next = assistantButton(dialog, captions.next, "nextBTN");
    finish = assistantButton(dialog, captions.finish, "FertigBTN");
    cancel = assistantButton(dialog, captions.cancel, "AbbruchBTN");
    for (QPushButton *button : {help, back, next, finish, cancel})
        if (button)
            m_all.append(button);
    m_buttons = new QHBoxLayout;
    if (help)
        m_buttons->addWidget(help);
    m_buttons->addStretch();
    // With a help button the position is 2 (help, stretch), and without one it is 1, so extras
    // always land right before back.
    m_extraAt = m_buttons->count();
    for (QPushButton *button : {back, next, finish})
        if (button)
            m_buttons->addWidget(button);
    if (cancel) {
        m_buttons->addSpacing(12);
        m_buttons->addWidget(cancel);
    }
    layout->addLayout(m_buttons);
}

QPushButton *AssistantFrame::addButton(const QString &caption, const char *objectName)
{
    QPushButton *button = assistantButton(m_dialog, caption, objectName);
    // The post-increment puts each later extra after the earlier ones, so the extras keep the
    // order in which they were added.
    m_buttons->insertWidget(m_extraAt++, button);
    m_all.append(button);
    return button;
}

void AssistantFrame::takeEnter()
{
    // Without auto-default, QDialog no longer presses a focused button on Enter, which leaves
    // Enter to enterGoesOn.
    for (QPushButton *button : std::as_const(m_all))
        button->setAutoDefault(false);
}

bool enterGoesOn(QDialog *dialog, QKeyEvent *event, QPushButton *next, QPushButton *finish)
{
    if (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter)
        return false;
    // The key is accepted before anything is chosen, so the dialog's own Enter handling never sees
    // it.
    event->accept();
    QWidget *focus = dialog->focusWidget();
    if (auto *button = qobject_cast<QPushButton *>(focus); button && button->isEnabled() && button->isVisible()) {
        button->click();
        return true;
    }
    // next must be non-null. Next wins over finish; when neither is enabled, Enter is still
    // consumed and reported as handled.
    if (next->isEnabled())
        next->click();
    else if (finish->isEnabled())
        finish->click();
    return true;
}

} // namespace quendo::ui
