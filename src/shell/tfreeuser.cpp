/*
 * Shows the logged-in users from FreeUserLogic as a two-column list of user code and last client,
 * and lets F12 release the selected one. After each release the logic is asked again through
 * FormShow, and the list is rebuilt when that returns true.
 */
#include "tfreeuser.h"

#include "app/freeuser.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace quendo::shell {

TFreeUser::TFreeUser(app::FreeUserLogic &logic, const ui::FormLook &look, QWidget *parent)
    : QDialog(parent), m_logic(logic), m_list(new QTreeWidget(this))
{
    setObjectName(QStringLiteral("FreeUser"));
    setWindowTitle(QStringLiteral("Auskunft angemeldete Benutzer/entsperren..."));
    auto *header = new QLabel(QStringLiteral("Benutzer anwählen und mit Taste F12 freigeben."), this);
    m_list->setColumnCount(2);
    m_list->setHeaderLabels({QStringLiteral("Kürzel"), QStringLiteral("Mandant")});
    m_list->setRootIsDecorated(false);
    m_list->setAlternatingRowColors(true);
    m_list->setMinimumSize(360, 220);
    auto *buttons = new QDialogButtonBox(this);
    QPushButton *ok = buttons->addButton(QStringLiteral("&Ok"), QDialogButtonBox::AcceptRole);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(header);
    layout->addWidget(m_list, 1);
    layout->addWidget(buttons);
    ui::PrepareForm(this, look);
    fill();
}

void TFreeUser::fill()
{
    // Clearing first keeps a refill from doubling the rows. The first row becomes current so that
    // F12 works without a click.
    m_list->clear();
    for (const auto &row : m_logic.rows())
        new QTreeWidgetItem(m_list, {row.kbz, row.lastMand});
    if (m_list->topLevelItemCount() > 0)
        m_list->setCurrentItem(m_list->topLevelItem(0));
}

void TFreeUser::F12()
{
    const QTreeWidgetItem *item = m_list->currentItem();
    // With an empty list there is no current item, and F12 does nothing.
    if (!item)
        return;
    m_logic.F12(item->text(0));
    if (m_logic.FormShow())
        fill();
}

void TFreeUser::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_F12) {
        F12();
        return;
    }
    QDialog::keyPressEvent(event);
}

} // namespace quendo::shell
