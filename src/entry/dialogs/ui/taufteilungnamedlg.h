/*
 * Declares the name form. It holds a reference to the SplitTemplateName logic, which must outlive
 * it, and exposes the field and the Ok button.
 */
#pragma once

#include "ui/formlook.h"

#include <QDialog>

class QLineEdit;
class QPushButton;

namespace quendo::entry::dialogs {
class SplitTemplateName;
}

namespace quendo::entry::dialogs::ui {

// "Belegaufteilung": the name of a split template to store.
class TAufteilungNameDlg : public QDialog
{
    Q_OBJECT
public:
    TAufteilungNameDlg(SplitTemplateName &logic, const quendo::ui::FormLook &look, QWidget *parent = nullptr);

    QLineEdit *nameEdit() const { return m_name; }
    QPushButton *okButton() const { return m_ok; }

public slots:
    void NameEditExit();
    void OkBtnClick();
    void reject() override;

private:
    // Puts the focus back in the field with its text selected.
    void refuse();

    SplitTemplateName &m_logic;
    QLineEdit *m_name;
    QPushButton *m_ok;
};

} // namespace quendo::entry::dialogs::ui
