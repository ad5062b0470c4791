/*
 * Declares the mail dialog, which fills its fields from an EmailSender, passes the edited texts
 * back to it on OK and asks it before a cancel closes the dialog.
 */
#pragma once

#include "ui/formlook.h"

#include <QDialog>

class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace quendo::fibu {
class EmailSender;
}

namespace quendo::fibu::ui {

// The mail dialog: recipient, subject and text of the mail that carries the
// generator's output file.
class TFibuEmailSender : public QDialog
{
    Q_OBJECT
public:
    TFibuEmailSender(EmailSender &logic, const quendo::ui::FormLook &look, QWidget *parent = nullptr);

    QLineEdit *recipientEdit() const { return m_recipient; }
    QLineEdit *subjectEdit() const { return m_subject; }
    QPlainTextEdit *textEdit() const { return m_text; }
    QPushButton *okButton() const { return m_ok; }
    QPushButton *cancelButton() const { return m_cancel; }

public slots:
    void OKBtnClick();
    void reject() override;

private:
    // Referenced, not owned: the EmailSender must outlive the dialog.
    EmailSender &m_logic;
    QLineEdit *m_recipient;
    QLineEdit *m_subject;
    QPlainTextEdit *m_text;
    QPushButton *m_ok;
    QPushButton *m_cancel;
    // Becomes true once closing has been cleared by OK or by the logic's cancel, so a later reject
    // does not ask again.
    bool m_closing = false;
};

} // namespace quendo::fibu::ui
