/*
 * Builds the mail dialog from an EmailSender and passes its decisions back to that logic. The
 * recipient, subject and text fields start with the logic's values. OK hands the edited texts to
 * the logic's ok check, and the dialog closes only when that check passes. Cancel, Escape and
 * closing the window all go through the reject override. Unless a close has already been cleared,
 * that override first asks the logic's cancel.
 */
#include "tfibuemailsender.h"

#include "fibu/emailsender.h"

#include "app/helpandsupport.h"
#include "ui/helpbutton.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace quendo::fibu::ui {

TFibuEmailSender::TFibuEmailSender(EmailSender &logic, const quendo::ui::FormLook &look, QWidget *parent)
    : QDialog(parent), m_logic(logic)
{
    setObjectName(QStringLiteral("FibuEmailSender"));
    // Modal, so the rest of the program's windows take no input while the mail is being set up.
    setModal(true);
    setWindowTitle(EmailSender::caption());

    auto *prompt = new QLabel(EmailSender::prompt(), this);
    prompt->setWordWrap(true);
    m_recipient = new QLineEdit(m_logic.recipient(), this);
    m_recipient->setObjectName(QStringLiteral("EmpfaengerEdit"));
    m_subject = new QLineEdit(m_logic.subject(), this);
    m_subject->setObjectName(QStringLiteral("BetreffEdit"));
    m_text = new QPlainTextEdit(m_logic.text(), this);
    m_text->setObjectName(QStringLiteral("TextMemo"));
    // Tab moves focus on to the next field instead of inserting a tab character into the mail
    // text.
    m_text->setTabChangesFocus(true);
    auto *fields = new QFormLayout;
    fields->addRow(QStringLiteral("Empfänger:"), m_recipient);
    fields->addRow(QStringLiteral("Betreff:"), m_subject);
    fields->addRow(QStringLiteral("Text (optional):"), m_text);

    m_ok = new QPushButton(QStringLiteral("OK"), this);
    m_ok->setObjectName(QStringLiteral("OKBtn"));
    // As the default button, OK is triggered by Enter in either line edit.
    m_ok->setDefault(true);
    m_cancel = new QPushButton(QStringLiteral("Abbrechen"), this);
    m_cancel->setObjectName(QStringLiteral("CancelBtn"));
    // Without autoDefault, Cancel does not become the Enter target when it gets focus, so Enter
    // keeps meaning OK.
    m_cancel->setAutoDefault(false);
    auto *help = new QPushButton(QStringLiteral("&Hilfe"), this);
    help->setAutoDefault(false);
    quendo::ui::connectHelp(help, this, app::topicPageName(EmailSender::kHelpTopic), look.programDir);
    connect(m_ok, &QPushButton::clicked, this, &TFibuEmailSender::OKBtnClick);
    // Routed to the reject override rather than QDialog::reject, so Cancel is subject to the
    // logic's cancel check as well.
    connect(m_cancel, &QPushButton::clicked, this, &TFibuEmailSender::reject);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);
    buttons->addWidget(help);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(prompt);
    // Stretch factor 1 lets the field block, mainly the text field, take any extra height when the
    // dialog is resized.
    layout->addLayout(fields, 1);
    layout->addLayout(buttons);
    resize(520, 300);
    quendo::ui::PrepareForm(this, look);
    (m_recipient->text().isEmpty() ? m_recipient : m_subject)->setFocus();
}

void TFibuEmailSender::OKBtnClick()
{
    // When the logic's check fails, the dialog stays open with the texts as typed.
    if (!m_logic.ok(m_recipient->text(), m_subject->text(), m_text->toPlainText()))
        return;
    // Set before accept(), so any reject arriving after this point closes without asking the
    // logic's cancel.
    m_closing = true;
    accept();
}

void TFibuEmailSender::reject()
{
    // Once closing has been cleared, reject closes at once; otherwise it closes only when cancel
    // returns true, and stays open when it returns false.
    if (m_closing || m_logic.cancel()) {
        m_closing = true;
        QDialog::reject();
    }
}

} // namespace quendo::fibu::ui
