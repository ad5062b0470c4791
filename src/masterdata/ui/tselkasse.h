#pragma once

#include "ui/formlook.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace quendo::app {
class Prompts;
struct CurrentRegister;
struct SessionContext;
}

namespace quendo::masterdata {
class RegisterChoice;
}

namespace quendo::masterdata::ui {

// The register choice: the registers the caller's mode offers, closed ones
// in grey, with an incremental search on the number.
class TSelKasse : public QDialog
{
    Q_OBJECT
public:
    // The logic must have been opened; chosen receives the register.
    TSelKasse(RegisterChoice &logic, app::CurrentRegister &chosen, const quendo::ui::FormLook &look,
              QWidget *parent = nullptr);

    QTreeWidget *list() const { return m_list; }
    QLineEdit *searchLine() const { return m_search; }
    QPushButton *fertigButton() const { return m_fertig; }

public slots:
    void FertigBtnClick();
    void AbbrechenBtnClick();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void reject() override;

private:
    void fillList();
    void SuchenEditChange(const QString &text);
    QTreeWidgetItem *itemOf(const QString &nummer) const;

    RegisterChoice &m_logic;
    app::CurrentRegister &m_chosen;
    QTreeWidget *m_list;
    QLineEdit *m_search;
    QPushButton *m_fertig;
};

// Opens the choice of the mode over the session's fiscal year and shows it;
// true when a register was chosen into chosen.
bool chooseRegisterWithDialog(const QString &mode, app::SessionContext &session, app::Prompts &prompts,
                              const quendo::ui::FormLook &look, QWidget *parent, app::CurrentRegister &chosen);

} // namespace quendo::masterdata::ui
