#pragma once

#include "masterdata/ledgerchoice.h"
#include "ui/formlook.h"

#include <QDialog>

class QComboBox;
class QLineEdit;
class QPushButton;
class QTableView;

namespace quendo::masterdata::ui {

class DataSetModel;

// Choice of an account, cost centre or cost unit: grid, incremental search,
// for accounts the "Kontengruppe" filter. TSelKonto, TSelKst and TSelKtr are
// this dialog for the three ledgers.
class TSelLedger : public QDialog
{
    Q_OBJECT
public:
    // The logic is open already.
    TSelLedger(LedgerChoice &logic, Ledger ledger, const quendo::ui::FormLook &look, QWidget *parent = nullptr);

    QLineEdit *searchEdit() const { return m_search; }
    QComboBox *groupBox() const { return m_group; }
    QTableView *grid() const { return m_grid; }
    QPushButton *doneButton() const { return m_done; }

public slots:
    void FertigBtnClick();
    void AbbruchBtnClick();
    void SuchEditChange(const QString &text);
    void KontengruppeChange(int index);
    void GridHeaderClick(int column);
    void GridDblClick(const QModelIndex &index);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void reject() override;

private:
    void showCurrent();

    LedgerChoice &m_logic;
    QLineEdit *m_search = nullptr;
    QComboBox *m_group = nullptr;
    QTableView *m_grid = nullptr;
    QPushButton *m_done = nullptr;
    DataSetModel *m_model = nullptr;
    bool m_finished = false;
};

class TSelKonto : public TSelLedger
{
    Q_OBJECT
public:
    TSelKonto(LedgerChoice &logic, const quendo::ui::FormLook &look, QWidget *parent = nullptr)
        : TSelLedger(logic, Ledger::Konten, look, parent) {}
};

class TSelKst : public TSelLedger
{
    Q_OBJECT
public:
    TSelKst(LedgerChoice &logic, const quendo::ui::FormLook &look, QWidget *parent = nullptr)
        : TSelLedger(logic, Ledger::Kst, look, parent) {}
};

class TSelKtr : public TSelLedger
{
    Q_OBJECT
public:
    TSelKtr(LedgerChoice &logic, const quendo::ui::FormLook &look, QWidget *parent = nullptr)
        : TSelLedger(logic, Ledger::Ktr, look, parent) {}
};

// Opens the choice of the ledger, positioned on preset when it names an
// entry, and runs it; true when an entry was handed back into the session.
bool chooseLedgerEntry(Ledger ledger, app::SessionContext &session, app::Prompts &prompts,
                       const quendo::ui::FormLook &look, QWidget *parent = nullptr, const QString &preset = {});

} // namespace quendo::masterdata::ui
