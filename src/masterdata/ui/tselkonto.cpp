/*
 * Builds one choice dialog for accounts, cost centres and cost units over the LedgerChoice table.
 * A DataSetModel's current row follows the grid's clicks and current-row changes. The search text,
 * the account group box and header clicks each call the logic and then showCurrent, which
 * refreshes the model and selects the row the model reports as current. The m_finished flag lets
 * at most one of choose or abort reach the logic, however many of double click, activation, Enter,
 * fertig, abbrechen or Escape fire. chooseLedgerEntry opens the logic and positions it before the
 * dialog is built.
 */
#include "tselkonto.h"

#include "choiceenter.h"
#include "datasetmodel.h"

#include "app/sessioncontext.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace quendo::masterdata::ui {

namespace {

// The fields behind the choice's columns, in the order of their titles.
QStringList choiceFields(Ledger ledger)
{
    // Only accounts carry the KTOART column; cost centres and cost units share the two-field list.
    if (ledger == Ledger::Konten)
        return {QStringLiteral("KTONR"), QStringLiteral("KTOART"), QStringLiteral("LBZ1")};
    return {QStringLiteral("KTONR"), QStringLiteral("LBZ1")};
}

QString choiceFormName(Ledger ledger)
{
    // Ktr, like any value no case names, falls through to SelKtr.
    switch (ledger) {
    case Ledger::Konten: return QStringLiteral("SelKonto");
    case Ledger::Kst: return QStringLiteral("SelKst");
    case Ledger::Ktr: break;
    }
    return QStringLiteral("SelKtr");
}

} // namespace

TSelLedger::TSelLedger(LedgerChoice &logic, Ledger ledger, const quendo::ui::FormLook &look, QWidget *parent)
    : QDialog(parent), m_logic(logic)
{
    setObjectName(choiceFormName(ledger));
    setWindowTitle(logic.caption());
    auto *heading = new QLabel(logic.heading(), this);
    QFont bold = heading->font();
    bold.setBold(true);
    heading->setFont(bold);

    auto *top = new QHBoxLayout;
    top->addWidget(heading, 1);
    // For cost centres and cost units m_group stays nullptr, so groupBox() returns null and there
    // is no group filter.
    if (ledger == Ledger::Konten) {
        m_group = new QComboBox(this);
        m_group->addItems(LedgerChoice::accountGroups());
        // Index -1 shows the placeholder, meaning no group is applied yet.
        m_group->setCurrentIndex(-1);
        m_group->setSizeAdjustPolicy(QComboBox::AdjustToContents);
        m_group->setPlaceholderText(QStringLiteral("Kontengruppe"));
        m_group->setToolTip(QStringLiteral("Bitte die Kontenart wählen ..."));
        // activated fires only when the user picks an item, including a repeat pick of the same
        // group, and never on setCurrentIndex.
        connect(m_group, &QComboBox::activated, this, &TSelLedger::KontengruppeChange);
        auto *groupLabel = new QLabel(QStringLiteral("Kontengruppe"), this);
        groupLabel->setBuddy(m_group);
        top->addWidget(groupLabel);
        top->addWidget(m_group);
    }

    m_model = new DataSetModel(logic.table(), choiceFields(ledger), logic.columnTitles(), this);
    m_grid = new QTableView(this);
    m_grid->setModel(m_model);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->verticalHeader()->hide();
    m_grid->horizontalHeader()->setStretchLastSection(true);
    m_grid->horizontalHeader()->setSectionsClickable(true);
    connect(m_grid->horizontalHeader(), &QHeaderView::sectionClicked, this, &TSelLedger::GridHeaderClick);
    connect(m_grid, &QTableView::doubleClicked, this, &TSelLedger::GridDblClick);
    // Enter (and the platform's activation) on a row chooses it.
    connect(m_grid, &QTableView::activated, this, &TSelLedger::GridDblClick);
    m_grid->installEventFilter(this);
    // Both hooks keep the logic's table on the row the user sees, so choose acts on that row.
    connect(m_grid, &QTableView::clicked, this, [this](const QModelIndex &index) { m_model->moveTo(index.row()); });
    connect(m_grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &current) { m_model->moveTo(current.row()); });

    m_search = new QLineEdit(this);
    m_search->setPlaceholderText(QStringLiteral("Suchen ..."));
    // textEdited ignores programmatic text changes, so only typing triggers a search.
    connect(m_search, &QLineEdit::textEdited, this, &TSelLedger::SuchEditChange);
    m_search->installEventFilter(this);

    m_done = new QPushButton(QStringLiteral("&fertig"), this);
    auto *cancel = new QPushButton(QStringLiteral("&abbrechen"), this);
    // fertig is the default button, and neither button becomes default through focus, so Enter
    // outside the filtered widgets means fertig.
    m_done->setAutoDefault(false);
    m_done->setDefault(true);
    cancel->setAutoDefault(false);
    connect(m_done, &QPushButton::clicked, this, &TSelLedger::FertigBtnClick);
    connect(cancel, &QPushButton::clicked, this, &TSelLedger::AbbruchBtnClick);

    auto *bottom = new QHBoxLayout;
    bottom->addWidget(m_search, 1);
    bottom->addWidget(m_done);
    bottom->addWidget(cancel);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(m_grid, 1);
    layout->addLayout(bottom);
    // Accounts get a wider dialog to fit their extra column.
    resize(ledger == Ledger::Konten ? 640 : 520, 460);

    // Selects the row that positionOn left current, before the dialog is shown.
    showCurrent();
    m_search->setFocus();
    quendo::ui::PrepareForm(this, look);
}

void TSelLedger::showCurrent()
{
    m_model->refresh();
    const int row = m_model->currentRow();
    // A negative row, as with an empty table, leaves the selection alone.
    if (row >= 0) {
        // Blocking currentRowChanged stops selectRow from calling moveTo back on the model.
        const QSignalBlocker block(m_grid->selectionModel());
        m_grid->selectRow(row);
        m_grid->scrollTo(m_model->index(row, 0));
    }
}

void TSelLedger::SuchEditChange(const QString &text)
{
    // The search result is not checked; showCurrent shows wherever the table now stands.
    m_logic.search(text);
    showCurrent();
}

void TSelLedger::KontengruppeChange(int index)
{
    // -1 means no item is selected, so no group filter is applied.
    if (index < 0)
        return;
    m_logic.chooseAccountGroup(m_group->itemText(index));
    showCurrent();
}

void TSelLedger::GridHeaderClick(int column)
{
    // A false result means nothing changed, so the refresh is skipped.
    if (m_logic.sortByColumn(column))
        showCurrent();
}

void TSelLedger::GridDblClick(const QModelIndex &index)
{
    // An invalid index leaves the current row as it is and chooses that row.
    if (index.isValid())
        m_model->moveTo(index.row());
    FertigBtnClick();
}

bool TSelLedger::eventFilter(QObject *watched, QEvent *event)
{
    // isChoiceEnter decides, for both the search line and the grid, whether this event is an Enter
    // that should choose.
    if (isChoiceEnter(watched, event, m_search, m_grid, *m_model)) {
        FertigBtnClick();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TSelLedger::FertigBtnClick()
{
    // Double click and activation may both report the same choice.
    if (m_finished)
        return;
    // Set before choose, so a second report returns early and a later reject does not call abort.
    m_finished = true;
    // A failed choose closes through QDialog::reject, which skips the override and its abort.
    if (m_logic.choose())
        accept();
    else
        QDialog::reject();
}

void TSelLedger::AbbruchBtnClick()
{
    reject();
}

void TSelLedger::reject()
{
    // abbrechen, Escape and closing the window all land here; abort runs only if nothing has
    // finished yet.
    if (!m_finished) {
        m_finished = true;
        m_logic.abort();
    }
    QDialog::reject();
}

bool chooseLedgerEntry(Ledger ledger, app::SessionContext &session, app::Prompts &prompts,
                       const quendo::ui::FormLook &look, QWidget *parent, const QString &preset)
{
    LedgerChoice logic(ledger, session, prompts);
    // A failed open is still followed by abort before the function returns false.
    if (!logic.open()) {
        logic.abort();
        return false;
    }
    logic.positionOn(preset);
    // Declared after logic, the dialog is destroyed first, so its reference to the logic never
    // dangles.
    TSelLedger dialog(logic, ledger, look, parent);
    return dialog.exec() == QDialog::Accepted;
}

} // namespace quendo::masterdata::ui
