/*
 * Builds a modal list of registers from the rows of the RegisterChoice table and shows closed ones
 * in grey. The user picks a register by double click, Enter or the fertig button, or cancels.
 * Typing in the search line calls the logic's search; on a hit, the list row with the table's
 * current Nummer becomes the current item. Choosing first moves the table to the selected row by
 * Nummer and then calls choose; cancelling calls abort. chooseRegisterWithDialog opens the logic
 * before the dialog exists, because fillList shows nothing for a closed table, and closes it only
 * after the dialog is destroyed.
 */
#include "tselkasse.h"

#include "masterdata/registerchoice.h"
#include "ui/enterkey.h"

#include "app/sessioncontext.h"
#include "store/table.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace quendo::masterdata::ui {

namespace {

// The list's first column and both table lookups use this one field, so itemOf and locate can
// match list rows to records.
const QString kNummer = QStringLiteral("Nummer");

using quendo::ui::isEnter;

} // namespace

TSelKasse::TSelKasse(RegisterChoice &logic, app::CurrentRegister &chosen, const quendo::ui::FormLook &look,
                     QWidget *parent)
    : QDialog(parent), m_logic(logic), m_chosen(chosen), m_list(new QTreeWidget(this)),
      m_search(new QLineEdit(this)), m_fertig(nullptr)
{
    setObjectName(QStringLiteral("SelKasse"));
    setWindowTitle(m_logic.caption());
    setModal(true);

    auto *heading = new QLabel(m_logic.heading(), this);
    QFont bold = heading->font();
    bold.setBold(true);
    heading->setFont(bold);

    m_list->setObjectName(QStringLiteral("KassenGrid"));
    m_list->setHeaderLabels(RegisterChoice::columnTitles());
    m_list->setRootIsDecorated(false);
    m_list->setUniformRowHeights(true);
    m_list->setAllColumnsShowFocus(true);
    m_list->header()->setStretchLastSection(false);
    m_list->setMinimumSize(520, 260);
    // Both filters route Enter through eventFilter before the dialog's default-button handling
    // sees it.
    m_list->installEventFilter(this);
    // The double-clicked item is already current, so the slot reads it from currentItem and
    // ignores the signal's arguments.
    connect(m_list, &QTreeWidget::itemDoubleClicked, this, &TSelKasse::FertigBtnClick);

    auto *searchLabel = new QLabel(QStringLiteral("Suchen:"), this);
    searchLabel->setBuddy(m_search);
    m_search->setObjectName(QStringLiteral("SuchenEdit"));
    m_search->installEventFilter(this);
    connect(m_search, &QLineEdit::textChanged, this, &TSelKasse::SuchenEditChange);
    auto *searchRow = new QHBoxLayout;
    searchRow->addWidget(searchLabel);
    searchRow->addWidget(m_search, 1);

    auto *buttons = new QDialogButtonBox(this);
    // The buttons' clicked signals are wired directly; the box's own accepted and rejected signals
    // are left unconnected.
    m_fertig = buttons->addButton(QStringLiteral("&fertig"), QDialogButtonBox::AcceptRole);
    m_fertig->setObjectName(QStringLiteral("FertigBtn"));
    QPushButton *abbrechen = buttons->addButton(QStringLiteral("&abbrechen"), QDialogButtonBox::RejectRole);
    abbrechen->setObjectName(QStringLiteral("AbbrechenBtn"));
    connect(m_fertig, &QPushButton::clicked, this, &TSelKasse::FertigBtnClick);
    connect(abbrechen, &QPushButton::clicked, this, &TSelKasse::AbbrechenBtnClick);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(heading);
    layout->addWidget(m_list, 1);
    layout->addLayout(searchRow);
    layout->addWidget(buttons);

    fillList();
    quendo::ui::PrepareForm(this, look);
    m_list->setFocus();
}

void TSelKasse::fillList()
{
    store::Table &table = m_logic.table();
    // A closed table leaves the list empty; fertig then finds no item and cancels.
    if (!table.isOpen())
        return;
    const QBrush grey(Qt::gray);
    // This walk moves the table's cursor over every record and adds one list item per record.
    for (table.first(); !table.eof(); table.next()) {
        auto *item = new QTreeWidgetItem(m_list, {table.fieldByName(kNummer).asString(),
                                                  table.fieldByName(QStringLiteral("Beschreibung")).asString(),
                                                  table.fieldByName(QStringLiteral("Periode")).asString(),
                                                  RegisterChoice::bestandColumn(table)});
        item->setTextAlignment(2, Qt::AlignRight | Qt::AlignVCenter);
        item->setTextAlignment(3, Qt::AlignRight | Qt::AlignVCenter);
        // Closed registers are only coloured; they stay selectable and can still be chosen.
        if (RegisterChoice::isClosed(table)) {
            for (int column = 0; column < m_list->columnCount(); ++column)
                item->setForeground(column, grey);
        }
    }
    for (int column = 0; column < m_list->columnCount(); ++column)
        m_list->resizeColumnToContents(column);
    // Column 1 gets 24 pixels of slack but is never narrower than 200: a content width of 150
    // becomes 200, and 190 becomes 214.
    m_list->setColumnWidth(1, qMax(m_list->columnWidth(1) + 24, 200));
    // Rewinds the cursor, which the loop leaves at eof.
    table.first();
    // Making the first row current lets Enter or fertig choose at once.
    if (m_list->topLevelItemCount() > 0)
        m_list->setCurrentItem(m_list->topLevelItem(0));
}

// Scans column 0 linearly for an exact text match. With duplicate numbers the first row wins, and
// no match gives nullptr.
QTreeWidgetItem *TSelKasse::itemOf(const QString &nummer) const
{
    for (int i = 0; i < m_list->topLevelItemCount(); ++i) {
        if (m_list->topLevelItem(i)->text(0) == nummer)
            return m_list->topLevelItem(i);
    }
    return nullptr;
}

void TSelKasse::SuchenEditChange(const QString &text)
{
    // When search reports no hit, the current item stays where it was.
    if (!m_logic.search(text))
        return;
    if (QTreeWidgetItem *item = itemOf(m_logic.table().fieldByName(kNummer).asString()))
        m_list->setCurrentItem(item);
}

bool TSelKasse::eventFilter(QObject *watched, QEvent *event)
{
    if (isEnter(event)) {
        if (watched == m_search) {
            // Enter in the search line only moves focus to fertig, so choosing takes one more key
            // press.
            m_fertig->setFocus();
            return true;
        }
        if (watched == m_list) {
            FertigBtnClick();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TSelKasse::FertigBtnClick()
{
    const QTreeWidgetItem *item = m_list->currentItem();
    store::Table &table = m_logic.table();
    // The grid's row becomes the table's current row before it is handed back.
    if (item != nullptr && table.isOpen())
        table.locate(kNummer, {item->text(0)});
    // With no item, or if choose fails, the dialog cancels through abort instead of accepting.
    if (item != nullptr && m_logic.choose(m_chosen))
        QDialog::accept();
    else
        AbbrechenBtnClick();
}

void TSelKasse::AbbrechenBtnClick()
{
    m_logic.abort();
    QDialog::reject();
}

void TSelKasse::reject()
{
    // Escape is "&abbrechen".
    AbbrechenBtnClick();
}

bool chooseRegisterWithDialog(const QString &mode, app::SessionContext &session, app::Prompts &prompts,
                              const quendo::ui::FormLook &look, QWidget *parent, app::CurrentRegister &chosen)
{
    RegisterChoice logic(mode, session, prompts);
    // If open fails, no dialog is shown and close is not called.
    if (!logic.open())
        return false;
    bool accepted = false;
    {
        // The inner scope destroys the dialog, which holds references to the logic, before close
        // runs.
        TSelKasse dialog(logic, chosen, look, parent);
        accepted = dialog.exec() == QDialog::Accepted;
    }
    // close runs after both accept and cancel.
    logic.close();
    return accepted;
}

} // namespace quendo::masterdata::ui
