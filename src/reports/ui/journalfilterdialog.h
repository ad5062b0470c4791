#pragma once

#include <QDialog>

class QComboBox;
class QLineEdit;

namespace quendo::app {
class Prompts;
}

namespace quendo::reports {

class JournalFilterChoice;

// "Änderungsprotokoll": from and to date and the register of the report.
// OK (also Enter in any field) hands the texts to the logic and closes only
// when it took them.
class JournalFilterDialog : public QDialog
{
    Q_OBJECT
public:
    JournalFilterDialog(JournalFilterChoice &logic, app::Prompts &prompts, QWidget *parent = nullptr);

    QLineEdit *fromEdit() const { return m_from; }
    QLineEdit *toEdit() const { return m_to; }
    QComboBox *registerBox() const { return m_register; }

public slots:
    void OKBtnClick();

private:
    JournalFilterChoice &m_logic;
    app::Prompts &m_prompts;
    QLineEdit *m_from;
    QLineEdit *m_to;
    QComboBox *m_register;
};

} // namespace quendo::reports
