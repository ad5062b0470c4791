/*
 * One dialog serves three ledgers (accounts, cost centres, cost units) and picks its layout from
 * logic.spec().ledger. A FieldBinding ties the edits and boxes to fields of the logic's table, a
 * DataSetModel shows that table in a read-only grid, and a RecordNavigator moves through it.
 * showCurrent() is the common resync: it refreshes the model, selects the current row without
 * signals, reloads the binding, applies the logic's lock and updates the navigator. Header sort,
 * grid click and insert each post a pending edit before the table moves.
 */
#include "tkto.h"

#include "datasetmodel.h"
#include "fieldbinding.h"
#include "recordnavigator.h"

#include "reports/lists/masterlistcommands.h"
#include "reports/printercheck.h"
#include "reports/reportservices.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace quendo::masterdata::ui {

namespace {

// Konten and Kst have their own lists. Ktr, and any other value, falls through to the cost unit
// list.
reports::MasterList listOf(Ledger ledger)
{
    switch (ledger) {
    case Ledger::Konten: return reports::MasterList::Konten;
    case Ledger::Kst: return reports::MasterList::Kostenstellen;
    case Ledger::Ktr: break;
    }
    return reports::MasterList::Kostentraeger;
}

// The result becomes the dialog's object name: "KTO", "KST", and "KTRStamm" for every other
// ledger.
QString ledgerFormName(Ledger ledger)
{
    switch (ledger) {
    case Ledger::Konten: return QStringLiteral("KTO");
    case Ledger::Kst: return QStringLiteral("KST");
    case Ledger::Ktr: break;
    }
    return QStringLiteral("KTRStamm");
}

} // namespace

TLedgerStamm::TLedgerStamm(LedgerMaster &logic, app::SessionContext &session, reports::ReportServices &reportServices,
                           const quendo::ui::FormLook &look, QWidget *parent)
    : QDialog(parent), m_logic(logic), m_session(session), m_reportServices(reportServices)
{
    const Ledger ledger = logic.spec().ledger;
    const bool accounts = ledger == Ledger::Konten;
    setObjectName(ledgerFormName(ledger));
    setWindowTitle(logic.caption());
    store::Table &table = logic.table();
    m_binding = new FieldBinding(table, this);

    auto *names = new QGroupBox(QStringLiteral("  Bezeichnung  "), this);
    auto *form = new QFormLayout(names);
    m_number = new QLineEdit(names);
    m_number->setMaximumWidth(120);
    m_binding->bindText(m_number, QStringLiteral("KTONR"));
    // Only accounts get the kind, the short name and the third name. For the other ledgers those
    // members are not created here, and later code checks them for null.
    if (accounts) {
        form->addRow(QStringLiteral("Nummer"), m_number);
        m_kind = new QComboBox(names);
        m_kind->addItems({QStringLiteral("00 Sachkonto"), QStringLiteral("01 Debitorenkonto"),
                          QStringLiteral("02 Kreditorenkonto")});
        // The codes pair with the entries by position, so "01 Debitorenkonto" stores "01".
        m_binding->bindChoice(m_kind, QStringLiteral("KTOART"),
                              {QStringLiteral("00"), QStringLiteral("01"), QStringLiteral("02")});
        form->addRow(QStringLiteral("Kontenart"), m_kind);
        m_shortName = new QLineEdit(names);
        m_binding->bindText(m_shortName, QStringLiteral("KBZ"));
        // After leaveBezeichnung1() the binding is reloaded, so fields the logic changed appear on
        // screen.
        connect(m_shortName, &QLineEdit::editingFinished, this, &TLedgerStamm::KBZEditExit);
        form->addRow(QStringLiteral("Bezeichnung 1"), m_shortName);
        m_name = new QLineEdit(names);
        m_binding->bindText(m_name, QStringLiteral("LBZ1"));
        form->addRow(QStringLiteral("Bezeichnung 2"), m_name);
        m_name3 = new QLineEdit(names);
        m_binding->bindText(m_name3, QStringLiteral("LBZ2"));
        form->addRow(QStringLiteral("Bezeichnung 3"), m_name3);
    } else {
        form->addRow(ledger == Ledger::Kst ? QStringLiteral("KST-Nummer") : QStringLiteral("KTR-Nummer"), m_number);
        m_name = new QLineEdit(names);
        m_binding->bindText(m_name, QStringLiteral("LBZ1"));
        form->addRow(QStringLiteral("Bezeichnung"), m_name);
    }
    for (QLineEdit *edit : {m_shortName, m_name, m_name3}) {
        if (edit != nullptr)
            edit->setMinimumWidth(320);
    }

    QGroupBox *extra = nullptr;
    if (accounts) {
        extra = new QGroupBox(QStringLiteral("  Zusatzdaten  "), this);
        auto *boxes = new QVBoxLayout(extra);
        m_costCentre = new QCheckBox(QStringLiteral("Kostenstelle erforderlich ..."), extra);
        m_costUnit = new QCheckBox(QStringLiteral("Kostenträger erforderlich ..."), extra);
        m_binding->bindCheck(m_costCentre, QStringLiteral("KST"));
        m_binding->bindCheck(m_costUnit, QStringLiteral("L1"));
        // toggled also fires when the binding loads a value, so the cost unit box follows every
        // change of the cost centre box.
        connect(m_costCentre, &QCheckBox::toggled, this, &TLedgerStamm::KSTCheckClick);
        boxes->addWidget(m_costCentre);
        boxes->addWidget(m_costUnit);
        boxes->addStretch();
    }

    m_model = new DataSetModel(table, logic.spec().columnFields, logic.spec().columnTitles, this);
    m_grid = new QTableView(this);
    m_grid->setModel(m_model);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->verticalHeader()->hide();
    m_grid->horizontalHeader()->setStretchLastSection(true);
    m_grid->horizontalHeader()->setSectionsClickable(true);
    connect(m_grid->horizontalHeader(), &QHeaderView::sectionClicked, this, &TLedgerStamm::GridHeaderClick);
    connect(m_grid, &QTableView::clicked, this, &TLedgerStamm::GridClick);
    // Keyboard moves in the grid reach GridClick(). A row equal to the model's current row is
    // ignored, so selecting the record that is already current does nothing.
    connect(m_grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &current) {
                if (current.isValid() && current.row() != m_model->currentRow())
                    GridClick(current);
            });

    m_navigator = new RecordNavigator(this);
    m_navigator->setDataSet(&table);
    using Button = RecordNavigator::Button;
    m_navigator->setVisibleButtons(
        {Button::First, Button::Prior, Button::Next, Button::Last, Button::Insert, Button::Delete});
    // A record still being edited is posted before the new one is inserted.
    m_navigator->setAction(Button::Insert, [this] {
        if (m_logic.table().state() != store::DataSetState::Browse)
            m_logic.table().post();
        m_logic.insert();
    });
    m_navigator->setAction(Button::Delete, [this] { m_logic.deleteCurrent(); });
    connect(m_navigator, &RecordNavigator::actionDone, this, [this](RecordNavigator::Button button) {
        showCurrent();
        // After an insert the number field always takes the focus; after other actions it does so
        // only when records remain.
        if (button == RecordNavigator::Button::Insert || !m_logic.table().isEmpty())
            m_number->setFocus();
    });
    // Runs on each change the binding reports, so the navigator buttons and the grid follow edits
    // as they are typed.
    m_binding->onChanged = [this] {
        m_navigator->updateButtons();
        m_model->refresh();
    };

    auto *ok = new QPushButton(QStringLiteral("&OK"), this);
    auto *cancel = new QPushButton(QStringLiteral("&Abbruch"), this);
    m_print = new QPushButton(QStringLiteral("&Drucken"), this);
    m_print->setToolTip(QStringLiteral("Liste drucken ..."));
    connect(ok, &QPushButton::clicked, this, &TLedgerStamm::OkBtnClick);
    connect(cancel, &QPushButton::clicked, this, &TLedgerStamm::AbbruchBtnClick);
    connect(m_print, &QPushButton::clicked, this, &TLedgerStamm::DruckBtnClick);

    auto *panel = new QHBoxLayout;
    panel->addWidget(names, 3);
    if (extra != nullptr)
        panel->addWidget(extra, 2);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_navigator);
    buttons->addStretch();
    buttons->addWidget(m_print);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(panel);
    layout->addWidget(m_grid, 1);
    layout->addLayout(buttons);
    // Accounts get the wider window for their second group box.
    resize(accounts ? 760 : 620, 560);

    showCurrent();
    quendo::ui::PrepareForm(this, look);
}

TLedgerStamm::~TLedgerStamm() = default;

void TLedgerStamm::showCurrent()
{
    m_model->refresh();
    const int row = m_model->currentRow();
    if (row >= 0) {
        // Blocks currentRowChanged while the current row is selected, so this selection never
        // calls GridClick() and showCurrent() again.
        const QSignalBlocker block(m_grid->selectionModel());
        m_grid->selectRow(row);
        m_grid->setCurrentIndex(m_model->index(row, 0));
    }
    // Loaded after the model refresh, so the edits show the record the grid now marks.
    m_binding->load();
    if (m_costUnit != nullptr)
        m_costUnit->setEnabled(m_logic.costUnitBoxEnabled());
    applyLock();
    m_navigator->updateButtons();
}

void TLedgerStamm::applyLock()
{
    // The lock decides whether the number and the name can be edited, and whether the delete
    // button is shown at all.
    const LedgerMaster::Lock lock = m_logic.lock();
    m_number->setReadOnly(lock.numberReadOnly);
    m_name->setReadOnly(lock.nameReadOnly);
    m_navigator->button(RecordNavigator::Button::Delete)->setVisible(lock.canDelete);
}

void TLedgerStamm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // With an empty table the focus stays where Qt puts it.
    if (!m_logic.table().isEmpty())
        m_number->setFocus();
}

void TLedgerStamm::GridHeaderClick(int column)
{
    // The pending edit is posted before sorting; the screen is resynced only when sortByColumn()
    // reports a change.
    if (m_logic.table().state() != store::DataSetState::Browse)
        m_logic.table().post();
    if (m_logic.sortByColumn(column))
        showCurrent();
}

void TLedgerStamm::GridClick(const QModelIndex &index)
{
    if (!index.isValid())
        return;
    if (m_logic.table().state() != store::DataSetState::Browse)
        m_logic.table().post();
    // The model is refreshed after the post, so the clicked row is looked up in the current
    // contents before moveTo().
    m_model->refresh();
    m_model->moveTo(index.row());
    showCurrent();
}

void TLedgerStamm::KBZEditExit()
{
    m_logic.leaveBezeichnung1();
    m_binding->load();
}

void TLedgerStamm::KSTCheckClick()
{
    if (m_costUnit != nullptr)
        m_costUnit->setEnabled(m_logic.costUnitBoxEnabled());
}

void TLedgerStamm::OkBtnClick()
{
    // A refused OK leaves the dialog open and shows the logic's current state.
    if (!m_logic.ok()) {
        showCurrent();
        return;
    }
    // Set before accept(), so a later reject() does not call cancel().
    m_closing = true;
    accept();
}

void TLedgerStamm::AbbruchBtnClick()
{
    reject();
}

void TLedgerStamm::reject()
{
    // Abbruch, Escape and the window's close button all arrive here; cancel() runs at most once
    // per dialog.
    if (!m_closing) {
        m_closing = true;
        m_logic.cancel();
    }
    QDialog::reject();
}

void TLedgerStamm::DruckBtnClick()
{
    // The print is prepared before the printer check. The check runs even when prepareForPrint()
    // refused, and the list is printed only when both succeed.
    const bool printable = m_logic.prepareForPrint();
    showCurrent();
    if (!reports::GetPrinter(m_reportServices.prompts, m_reportServices.printers) || !printable)
        return;
    // The list command writes the start and end lines of the print itself.
    reports::printMasterListFromScreen(listOf(m_logic.spec().ledger), m_session, m_reportServices);
}

} // namespace quendo::masterdata::ui
