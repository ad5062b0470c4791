/*
 * Declares the rights dialog: a tree of rights entries tied to a UserRights object that it only
 * references, with accessors for its tree, items, menus and OK button. The logic object must
 * outlive the dialog, since the dialog keeps a reference to it.
 */
#pragma once

#include "ui/formlook.h"
#include "users/userrights.h"

#include <QDialog>
#include <QHash>

class QAction;
class QLabel;
class QMenu;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace quendo::users::ui {

// The rights of one user for one client as a tree; nothing is stored
// before "&OK".
class TBenutzerrechte : public QDialog
{
    Q_OBJECT
public:
    // The logic must have been opened.
    TBenutzerrechte(UserRights &logic, const quendo::ui::FormLook &look, QWidget *parent = nullptr);

    QTreeWidget *tree() const { return m_tree; }
    // Returns nullptr for a code that has no item.
    QTreeWidgetItem *itemOf(int code) const { return m_items.value(code); }
    QMenu *contextMenu() const { return m_context; }
    QAction *keinZugriffAction() const { return m_keinAction; }
    QAction *zugriffAction() const { return m_zugriffAction; }
    QMenu *profileMenu() const { return m_profileMenu; }
    QPushButton *okButton() const { return m_ok; }

public slots:
    void KeinZugriffBtnClick();
    void ZugriffBtnClick();
    void OKBtnClick();

private:
    void fillTree();
    void showStates();
    void TreeClick();

    UserRights &m_logic;
    QTreeWidget *m_tree;
    // The item of each rights code, filled by fillTree; showStates walks it to repaint every row.
    QHash<int, QTreeWidgetItem *> m_items;
    QMenu *m_context = nullptr;
    QAction *m_keinAction = nullptr;
    QAction *m_zugriffAction = nullptr;
    QMenu *m_profileMenu = nullptr;
    QPushButton *m_ok = nullptr;
};

} // namespace quendo::users::ui
