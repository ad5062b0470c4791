/*
 * Lists the given users in three columns and hands back the internal number of the chosen one.
 * Each row keeps its intNr in Qt::UserRole of column 0. fertig, a double click or Enter on the
 * default button all run FertigBtnClick, which stores that number and accepts. chosenIntNr is
 * meaningful only after exec() returned Accepted.
 */
#include "tselusr.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace quendo::users::ui {

TSelUSR::TSelUSR(const QVector<UserListRow> &users, const quendo::ui::FormLook &look, QWidget *parent)
    : QDialog(parent), m_list(new QTreeWidget(this))
{
    setObjectName(QStringLiteral("SelUSR"));
    setWindowTitle(QStringLiteral("Auswahl eines Benutzers ..."));
    auto *text = new QLabel(
        QStringLiteral("Bitte wählen Sie den entsprechenden Benutzer aus, den Sie bearbeiten möchten."), this);
    text->setWordWrap(true);

    m_list->setHeaderLabels({QStringLiteral("Name"), QStringLiteral("Vorname"), QStringLiteral("Kürzel")});
    m_list->setRootIsDecorated(false);
    m_list->setAllColumnsShowFocus(true);
    m_list->setMinimumSize(440, 240);
    for (const UserListRow &row : users) {
        auto *item = new QTreeWidgetItem(m_list, {row.name, row.vorname, row.kbz});
        // Kept as the value chosenIntNr later returns.
        item->setData(0, Qt::UserRole, row.intNr);
    }
    m_list->header()->resizeSection(0, 180);
    m_list->header()->resizeSection(1, 150);
    // The first row is current from the start, so fertig works without a click.
    if (m_list->topLevelItemCount() > 0)
        m_list->setCurrentItem(m_list->topLevelItem(0));
    connect(m_list, &QTreeWidget::itemDoubleClicked, this, &TSelUSR::FertigBtnClick);

    auto *buttons = new QDialogButtonBox(this);
    m_fertig = buttons->addButton(QStringLiteral("&fertig"), QDialogButtonBox::AcceptRole);
    QPushButton *abbrechen = buttons->addButton(QStringLiteral("&abbrechen"), QDialogButtonBox::RejectRole);
    m_fertig->setDefault(true);
    connect(m_fertig, &QPushButton::clicked, this, &TSelUSR::FertigBtnClick);
    connect(abbrechen, &QPushButton::clicked, this, &QDialog::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(text);
    layout->addWidget(m_list, 1);
    layout->addWidget(buttons);
    quendo::ui::PrepareForm(this, look);
    m_list->setFocus();
}

void TSelUSR::FertigBtnClick()
{
    const QTreeWidgetItem *item = m_list->currentItem();
    // With no current item, as in an empty list, the dialog is rejected and m_chosen stays 0.
    if (item == nullptr) {
        reject();
        return;
    }
    m_chosen = item->data(0, Qt::UserRole).toLongLong();
    accept();
}

} // namespace quendo::users::ui
