/*
 * Declares the tax-table dialog, which edits a TaxMaster's table through bound fields, a grid of
 * the keys and a record navigator, and can print the list. Its getters expose the child widgets,
 * and its slots serve the buttons, rate fields and grid.
 */
#pragma once

#include "masterdata/taxmaster.h"
#include "ui/formlook.h"

#include <QDialog>

class QComboBox;
class QLineEdit;
class QPushButton;
class QTableView;

namespace quendo::reports {
struct ReportServices;
}

namespace quendo::masterdata::ui {

class DataSetModel;
class FieldBinding;
class RecordNavigator;

// The tax table: edit fields over a grid of the keys.
class TSteuer : public QDialog
{
    Q_OBJECT
public:
    TSteuer(TaxMaster &logic, app::SessionContext &session, reports::ReportServices &reportServices,
            const quendo::ui::FormLook &look, QWidget *parent = nullptr);
    ~TSteuer() override;

    QLineEdit *numberEdit() const { return m_number; }
    QLineEdit *rateEdit() const { return m_rate; }
    QLineEdit *shareEdit() const { return m_share; }
    QLineEdit *accountEdit() const { return m_account; }
    QLineEdit *datevKeyEdit() const { return m_datevKey; }
    QComboBox *kindBox() const { return m_kind; }
    QTableView *grid() const { return m_grid; }
    RecordNavigator *navigator() const { return m_navigator; }

public slots:
    void OkBtnClick();
    void AbbruchBtnClick();
    void DruckBtnClick();
    void SteuersatzEditExit();
    void AnteiligEditExit();
    void GridClick(const QModelIndex &index);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void reject() override;

private:
    void showCurrent();
    void leaveRate(QLineEdit *edit, const QString &field);

    // These are references, not owned: the logic, session and report services must outlive the
    // dialog.
    TaxMaster &m_logic;
    app::SessionContext &m_session;
    reports::ReportServices &m_reportServices;
    // The widgets are children of the dialog and are deleted with it; they are null only until the
    // constructor has built them.
    QLineEdit *m_number = nullptr;
    QLineEdit *m_description = nullptr;
    QComboBox *m_kind = nullptr;
    QLineEdit *m_rate = nullptr;
    QLineEdit *m_share = nullptr;
    QLineEdit *m_account = nullptr;
    QLineEdit *m_datevKey = nullptr;
    QTableView *m_grid = nullptr;
    RecordNavigator *m_navigator = nullptr;
    DataSetModel *m_model = nullptr;
    FieldBinding *m_binding = nullptr;
    // Set once the dialog closes through OK or reject, so the logic's cancel runs at most once.
    bool m_closing = false;
};

} // namespace quendo::masterdata::ui
