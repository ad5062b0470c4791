/*
 * Declares the copy-count dialog. It keeps a reference to a CopyCount and exposes the count field
 * and both buttons. Its slots AnzahlEditExit and OkBtnClick let the logic decide and fall back to
 * the private refuse() step when it says no.
 */
#pragma once

#include "ui/formlook.h"

#include <QDialog>

class QLineEdit;
class QPushButton;

namespace quendo::entry::dialogs {
class CopyCount;
}

namespace quendo::entry::dialogs::ui {

// "Kopien anlegen ...": the number of copies of a line.
class TKopienDlg : public QDialog
{
    Q_OBJECT
public:
    TKopienDlg(CopyCount &logic, const quendo::ui::FormLook &look, QWidget *parent = nullptr);

    QLineEdit *countEdit() const { return m_anzahl; }
    QPushButton *okButton() const { return m_ok; }
    QPushButton *abortButton() const { return m_abbruch; }

public slots:
    void AnzahlEditExit();
    void OkBtnClick();
    void reject() override;

private:
    void refuse();

    CopyCount &m_logic;
    QLineEdit *m_anzahl;
    QPushButton *m_ok;
    QPushButton *m_abbruch;
};

} // namespace quendo::entry::dialogs::ui
