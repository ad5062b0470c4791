#pragma once

#include "masterdata/ledgermaster.h"
#include "ui/formlook.h"

#include <QDialog>
#include <QHash>

#include <functional>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace quendo::app {
class Dialogs;
struct SessionContext;
} // namespace quendo::app

namespace quendo::reports {
struct ReportServices;
}

namespace quendo::masterdata {
class RegisterMaster;
}

namespace quendo::masterdata::ui {

class RecordNavigator;

// The register master screen: shows the register the logic stands on and
// hands every event of its controls to the logic; after each of them the
// screen state is read again and applied.
class TKAS : public QDialog
{
    Q_OBJECT
public:
    // The choice of an account or cost centre (marker "KAS"); returns the
    // chosen number, empty when cancelled.
    using LedgerChooser = std::function<QString(Ledger ledger, const QString &preset)>;

    // The logic must have been opened.
    TKAS(RegisterMaster &logic, app::SessionContext &session, app::Dialogs &dialogs,
         reports::ReportServices &reportServices, const quendo::ui::FormLook &look, QWidget *parent = nullptr);

    void setLedgerChooser(LedgerChooser chooser) { m_ledgerChooser = std::move(chooser); }

    // Controls, for tests.
    QLineEdit *edit(const QString &field) const { return m_edits.value(field.toUpper()); }
    QCheckBox *option(const QString &field) const { return m_options.value(field.toUpper()); }
    QComboBox *waehrung() const { return m_waehrung; }
    QLabel *statusLabel() const { return m_status; }
    QLabel *exportLine(int index) const { return m_exportLines[index]; }
    QPushButton *closingButton() const { return m_closingBtn; }
    QToolButton *searchButton(const QString &field) const { return m_searchButtons.value(field.toUpper()); }
    RecordNavigator *navigator() const { return m_navigator; }

    // Reads the shown register and the screen state into every control.
    void refresh();

public slots:
    void SuchenBtnClick();
    void DruckenBtnClick();
    void AbschlussBtnClick();
    void OKBtnClick();
    void AbbruchBtnClick();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void reject() override;

private:
    QLineEdit *addEdit(const QString &field, const QString &objectName);
    QToolButton *addSearch(const QString &field, const QString &objectName);
    void onExit(QLineEdit *edit, std::function<void()> handler);
    void writeText(const QString &field, const QString &text);
    void setBankOption(bool on);
    void buildNavigator();
    QGroupBox *buildKassendaten();
    QGroupBox *buildAbschluss();
    QGroupBox *buildStatus();
    QGroupBox *buildOptionen();
    QGroupBox *buildExportLine(const QString &title, int index);
    void wireExits();

    void KasseneroeffnungExit();
    void VortragExit();
    void KassenabschlussPerExit();
    void KstNrExit();
    void AusKasseSuchenClick();
    void LedgerSuchenClick(Ledger ledger);
    void OptionClick(const QString &field, bool on);
    void runAndRefresh(const std::function<void()> &event);

    RegisterMaster &m_logic;
    app::SessionContext &m_session;
    app::Dialogs &m_dialogs;
    reports::ReportServices &m_reportServices;
    LedgerChooser m_ledgerChooser;

    RecordNavigator *m_navigator = nullptr;
    QToolButton *m_suchenBtn = nullptr;
    QToolButton *m_druckenBtn = nullptr;
    QHash<QString, QLineEdit *> m_edits;     // by field name, upper case
    QHash<QString, QCheckBox *> m_options;   // by field name, upper case
    QHash<QString, QToolButton *> m_searchButtons;
    QHash<QObject *, std::function<void()>> m_exits;
    QComboBox *m_waehrung = nullptr;
    QLabel *m_status = nullptr;
    QLabel *m_exportLines[3] = {};
    QPushButton *m_closingBtn = nullptr;
    bool m_refreshing = false;
};

} // namespace quendo::masterdata::ui
