/*
 * Declares the client master as a modal-style QDialog. Its fields are split over four pages, each
 * fed by its own FieldBinding (firm, tax, fiscal year, options), and a RecordNavigator moves
 * between clients. The pages sit on one tab widget. reject() and done() are both overridden, with
 * m_closing as the flag they share. The getters hand out the tab widget, the navigator, both
 * register edits, the year label, the option boxes and the language box.
 */
#pragma once

#include "masterdata/clientmaster.h"
#include "ui/formlook.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QTabWidget;

namespace quendo::app {
class Dialogs;
}

namespace quendo::masterdata::ui {

class FieldBinding;
class RecordNavigator;

// The client master: firm data, tax data, fiscal years and options of the
// current client; other clients show their firm data only.
class TEdtMAND : public QDialog
{
    Q_OBJECT
public:
    // The logic, the session and the dialog service are kept as references, so each must outlive
    // the dialog.
    TEdtMAND(ClientMaster &logic, app::SessionContext &session, app::Dialogs &dialogs,
             const quendo::ui::FormLook &look, QWidget *parent = nullptr);
    ~TEdtMAND() override;

    QTabWidget *tabs() const { return m_tabs; }
    RecordNavigator *navigator() const { return m_navigator; }
    QLineEdit *firstRegisterEdit() const { return m_firstRegister; }
    QLineEdit *lastRegisterEdit() const { return m_lastRegister; }
    QLabel *currentYearLabel() const { return m_currentYear; }
    QCheckBox *optionBox(int kz) const;
    QComboBox *languageBox() const { return m_language; }

public slots:
    void OkBtnClick();
    void AbbruchBtnClick();
    void NeuBtnClick();
    void WechselnBtnClick();
    void LetzteKassennummerExit();
    void KZ4CheckClick();

protected:
    void reject() override;
    void done(int result) override;

private:
    QWidget *firmPage();
    QWidget *taxPage();
    QWidget *yearPage();
    QWidget *optionsPage();
    void showClient();
    std::optional<QString> askYear(const QString &proposal);

    ClientMaster &m_logic;
    app::SessionContext &m_session;
    app::Dialogs &m_dialogs;
    FieldBinding *m_firm = nullptr;
    FieldBinding *m_tax = nullptr;
    FieldBinding *m_year = nullptr;
    FieldBinding *m_options = nullptr;
    QLabel *m_header = nullptr;
    QTabWidget *m_tabs = nullptr;
    QWidget *m_taxPage = nullptr;
    QWidget *m_yearPage = nullptr;
    QWidget *m_optionsPage = nullptr;
    QLabel *m_currentYear = nullptr;
    QLineEdit *m_firstRegister = nullptr;
    QLineEdit *m_lastRegister = nullptr;
    QLineEdit *m_rangeFrom = nullptr;
    QLineEdit *m_rangeTo = nullptr;
    // Holds the option check boxes keyed by the integer kz, the same key that optionBox() takes.
    QMap<int, QCheckBox *> m_optionBoxes;
    QComboBox *m_language = nullptr;
    RecordNavigator *m_navigator = nullptr;
    // Stored as a plain member, so it keeps its value from one call of askYear() to the next.
    QString m_lastEnteredYear;
    bool m_closing = false;
};

} // namespace quendo::masterdata::ui
