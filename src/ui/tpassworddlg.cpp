/*
 * Login dialog that collects a short name and a password and leaves every decision to a
 * LoginLogic. Each action calls the logic first and then follow, which reads the logic's state and
 * caption: LoggedIn accepts, Cancelled and EndProgram reject, and Open keeps the dialog for
 * another try. FormShow runs on the first showing only. Alt+F12 and Alt+F4 are caught as keys and
 * passed to the logic, while Escape and closing the window report to the logic only while the
 * state is still Open.
 */
#include "tpassworddlg.h"

#include "app/login.h"

#include <QCloseEvent>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace quendo::ui {

using LoginState = app::LoginLogic::State;

TPasswordDlg::TPasswordDlg(app::LoginLogic &logic, const FormLook &look, QWidget *parent)
    : QDialog(parent), m_logic(logic), m_kbz(new QLineEdit(this)), m_password(new QLineEdit(this))
{
    setObjectName(QStringLiteral("PasswordDlg"));
    // follow sets the title again after each step, so the logic can change the caption during the
    // login.
    setWindowTitle(m_logic.caption());
    setModal(true);

    auto *icon = new QLabel(this);
    icon->setPixmap(style()->standardIcon(QStyle::SP_DialogApplyButton).pixmap(32, 32));
    auto *text = new QLabel(QStringLiteral("Bitte geben Sie Kürzel und  Passwort ein."), this);
    auto *header = new QHBoxLayout;
    header->addWidget(icon);
    header->addWidget(text, 1);

    m_kbz->setObjectName(QStringLiteral("KBZEdit"));
    m_password->setObjectName(QStringLiteral("PasswordEdit"));
    m_password->setEchoMode(QLineEdit::Password);
    m_kbz->setMinimumWidth(200);
    auto *form = new QFormLayout;
    auto *kbzLabel = new QLabel(QStringLiteral("&Kürzel:"), this);
    kbzLabel->setBuddy(m_kbz);
    auto *passwordLabel = new QLabel(QStringLiteral("&Passwort:"), this);
    passwordLabel->setBuddy(m_password);
    form->addRow(kbzLabel, m_kbz);
    form->addRow(passwordLabel, m_password);

    auto *buttons = new QDialogButtonBox(this);
    QPushButton *ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("OKBtn"));
    ok->setDefault(true);
    QPushButton *cancel = buttons->addButton(QStringLiteral("Abbruch"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("AbbruchBtn"));
    connect(ok, &QPushButton::clicked, this, &TPasswordDlg::OKBtnClick);
    connect(cancel, &QPushButton::clicked, this, &TPasswordDlg::AbbruchBtnClick);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(header);
    layout->addSpacing(8);
    layout->addLayout(form);
    layout->addSpacing(8);
    layout->addWidget(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    PrepareForm(this, look);
}

void TPasswordDlg::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // showEvent fires on every showing; m_shown limits FormShow and the first focus to the first
    // one.
    if (!m_shown) {
        m_shown = true;
        m_logic.FormShow();
        m_kbz->setFocus();
    }
}

void TPasswordDlg::follow()
{
    setWindowTitle(m_logic.caption());
    // Every state has a case; a new state needs one here.
    switch (m_logic.state()) {
    case LoginState::LoggedIn:
        QDialog::accept();
        break;
    case LoginState::Cancelled:
    case LoginState::EndProgram:
        QDialog::reject();
        break;
    case LoginState::Open:
        m_kbz->setFocus();
        // After a failed try the short name is selected so it can be retyped.
        m_kbz->selectAll();
        break;
    }
}

void TPasswordDlg::OKBtnClick()
{
    m_logic.OKBtnClick(m_kbz->text(), m_password->text());
    follow();
}

void TPasswordDlg::AbbruchBtnClick()
{
    m_logic.AbbruchBtnClick();
    follow();
}

void TPasswordDlg::reject()
{
    // Escape counts as "Abbruch".
    if (m_logic.state() == LoginState::Open)
        m_logic.AbbruchBtnClick();
    QDialog::reject();
}

void TPasswordDlg::keyPressEvent(QKeyEvent *event)
{
    // The modifiers must be exactly Alt; Alt+Shift+F12 goes on to the base class.
    if (event->modifiers() == Qt::AltModifier && event->key() == Qt::Key_F12) {
        // The logic gets the short name typed so far; follow is not called, so the dialog stays as
        // it is.
        m_logic.AltF12(m_kbz->text());
        return;
    }
    if (event->modifiers() == Qt::AltModifier && event->key() == Qt::Key_F4) {
        m_logic.AltF4();
        follow();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TPasswordDlg::closeEvent(QCloseEvent *event)
{
    // Closing the window (Alt+F4 through the window manager) ends the program.
    if (m_logic.state() == LoginState::Open)
        m_logic.AltF4();
    QDialog::closeEvent(event);
}

} // namespace quendo::ui
