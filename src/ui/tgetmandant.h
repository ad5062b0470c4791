/*
 * Declares the client-choice dialog; it holds a reference to a ClientChoiceLogic it does not own,
 * so that logic must outlive the dialog.
 */
#pragma once

#include "formlook.h"

#include <QDialog>

class QLabel;
class QTreeWidget;

namespace quendo::app {
class ClientChoiceLogic;
}

namespace quendo::ui {

// The client choice: the list of clients by number and short name.
class TGetMandant : public QDialog
{
    Q_OBJECT
public:
    TGetMandant(app::ClientChoiceLogic &logic, const FormLook &look, QWidget *parent = nullptr);

    // Rows of this list have the same indices as the logic's clients.
    QTreeWidget *list() const { return m_list; }

public slots:
    void OKBtnClick();
    void AbbruchBtnClick();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    // Overridden so Escape takes the same path as the Abbruch button.
    void reject() override;
    void closeEvent(QCloseEvent *event) override;

private:
    void ListSelectionChanged();

    app::ClientChoiceLogic &m_logic;
    QTreeWidget *m_list;
    QLabel *m_station;
};

} // namespace quendo::ui
