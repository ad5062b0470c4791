#pragma once

#include "ui/formlook.h"
#include "users/usermaster.h"

#include <QDialog>
#include <QVector>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;

namespace quendo::app {
class Prompts;
struct SessionContext;
} // namespace quendo::app

namespace quendo::masterdata::ui {
class FieldBinding;
class RecordNavigator;
} // namespace quendo::masterdata::ui

namespace quendo::users::ui {

// The user master: general data with the password, and five tabs of five
// client slots each, every slot with the button to its rights.
class TEdtUser : public QDialog
{
    Q_OBJECT
public:
    TEdtUser(UserMaster &logic, app::SessionContext &session, app::Prompts &prompts, const quendo::ui::FormLook &look,
             QWidget *parent = nullptr);
    ~TEdtUser() override;

    QTabWidget *tabs() const { return m_tabs; }
    QLabel *headerLabel() const { return m_header; }
    QLineEdit *nameEdit() const { return m_name; }
    QLineEdit *vornameEdit() const { return m_vorname; }
    QLineEdit *kbzEdit() const { return m_kbz; }
    QLineEdit *passwordEdit() const { return m_password; }
    QLineEdit *repetitionEdit() const { return m_repetition; }
    QComboBox *slotBox(int n) const { return m_slots.value(n - 1); }
    QPushButton *okButton() const { return m_ok; }
    masterdata::ui::RecordNavigator *navigator() const { return m_navigator; }

    // The rights screen of a slot; the program shows TBenutzerrechte, tests
    // may put their own in its place.
    std::function<void(const RightsTarget &)> openRights;

public slots:
    void OKBtnClick();
    void AbbruchBtnClick();
    void NameExit();
    void KuerzelExit();
    void BisExit();
    void SuchenBtnClick();
    void BerechtigungenClick(int n);

protected:
    void reject() override;

private:
    QWidget *generalPage();
    QWidget *slotPage(int page);
    void showUser();
    void showSlots();

    UserMaster &m_logic;
    app::SessionContext &m_session;
    app::Prompts &m_prompts;
    quendo::ui::FormLook m_look;
    masterdata::ui::FieldBinding *m_binding = nullptr;
    QLabel *m_header = nullptr;
    QTabWidget *m_tabs = nullptr;
    QLineEdit *m_vorname = nullptr;
    QLineEdit *m_name = nullptr;
    QLineEdit *m_kbz = nullptr;
    QLineEdit *m_password = nullptr;
    QLineEdit *m_repetition = nullptr;
    QLineEdit *m_bis = nullptr;
    QVector<QComboBox *> m_slots;
    masterdata::ui::RecordNavigator *m_navigator = nullptr;
    QPushButton *m_ok = nullptr;
    // Set while the short-name check of this very key press or click refused:
    // Enter in the field must not also save.
    bool m_kbzRefused = false;
    bool m_closing = false;
};

} // namespace quendo::users::ui
