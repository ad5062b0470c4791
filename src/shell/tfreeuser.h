#pragma once

#include "ui/formlook.h"

#include <QDialog>

class QTreeWidget;

namespace quendo::app {
class FreeUserLogic;
}

namespace quendo::shell {

// "Auskunft angemeldete Benutzer/entsperren...": F12 releases the user of
// the current row.
class TFreeUser : public QDialog
{
    Q_OBJECT
public:
    TFreeUser(app::FreeUserLogic &logic, const ui::FormLook &look, QWidget *parent = nullptr);

    QTreeWidget *list() const { return m_list; }
    void fill();

public slots:
    void F12();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    app::FreeUserLogic &m_logic;
    QTreeWidget *m_list;
};

} // namespace quendo::shell
