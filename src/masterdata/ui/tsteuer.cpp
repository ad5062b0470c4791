/*
 * Edits the tax table through a TaxMaster: a panel of line edits bound to the current record sits
 * over a read-only grid of all keys, with a record navigator and OK, Abbruch and Drucken buttons
 * below. Typed text first passes a character filter, and only then does the FieldBinding write it
 * to the record. Leaving a rate field lets the logic check the value. Every move to another record
 * first posts a pending edit, then showCurrent brings grid, selection, fields and navigator
 * buttons back in step. OK closes only when the logic's ok() agrees, while cancel always closes
 * after the logic's cancel.
 */
#include "tsteuer.h"

#include "datasetmodel.h"
#include "fieldbinding.h"
#include "recordnavigator.h"

#include "reports/lists/masterlistcommands.h"
#include "reports/printercheck.h"
#include "reports/reportservices.h"

#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

namespace quendo::masterdata::ui {

namespace {

// Keeps what the filter lets through, with the cursor where the user typed.
void filterTyped(QLineEdit *edit, QString (*filter)(const QString &))
{
    // The cursor moves back by the number of removed characters, as if all of them stood before
    // it. Typing "12a3" with the cursor at 3 and a filter that drops the letter gives "123" with
    // the cursor at 3 - 1 = 2, where the letter was.
    const QString typed = edit->text();
    const QString kept = filter(typed);
    // Nothing is done when the filter kept everything, because setText would otherwise throw the
    // cursor to the end of the text.
    if (kept == typed)
        return;
    const int cursor = edit->cursorPosition() - static_cast<int>(typed.size() - kept.size());
    edit->setText(kept);
    // qMax keeps the position from going below 0 when more characters were removed than stood
    // before the cursor.
    edit->setCursorPosition(qMax(0, cursor));
}

} // namespace

TSteuer::TSteuer(TaxMaster &logic, app::SessionContext &session, reports::ReportServices &reportServices,
                 const quendo::ui::FormLook &look, QWidget *parent)
    : QDialog(parent), m_logic(logic), m_session(session), m_reportServices(reportServices)
{
    setObjectName(QStringLiteral("Steuer"));
    setWindowTitle(logic.caption());
    // The binding, the grid model and the navigator all work on this one table, so they share its
    // current record.
    store::Table &table = logic.table();
    m_binding = new FieldBinding(table, this);

    auto *panel = new QGroupBox(this);
    auto *grid = new QGridLayout(panel);
    m_number = new QLineEdit(panel);
    m_number->setMaximumWidth(90);
    m_description = new QLineEdit(panel);
    m_description->setMinimumWidth(280);
    m_kind = new QComboBox(panel);
    m_kind->addItems(TaxMaster::kindTitles());
    m_rate = new QLineEdit(panel);
    m_share = new QLineEdit(panel);
    m_share->setToolTip(QStringLiteral("0 entspricht 100% de Steuersatzes ..."));
    m_account = new QLineEdit(panel);
    m_datevKey = new QLineEdit(panel);
    m_datevKey->setObjectName(QStringLiteral("DATEVBUEdit"));
    m_datevKey->setMaxLength(4);
    m_datevKey->setToolTip(QStringLiteral("Schlüssel dieser Steuer in DATEV (BU-Schlüssel); leer: keiner"));
    // The numeric fields are narrow and right-aligned.
    for (QLineEdit *edit : {m_rate, m_share, m_account, m_datevKey}) {
        edit->setMaximumWidth(110);
        edit->setAlignment(Qt::AlignRight);
    }
    // Only the line edits get the select-all on focus from eventFilter; the combo box is left out.
    for (QLineEdit *edit : {m_number, m_description, m_rate, m_share, m_account, m_datevKey})
        edit->installEventFilter(this);

    // Filters first, so that the binding writes what they kept.
    connect(m_rate, &QLineEdit::textEdited, this, [this] { filterTyped(m_rate, &TaxMaster::filterRateInput); });
    connect(m_share, &QLineEdit::textEdited, this, [this] { filterTyped(m_share, &TaxMaster::filterRateInput); });
    connect(m_account, &QLineEdit::textEdited, this,
            [this] { filterTyped(m_account, &TaxMaster::filterAccountInput); });
    connect(m_number, &QLineEdit::textEdited, this,
            [this] { filterTyped(m_number, &TaxMaster::filterAccountInput); });
    connect(m_datevKey, &QLineEdit::textEdited, this,
            [this] { filterTyped(m_datevKey, &TaxMaster::filterAccountInput); });

    m_binding->bindText(m_number, QStringLiteral("Nummer"));
    m_binding->bindText(m_description, QStringLiteral("Beschreibung"));
    // The combo's index 0 and 1 are stored as kindCode(0) and kindCode(1), matching the order in
    // which kindTitles filled it.
    m_binding->bindChoice(m_kind, QStringLiteral("KZ"), {TaxMaster::kindCode(0), TaxMaster::kindCode(1)});
    m_binding->bindText(m_rate, QStringLiteral("N1"), 2, false);
    m_binding->bindText(m_share, QStringLiteral("N2"), 2, false);
    m_binding->bindText(m_account, QStringLiteral("STKTONR"));
    // A tax table of an older installation has no such field yet.
    if (table.fieldPosition(QStringLiteral("DATEVBU")) >= 0) {
        m_binding->bindText(m_datevKey, QStringLiteral("DATEVBU"));
    } else {
        // The field stays in the layout but is unbound and disabled, and its tooltip gives the
        // reason.
        m_datevKey->setEnabled(false);
        m_datevKey->setToolTip(QStringLiteral("Die Steuertabelle dieses Mandanten hat kein Feld DATEVBU."));
    }
    // Leaving a rate field runs leaveRate, which lets the logic check the value and may send the
    // focus back.
    connect(m_rate, &QLineEdit::editingFinished, this, &TSteuer::SteuersatzEditExit);
    connect(m_share, &QLineEdit::editingFinished, this, &TSteuer::AnteiligEditExit);

    auto label = [panel](const QString &text, QWidget *buddy) {
        auto *l = new QLabel(text, panel);
        l->setBuddy(buddy);
        return l;
    };
    grid->addWidget(label(QStringLiteral("Nummer"), m_number), 0, 0);
    grid->addWidget(m_number, 0, 1);
    grid->addWidget(label(QStringLiteral("Bezeichnung"), m_description), 1, 0);
    grid->addWidget(m_description, 1, 1, 1, 3);
    grid->addWidget(label(QStringLiteral("Steuerart"), m_kind), 2, 0);
    grid->addWidget(m_kind, 2, 1);
    grid->addWidget(label(QStringLiteral("Steuersatz"), m_rate), 3, 0);
    grid->addWidget(m_rate, 3, 1);
    grid->addWidget(new QLabel(QStringLiteral("%"), panel), 3, 2);
    grid->addWidget(label(QStringLiteral("Anteilige Steuer"), m_share), 4, 0);
    grid->addWidget(m_share, 4, 1);
    grid->addWidget(new QLabel(QStringLiteral("%"), panel), 4, 2);
    grid->addWidget(label(QStringLiteral("FIBU-Konto"), m_account), 5, 0);
    grid->addWidget(m_account, 5, 1);
    grid->addWidget(label(QStringLiteral("DATEV-BU-Schlüssel"), m_datevKey), 6, 0);
    grid->addWidget(m_datevKey, 6, 1);
    // Column 3 takes the spare width, so the short fields keep their widths while the description
    // spans columns 1 to 3.
    grid->setColumnStretch(3, 1);

    // The grid shows four table fields under their own headers; columns 2 and 3 (N1 and N2) show
    // two decimals.
    m_model = new DataSetModel(table,
                               {QStringLiteral("Nummer"), QStringLiteral("Beschreibung"), QStringLiteral("N1"),
                                QStringLiteral("N2")},
                               {QStringLiteral("Nummer"), QStringLiteral("Bezeichnung"), QStringLiteral("Steuersatz"),
                                QStringLiteral("Anteilig")},
                               this);
    m_model->setDecimals(2, 2);
    m_model->setDecimals(3, 2);
    // The grid only selects whole rows, one at a time; all editing happens in the panel above it.
    m_grid = new QTableView(this);
    m_grid->setModel(m_model);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->verticalHeader()->hide();
    m_grid->horizontalHeader()->setStretchLastSection(true);
    m_grid->setColumnWidth(1, 260);
    connect(m_grid, &QTableView::clicked, this, &TSteuer::GridClick);
    // Keyboard moves in the grid reach the record through this handler. The row check skips the
    // case where the model already stands on that row.
    connect(m_grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &current) {
                if (current.isValid() && current.row() != m_model->currentRow())
                    GridClick(current);
            });

    m_navigator = new RecordNavigator(this);
    m_navigator->setDataSet(&table);
    using Button = RecordNavigator::Button;
    m_navigator->setVisibleButtons({Button::First, Button::Prior, Button::Next, Button::Last, Button::Insert,
                                    Button::Delete, Button::Post, Button::Cancel});
    // A pending edit is posted before the logic inserts, so it is not lost when the table moves to
    // the new record.
    m_navigator->setAction(Button::Insert, [this] {
        if (m_logic.table().state() != store::DataSetState::Browse)
            m_logic.table().post();
        m_logic.insert();
    });
    m_navigator->setAction(Button::Delete, [this] { m_logic.deleteCurrent(); });
    // After any navigator action the whole form is redrawn and the cursor goes to the number
    // field.
    connect(m_navigator, &RecordNavigator::actionDone, this, [this] {
        showCurrent();
        m_number->setFocus();
    });
    // On any change to a bound field, the navigator buttons and the grid follow at once.
    m_binding->onChanged = [this] {
        m_navigator->updateButtons();
        m_model->refresh();
    };

    auto *ok = new QPushButton(QStringLiteral("&OK"), this);
    auto *cancel = new QPushButton(QStringLiteral("&Abbruch"), this);
    auto *print = new QPushButton(QStringLiteral("&Drucken"), this);
    print->setToolTip(QStringLiteral("Steuersätze drucken ..."));
    // No button is auto-default, so Enter in a field does not press OK.
    for (QPushButton *b : {ok, cancel, print})
        b->setAutoDefault(false);
    connect(ok, &QPushButton::clicked, this, &TSteuer::OkBtnClick);
    connect(cancel, &QPushButton::clicked, this, &TSteuer::AbbruchBtnClick);
    connect(print, &QPushButton::clicked, this, &TSteuer::DruckBtnClick);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_navigator);
    buttons->addStretch();
    buttons->addWidget(print);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(panel);
    layout->addWidget(m_grid, 1);
    layout->addLayout(buttons);
    resize(640, 560);

    // Fields and grid show the record the table stands on before the form look is applied.
    showCurrent();
    quendo::ui::PrepareForm(this, look);
}

TSteuer::~TSteuer() = default;

void TSteuer::showCurrent()
{
    // The model is refreshed first, so that currentRow matches the table's record after an insert,
    // delete or post.
    m_model->refresh();
    const int row = m_model->currentRow();
    if (row >= 0) {
        // Blocked so that selecting the row does not fire currentRowChanged, which would call
        // GridClick and so showCurrent again.
        const QSignalBlocker block(m_grid->selectionModel());
        m_grid->selectRow(row);
    }
    // The fields load only after the grid, so both show the same record.
    m_binding->load();
    m_navigator->updateButtons();
}

bool TSteuer::eventFilter(QObject *watched, QEvent *event)
{
    // Clicking into a field selects its whole text.
    if (event->type() == QEvent::FocusIn) {
        // The selectAll is deferred to the next pass of the event loop, so it runs after the line
        // edit's own focus handling. The event still goes on to the base class.
        if (auto *edit = qobject_cast<QLineEdit *>(watched))
            QTimer::singleShot(0, edit, &QLineEdit::selectAll);
    }
    return QDialog::eventFilter(watched, event);
}

void TSteuer::leaveRate(QLineEdit *edit, const QString &field)
{
    // The logic checks the text for the given field (N1 or N2) and says whether it reset the
    // value. The edit then shows the first part of what checkRate returns for its text.
    const bool reset = m_logic.leaveRate(field, edit->text());
    edit->setText(TaxMaster::checkRate(edit->text()).first);
    m_navigator->updateButtons();
    m_model->refresh();
    // Only when the value was reset does the focus return to the field with its text selected.
    if (reset) {
        edit->setFocus();
        edit->selectAll();
    }
}

void TSteuer::SteuersatzEditExit()
{
    leaveRate(m_rate, QStringLiteral("N1"));
}

void TSteuer::AnteiligEditExit()
{
    leaveRate(m_share, QStringLiteral("N2"));
}

void TSteuer::GridClick(const QModelIndex &index)
{
    if (!index.isValid())
        return;
    // An edit in progress is posted before the table moves off its record.
    if (m_logic.table().state() != store::DataSetState::Browse)
        m_logic.table().post();
    // The model is refreshed first, so the row index from the grid maps onto the rows as they
    // stand after the post.
    m_model->refresh();
    m_model->moveTo(index.row());
    showCurrent();
}

void TSteuer::OkBtnClick()
{
    // When the logic refuses, the dialog stays open and shows whatever record the logic left
    // current.
    if (!m_logic.ok()) {
        showCurrent();
        return;
    }
    m_closing = true;
    accept();
}

void TSteuer::AbbruchBtnClick()
{
    reject();
}

void TSteuer::reject()
{
    // m_closing lets cancel run at most once, and never after OK. reject is also reached by Escape
    // and by closing the window.
    if (!m_closing) {
        m_closing = true;
        m_logic.cancel();
    }
    QDialog::reject();
}

void TSteuer::DruckBtnClick()
{
    // prepareForPrint runs first, and the form is redrawn whatever it returns. The list prints
    // only when a printer is available and the logic reported the table printable.
    const bool printable = m_logic.prepareForPrint();
    showCurrent();
    if (!reports::GetPrinter(m_reportServices.prompts, m_reportServices.printers) || !printable)
        return;
    // The list command writes the start and end lines of the print itself.
    reports::printMasterListFromScreen(reports::MasterList::Steuer, m_session, m_reportServices);
}

} // namespace quendo::masterdata::ui
