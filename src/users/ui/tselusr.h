#pragma once

#include "ui/formlook.h"
#include "users/usersearch.h"

#include <QDialog>

class QPushButton;
class QTreeWidget;

namespace quendo::users::ui {

// The user search: every user by short name; "&fertig" (or a double click,
// or Enter) hands back the chosen user's number.
class TSelUSR : public QDialog
{
    Q_OBJECT
public:
    TSelUSR(const QVector<UserListRow> &users, const quendo::ui::FormLook &look, QWidget *parent = nullptr);

    QTreeWidget *list() const { return m_list; }
    QPushButton *fertigButton() const { return m_fertig; }
    qint64 chosenIntNr() const { return m_chosen; }

public slots:
    void FertigBtnClick();

private:
    QTreeWidget *m_list;
    QPushButton *m_fertig = nullptr;
    qint64 m_chosen = 0;
};

} // namespace quendo::users::ui
