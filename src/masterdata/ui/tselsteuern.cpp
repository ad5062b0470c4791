/*
 * Builds the tax-key choice over the TaxChoice table in the same pattern as the ledger choice. It
 * shows a five-column DataSetModel grid and offers an incremental search that calls the logic and
 * then reselects the model's current row. A m_finished flag lets choose and abort reach the logic
 * at most once. There is no group filter and no header sorting, and only current-row changes move
 * the model. chooseTaxKey opens the logic for the given kind and, on success, runs the dialog.
 */
#include "tselsteuern.h"

#include "choiceenter.h"
#include "datasetmodel.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace quendo::masterdata::ui {

TSelSteuern::TSelSteuern(TaxChoice &logic, const quendo::ui::FormLook &look, QWidget *parent)
    : QDialog(parent), m_logic(logic)
{
    setObjectName(QStringLiteral("SelSteuern"));
    setWindowTitle(TaxChoice::caption());
    auto *heading = new QLabel(TaxChoice::heading(), this);
    QFont bold = heading->font();
    bold.setBold(true);
    heading->setFont(bold);

    // Five fields, matched by position to TaxChoice::columnTitles.
    m_model = new DataSetModel(logic.table(),
                               {QStringLiteral("Nummer"), QStringLiteral("Beschreibung"), QStringLiteral("KZ"),
                                QStringLiteral("N1"), QStringLiteral("N2")},
                               TaxChoice::columnTitles(), this);
    // Columns 3 and 4, N1 and N2, are given two decimals.
    m_model->setDecimals(3, 2);
    m_model->setDecimals(4, 2);
    m_grid = new QTableView(this);
    m_grid->setModel(m_model);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->verticalHeader()->hide();
    // Only the first four widths are fixed; the last column stretches to fill the dialog's width.
    for (const auto &[column, width] : {std::pair{0, 70}, {1, 220}, {2, 50}, {3, 90}})
        m_grid->setColumnWidth(column, width);
    m_grid->horizontalHeader()->setStretchLastSection(true);
    connect(m_grid, &QTableView::doubleClicked, this, &TSelSteuern::GridDblClick);
    // Enter (and the platform's activation) on a row chooses it.
    connect(m_grid, &QTableView::activated, this, &TSelSteuern::GridDblClick);
    m_grid->installEventFilter(this);
    // With no clicked handler, a click on the row that is already current does not call moveTo,
    // since the model already stands there.
    connect(m_grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &current) { m_model->moveTo(current.row()); });

    m_search = new QLineEdit(this);
    m_search->setPlaceholderText(QStringLiteral("Suchen ..."));
    // Only typed edits trigger a search, not programmatic text changes.
    connect(m_search, &QLineEdit::textEdited, this, &TSelSteuern::SuchEditChange);
    m_search->installEventFilter(this);

    m_done = new QPushButton(QStringLiteral("&fertig"), this);
    auto *cancel = new QPushButton(QStringLiteral("&abbrechen"), this);
    // fertig is the default button, and neither button takes that role through focus.
    m_done->setAutoDefault(false);
    m_done->setDefault(true);
    cancel->setAutoDefault(false);
    connect(m_done, &QPushButton::clicked, this, &TSelSteuern::FertigBtnClick);
    connect(cancel, &QPushButton::clicked, this, &TSelSteuern::AbbruchBtnClick);

    auto *bottom = new QHBoxLayout;
    bottom->addWidget(m_search, 1);
    bottom->addWidget(m_done);
    bottom->addWidget(cancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(heading);
    layout->addWidget(m_grid, 1);
    layout->addLayout(bottom);
    resize(620, 420);

    // Selects the row the logic stands on after open.
    showCurrent();
    m_search->setFocus();
    quendo::ui::PrepareForm(this, look);
}

void TSelSteuern::showCurrent()
{
    m_model->refresh();
    const int row = m_model->currentRow();
    if (row >= 0) {
        // Blocking stops selectRow from feeding moveTo back to the model.
        const QSignalBlocker block(m_grid->selectionModel());
        m_grid->selectRow(row);
        m_grid->scrollTo(m_model->index(row, 0));
    }
}

void TSelSteuern::SuchEditChange(const QString &text)
{
    m_logic.search(text);
    showCurrent();
}

void TSelSteuern::GridDblClick(const QModelIndex &index)
{
    // An invalid index chooses the current row as it is.
    if (index.isValid())
        m_model->moveTo(index.row());
    FertigBtnClick();
}

bool TSelSteuern::eventFilter(QObject *watched, QEvent *event)
{
    if (isChoiceEnter(watched, event, m_search, m_grid, *m_model)) {
        FertigBtnClick();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TSelSteuern::FertigBtnClick()
{
    // Double click and activation may both report the same choice.
    if (m_finished)
        return;
    // Set first, so a repeated report returns early and a later reject skips abort.
    m_finished = true;
    if (m_logic.choose())
        accept();
    else
        QDialog::reject();
}

void TSelSteuern::AbbruchBtnClick()
{
    reject();
}

void TSelSteuern::reject()
{
    // Escape, closing the window and abbrechen all arrive here; abort runs at most once and never
    // after fertig.
    if (!m_finished) {
        m_finished = true;
        m_logic.abort();
    }
    QDialog::reject();
}

bool chooseTaxKey(const QString &kind, app::SessionContext &session, app::Prompts &prompts,
                  const quendo::ui::FormLook &look, QWidget *parent)
{
    TaxChoice logic(session, prompts);
    // kind is passed to open; on failure abort runs and no dialog is shown.
    if (!logic.open(kind)) {
        logic.abort();
        return false;
    }
    // Constructed after logic, the dialog is destroyed before it.
    TSelSteuern dialog(logic, look, parent);
    return dialog.exec() == QDialog::Accepted;
}

} // namespace quendo::masterdata::ui
