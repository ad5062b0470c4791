#pragma once

#include "masterdata/taxmaster.h"
#include "ui/formlook.h"

#include <QDialog>

class QLineEdit;
class QPushButton;
class QTableView;

namespace quendo::masterdata::ui {

class DataSetModel;

// Choice of a tax key of one kind.
class TSelSteuern : public QDialog
{
    Q_OBJECT
public:
    // The logic is open already.
    TSelSteuern(TaxChoice &logic, const quendo::ui::FormLook &look, QWidget *parent = nullptr);

    QLineEdit *searchEdit() const { return m_search; }
    QTableView *grid() const { return m_grid; }
    QPushButton *doneButton() const { return m_done; }

public slots:
    void FertigBtnClick();
    void AbbruchBtnClick();
    void SuchEditChange(const QString &text);
    void GridDblClick(const QModelIndex &index);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void reject() override;

private:
    void showCurrent();

    TaxChoice &m_logic;
    QLineEdit *m_search = nullptr;
    QTableView *m_grid = nullptr;
    QPushButton *m_done = nullptr;
    DataSetModel *m_model = nullptr;
    bool m_finished = false;
};

// Opens the choice for the kind ("U" or "V") and runs it; true when a key
// was handed back into the session.
bool chooseTaxKey(const QString &kind, app::SessionContext &session, app::Prompts &prompts,
                  const quendo::ui::FormLook &look, QWidget *parent = nullptr);

} // namespace quendo::masterdata::ui
