/*
 * Shows the rights of one target as a two-column tree. The user can set the selected entry to no
 * access or access, or apply a profile, and each of these goes through the UserRights logic.
 * fillTree builds one item per entry and stores it in m_items by code. Selecting an item tells the
 * logic which code is current, and the buttons and menu actions then act on that selection. After
 * each change, showStates repaints the whole second column from the logic's states, and OK closes
 * the dialog only when the logic's ok() succeeds.
 */
#include "tbenutzerrechte.h"

#include "ui/helpbutton.h"

#include <QActionGroup>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace quendo::users::ui {

namespace {

const QString kKeinZugriff = QStringLiteral("KEIN Zugriff");
const QString kZugriff = QStringLiteral("Zugriff");

} // namespace

TBenutzerrechte::TBenutzerrechte(UserRights &logic, const quendo::ui::FormLook &look, QWidget *parent)
    : QDialog(parent), m_logic(logic), m_tree(new QTreeWidget(this))
{
    setObjectName(QStringLiteral("Benutzerrechte"));
    setWindowTitle(logic.caption());

    auto *header = new QLabel(logic.header(), this);
    QFont bold = header->font();
    bold.setBold(true);
    header->setFont(bold);

    m_tree->setHeaderLabels({QStringLiteral("Funktion"), QStringLiteral("Berechtigung")});
    m_tree->setMinimumSize(480, 640);
    m_tree->setContextMenuPolicy(Qt::CustomContextMenu);
    // This fires on every change of the current item, including the one fillTree makes, so the
    // logic already has a selection before any button is pressed.
    connect(m_tree, &QTreeWidget::currentItemChanged, this, &TBenutzerrechte::TreeClick);

    m_context = new QMenu(this);
    // The group is exclusive, so checking one action unchecks the other; the checked action
    // mirrors the state of the current entry.
    auto *group = new QActionGroup(this);
    m_keinAction = m_context->addAction(QStringLiteral("&KEIN Zugriff"));
    m_zugriffAction = m_context->addAction(QStringLiteral("Lesen, Ändern, Hinzufügen und LÖSCHEN von Daten"));
    for (QAction *a : {m_keinAction, m_zugriffAction}) {
        a->setCheckable(true);
        group->addAction(a);
    }
    connect(m_keinAction, &QAction::triggered, this, &TBenutzerrechte::KeinZugriffBtnClick);
    connect(m_zugriffAction, &QAction::triggered, this, &TBenutzerrechte::ZugriffBtnClick);
    connect(m_tree, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { m_context->popup(m_tree->viewport()->mapToGlobal(pos)); });

    auto *kein = new QPushButton(kKeinZugriff, this);
    auto *zugriff = new QPushButton(kZugriff, this);
    auto *profiles = new QPushButton(QStringLiteral("&Profile"), this);
    m_profileMenu = new QMenu(profiles);
    // Twenty places, as many as there are profiles shown.
    for (int i = 0; i < kProfileMenuSize; ++i) {
        // All kProfileMenuSize actions are created. Those past the number of profiles get empty
        // text and stay hidden. Each action captures its index i, and the column is repainted only
        // when ProfileClick reports success.
        QAction *a = m_profileMenu->addAction(i < logic.profiles().size() ? logic.profiles().at(i) : QString());
        a->setVisible(i < logic.profiles().size());
        connect(a, &QAction::triggered, this, [this, i] {
            if (m_logic.ProfileClick(i))
                showStates();
        });
    }
    profiles->setMenu(m_profileMenu);
    profiles->setEnabled(!logic.profiles().isEmpty());
    connect(kein, &QPushButton::clicked, this, &TBenutzerrechte::KeinZugriffBtnClick);
    connect(zugriff, &QPushButton::clicked, this, &TBenutzerrechte::ZugriffBtnClick);
    auto *side = new QVBoxLayout;
    for (QPushButton *b : {kein, zugriff, profiles}) {
        // With auto-default off, Enter reaches the OK button instead of one of these.
        b->setAutoDefault(false);
        side->addWidget(b);
    }
    side->addStretch();

    m_ok = new QPushButton(QStringLiteral("&OK"), this);
    auto *abbruch = new QPushButton(QStringLiteral("&Abbruch"), this);
    auto *help = new QPushButton(QStringLiteral("&Hilfe"), this);
    abbruch->setAutoDefault(false);
    help->setAutoDefault(false);
    m_ok->setDefault(true);
    connect(m_ok, &QPushButton::clicked, this, &TBenutzerrechte::OKBtnClick);
    connect(abbruch, &QPushButton::clicked, this, &QDialog::reject);
    quendo::ui::connectHelp(help, this, QStringLiteral("benutzer.html"), look.programDir);
    side->addWidget(m_ok);
    side->addWidget(abbruch);
    side->addWidget(help);

    auto *body = new QHBoxLayout;
    body->addWidget(m_tree, 1);
    body->addLayout(side);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(header);
    layout->addLayout(body, 1);

    fillTree();
    quendo::ui::PrepareForm(this, look);
    m_tree->setFocus();
}

void TBenutzerrechte::fillTree()
{
    for (const RightsEntry &e : m_logic.entries()) {
        // QHash::value gives nullptr for parent -1 or for a code not yet stored, and such an entry
        // becomes a top item. Because entries come parent first, a child finds its parent's item
        // already stored.
        QTreeWidgetItem *parent = m_items.value(e.parent);
        auto *item = parent ? new QTreeWidgetItem(parent, {e.text}) : new QTreeWidgetItem(m_tree, {e.text});
        item->setData(0, Qt::UserRole, e.code);
        m_items.insert(e.code, item);
    }
    m_tree->expandAll();
    m_tree->resizeColumnToContents(0);
    m_tree->setColumnWidth(0, m_tree->columnWidth(0) + 24);
    showStates();
    // Making the first top item current triggers TreeClick through currentItemChanged.
    if (m_tree->topLevelItemCount() > 0)
        m_tree->setCurrentItem(m_tree->topLevelItem(0));
}

void TBenutzerrechte::showStates()
{
    for (auto it = m_items.cbegin(); it != m_items.cend(); ++it) {
        // Any state at or above kAccess counts as access and is shown in green; anything below
        // counts as no access and is shown in red.
        const bool access = m_logic.state(it.key()) >= kAccess;
        it.value()->setText(1, access ? kZugriff : kKeinZugriff);
        it.value()->setForeground(1, access ? QColor(0, 120, 0) : QColor(180, 0, 0));
    }
}

void TBenutzerrechte::TreeClick()
{
    const QTreeWidgetItem *item = m_tree->currentItem();
    if (item == nullptr)
        return;
    // select() takes the code stored in Qt::UserRole and returns that entry's state, which decides
    // the checked menu action.
    const int state = m_logic.select(item->data(0, Qt::UserRole).toInt());
    (state >= kAccess ? m_zugriffAction : m_keinAction)->setChecked(true);
}

void TBenutzerrechte::KeinZugriffBtnClick()
{
    // The button and the menu action share this slot. Checking the action here keeps the menu in
    // step when the button was used.
    m_logic.KeinZugriffClick();
    m_keinAction->setChecked(true);
    showStates();
}

void TBenutzerrechte::ZugriffBtnClick()
{
    m_logic.ZugriffClick();
    m_zugriffAction->setChecked(true);
    showStates();
}

void TBenutzerrechte::OKBtnClick()
{
    // If ok() fails, the dialog stays open with its changes.
    if (m_logic.ok())
        accept();
}

} // namespace quendo::users::ui
