/*
 * Declares the login dialog, which drives a LoginLogic by reference, so the logic must outlive it.
 */
#pragma once

#include "formlook.h"

#include <QDialog>

class QLabel;
class QLineEdit;

namespace quendo::app {
class LoginLogic;
}

namespace quendo::ui {

// The login dialog; every decision is the logic's.
class TPasswordDlg : public QDialog
{
    Q_OBJECT
public:
    TPasswordDlg(app::LoginLogic &logic, const FormLook &look, QWidget *parent = nullptr);

    QLineEdit *kbzEdit() const { return m_kbz; }
    QLineEdit *passwordEdit() const { return m_password; }

public slots:
    void OKBtnClick();
    void AbbruchBtnClick();

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void reject() override;

private:
    // Maps the logic's state after each step onto accept, reject or staying open.
    void follow();

    app::LoginLogic &m_logic;
    QLineEdit *m_kbz;
    QLineEdit *m_password;
    // False until the first showEvent.
    bool m_shown = false;
};

} // namespace quendo::ui
