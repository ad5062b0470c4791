/*
 * Declares the maintenance dialog shared by three ledgers. TLedgerStamm exposes its edit widgets,
 * grid, navigator and print button through accessors, and takes button, grid and edit events
 * through public slots. It keeps references to the ledger logic, the session and the report
 * services. TKTO, TKST and TKTRStamm add nothing of their own: each inherits the constructor
 * unchanged, so each builds the same dialog from whatever logic it is given.
 */
#pragma once

#include "masterdata/ledgermaster.h"
#include "ui/formlook.h"

#include <QDialog>

// Forward declarations are enough here because the header holds only pointers to these widgets.
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QTableView;

namespace quendo::app {
class Prompts;
struct SessionContext;
} // namespace quendo::app

namespace quendo::reports {
struct ReportServices;
}

namespace quendo::masterdata::ui {

class DataSetModel;
class FieldBinding;
class RecordNavigator;

// The maintenance screen of one ledger: edit panel over a grid. TKTO, TKST
// and TKTRStamm are this screen for accounts, cost centres and cost units.
class TLedgerStamm : public QDialog
{
    Q_OBJECT
public:
    // The logic, session and report services are bound as references, so the caller must keep all
    // three alive for as long as the dialog exists.
    TLedgerStamm(LedgerMaster &logic, app::SessionContext &session, reports::ReportServices &reportServices,
                 const quendo::ui::FormLook &look, QWidget *parent = nullptr);
    ~TLedgerStamm() override;

    // Each accessor returns the raw widget pointer, which stays nullptr until something assigns
    // it.
    QLineEdit *numberEdit() const { return m_number; }
    QLineEdit *nameEdit() const { return m_name; }
    QLineEdit *shortNameEdit() const { return m_shortName; }
    QComboBox *kindBox() const { return m_kind; }
    QCheckBox *costCentreBox() const { return m_costCentre; }
    QCheckBox *costUnitBox() const { return m_costUnit; }
    QTableView *grid() const { return m_grid; }
    RecordNavigator *navigator() const { return m_navigator; }
    QPushButton *printButton() const { return m_print; }

public slots:
    void OkBtnClick();
    void AbbruchBtnClick();
    void DruckBtnClick();
    void GridHeaderClick(int column);
    void GridClick(const QModelIndex &index);
    void KBZEditExit();
    void KSTCheckClick();

protected:
    void showEvent(QShowEvent *event) override;
    void reject() override;

private:
    // After every move: grid, edit panel and the lock of used entries.
    void showCurrent();
    void applyLock();

    LedgerMaster &m_logic;
    app::SessionContext &m_session;
    reports::ReportServices &m_reportServices;
    QLineEdit *m_number = nullptr;
    QComboBox *m_kind = nullptr;
    QLineEdit *m_shortName = nullptr;
    QLineEdit *m_name = nullptr;
    // Unlike the other name fields, this one has no accessor.
    QLineEdit *m_name3 = nullptr;
    QCheckBox *m_costCentre = nullptr;
    QCheckBox *m_costUnit = nullptr;
    QTableView *m_grid = nullptr;
    RecordNavigator *m_navigator = nullptr;
    QPushButton *m_print = nullptr;
    DataSetModel *m_model = nullptr;
    FieldBinding *m_binding = nullptr;
    bool m_closing = false;
};

// Accounts.
class TKTO : public TLedgerStamm
{
    Q_OBJECT
public:
    using TLedgerStamm::TLedgerStamm;
};

// Cost centres.
class TKST : public TLedgerStamm
{
    Q_OBJECT
public:
    using TLedgerStamm::TLedgerStamm;
};

// Cost units.
class TKTRStamm : public TLedgerStamm
{
    Q_OBJECT
public:
    using TLedgerStamm::TLedgerStamm;
};

} // namespace quendo::masterdata::ui
