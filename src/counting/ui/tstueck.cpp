/*
 * Builds and drives the three-step denomination assistant over an AmountDenomination. Step one
 * asks how many amounts there are, step two edits them in a grid with fields above it, and step
 * three shows the total and the piece count of each denomination. The logic owns the current step
 * and all values; after each step change, showStep rereads the page, title, button states and, on
 * step three, the results. Amounts can be edited both in the fields and in the grid cells.
 * m_filling keeps the grid's change signals from feeding the code's own writes back into the
 * logic.
 */
#include "tstueck.h"

#include "counting/amountdenomination.h"

#include "common/money.h"
#include "ui/assistantframe.h"
#include "ui/helpbutton.h"

#include <QFormLayout>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace quendo::counting::ui {

namespace {

// Column indices of the amounts grid.
enum Column { LfdNr, Text, Betrag };

// Two decimals through the common money formatter; used for every amount shown in the grid and in
// the field.
QString shownAmount(double amount)
{
    return common::formatAmount(amount, 2);
}

} // namespace

TStueck::TStueck(AmountDenomination &logic, reports::ReportServices &services, const quendo::ui::FormLook &look,
                 QWidget *parent)
    : QDialog(parent), m_logic(logic), m_services(services)
{
    setObjectName(QStringLiteral("Stueck"));
    setModal(true);
    setWindowTitle(m_logic.caption());

    // The frame supplies the step title, the page stack and the buttons. Pages are added in step
    // order because showStep selects page step − 1.
    quendo::ui::AssistantFrame frame(this, QStringLiteral("SchrittLabel"));
    m_stepTitle = frame.title;
    m_pages = frame.pages;
    m_pages->addWidget(buildCountPage());
    m_pages->addWidget(buildAmountsPage());
    m_pages->addWidget(buildSplitPage());

    m_back = frame.back;
    m_next = frame.next;
    m_finish = frame.finish;
    m_cancel = frame.cancel;
    connect(m_back, &QPushButton::clicked, this, &TStueck::backBTNClick);
    connect(m_next, &QPushButton::clicked, this, &TStueck::nextBTNClick);
    connect(m_finish, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    quendo::ui::connectHelp(frame.help, this, QStringLiteral("betragsaufteilung.html"), look.programDir);

    resize(640, 480);
    // showStep runs before PrepareForm and before the focus goes to the number of amounts on page
    // one.
    showStep();
    quendo::ui::PrepareForm(this, look);
    m_count->setFocus();
    m_count->selectAll();
}

QWidget *TStueck::buildCountPage()
{
    auto *page = new QWidget(m_pages);
    auto *layout = new QVBoxLayout(page);
    auto *question = new QLabel(AmountDenomination::question(), page);
    m_count = new QSpinBox(page);
    m_count->setObjectName(QStringLiteral("AnzahlEdit"));
    // At least one amount and at most the logic's kMaxAmounts; the box starts at the logic's
    // current count.
    m_count->setRange(1, AmountDenomination::kMaxAmounts);
    m_count->setValue(m_logic.amountCount());
    m_count->setMaximumWidth(90);
    m_count->installEventFilter(this);
    // Every value change goes straight to the logic, so the count is current when step one moves
    // on.
    connect(m_count, &QSpinBox::valueChanged, this, [this](int value) { m_logic.setAmountCount(value); });
    // Leaving the number goes on to "weiter".
    connect(m_count, &QSpinBox::editingFinished, this, [this] {
        // Only acts on page one while the box still has the focus; if the focus has already moved
        // elsewhere, it is left there.
        if (m_pages->currentIndex() == 0 && m_count->hasFocus())
            m_next->setFocus();
    });
    auto *row = new QHBoxLayout;
    row->addWidget(question);
    row->addWidget(m_count);
    row->addStretch();
    auto *intro = new QLabel(AmountDenomination::introText(), page);
    intro->setWordWrap(true);
    layout->addLayout(row);
    layout->addSpacing(16);
    layout->addWidget(intro);
    layout->addStretch();
    return page;
}

QWidget *TStueck::buildAmountsPage()
{
    auto *page = new QWidget(m_pages);
    auto *layout = new QVBoxLayout(page);
    auto *fields = new QFormLayout;
    m_lfnr = new QLabel(page);
    m_lfnr->setObjectName(QStringLiteral("LfdNrLabel"));
    m_text = new QLineEdit(page);
    m_text->setObjectName(QStringLiteral("TextEdit"));
    m_text->setMaxLength(80);
    m_amount = new QLineEdit(page);
    m_amount->setObjectName(QStringLiteral("BetragEdit"));
    m_amount->setMaximumWidth(140);
    m_amount->setAlignment(Qt::AlignRight);
    // Optional minus sign, up to nine digits, and up to four decimals after a comma. Partial input
    // such as "-", "12," or an empty field is accepted, and parseAmount decides later.
    m_amount->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("-?\\d{0,9}(,\\d{0,4})?")), m_amount));
    // Enter in these two fields is handled in eventFilter.
    for (QLineEdit *edit : {m_text, m_amount})
        edit->installEventFilter(this);
    // Leaving either field writes its value back to the logic and to the current grid row.
    connect(m_text, &QLineEdit::editingFinished, this, &TStueck::takeText);
    connect(m_amount, &QLineEdit::editingFinished, this, &TStueck::takeAmount);
    fields->addRow(QStringLiteral("Lfd-Nr.:"), m_lfnr);
    fields->addRow(QStringLiteral("Text"), m_text);
    fields->addRow(QStringLiteral("Betrag"), m_amount);

    m_grid = new QTableWidget(0, 3, page);
    m_grid->setObjectName(QStringLiteral("BetraegeGrid"));
    m_grid->setHorizontalHeaderLabels({QStringLiteral("LfdNr"), QStringLiteral("Text"), QStringLiteral("Betrag")});
    m_grid->verticalHeader()->hide();
    m_grid->horizontalHeader()->setSectionResizeMode(Text, QHeaderView::Stretch);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    // Cells are edited by typing or double click; fillGrid locks LfdNr, so only Text and Betrag
    // change.
    m_grid->setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed |
                            QAbstractItemView::DoubleClicked);
    // Moving the current row shows it in the fields above, except while fillGrid is rebuilding the
    // rows.
    connect(m_grid, &QTableWidget::currentCellChanged, this, [this](int row) {
        if (!m_filling && row >= 0)
            showRow(row);
    });
    // A click also moves the focus into the field of the clicked column; a click on LfdNr only
    // shows the row.
    connect(m_grid, &QTableWidget::cellClicked, this, [this](int row, int column) {
        showRow(row);
        if (column == Text)
            m_text->setFocus();
        else if (column == Betrag)
            m_amount->setFocus();
    });
    // User edits in cells reach the logic through gridItemChanged.
    connect(m_grid, &QTableWidget::cellChanged, this, &TStueck::gridItemChanged);
    layout->addLayout(fields);
    layout->addWidget(m_grid, 1);
    return page;
}

QWidget *TStueck::buildSplitPage()
{
    auto *page = new QWidget(m_pages);
    auto *layout = new QVBoxLayout(page);
    auto *totalRow = new QHBoxLayout;
    totalRow->addWidget(new QLabel(QStringLiteral("Gesamtsumme der Betragsaufteilung"), page));
    m_total = new QLabel(page);
    m_total->setObjectName(QStringLiteral("GesamtLabel"));
    QFont bold = m_total->font();
    bold.setBold(true);
    m_total->setFont(bold);
    m_total->setMinimumWidth(120);
    totalRow->addWidget(m_total);
    totalRow->addStretch();
    auto *box = new QGroupBox(QStringLiteral(" Stückelungen "), page);
    auto *grid = new QGridLayout(box);
    grid->setHorizontalSpacing(36);
    for (int i = 0; i < kDenominationCount; ++i) {
        // Five rows per column pair: denominations 0–4 go in grid columns 0–1, 5–9 in 2–3, and
        // 10–14 in 4–5. For example, i = 7 gives row 7 % 5 = 2, label column (7 / 5) · 2 = 2 and
        // count column 3.
        const int column = (i / 5) * 2;
        grid->addWidget(new QLabel(QString::fromUtf8(denominations()[i].listCaption), box), i % 5, column);
        m_pieces[i] = new QLabel(box);
        m_pieces[i]->setObjectName(QStringLiteral("Stueck_") + QString::fromLatin1(denominations()[i].field));
        m_pieces[i]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        m_pieces[i]->setMinimumWidth(50);
        grid->addWidget(m_pieces[i], i % 5, column + 1);
    }
    m_print = new QPushButton(QStringLiteral("Aufteilungsbeleg drucken"), page);
    m_print->setObjectName(QStringLiteral("PrintBtn"));
    connect(m_print, &QPushButton::clicked, this, &TStueck::PrintBtnClick);
    auto *printRow = new QHBoxLayout;
    printRow->addStretch();
    printRow->addWidget(m_print);
    layout->addLayout(totalRow);
    layout->addWidget(box);
    layout->addLayout(printRow);
    layout->addStretch();
    return page;
}

void TStueck::showStep()
{
    // The logic counts steps from 1, while the page stack counts from 0.
    m_pages->setCurrentIndex(m_logic.step() - 1);
    m_stepTitle->setText(m_logic.stepTitle());
    m_back->setEnabled(m_logic.backEnabled());
    m_next->setEnabled(m_logic.nextEnabled());
    m_finish->setEnabled(m_logic.finishEnabled());
    m_print->setEnabled(m_logic.printEnabled());
    // Enter outside the fields goes on, in the last step it finishes.
    m_next->setDefault(m_logic.nextEnabled());
    m_finish->setDefault(m_logic.finishEnabled());
    // Results are read only on step three, once the logic has moved there.
    if (m_logic.step() == 3) {
        m_total->setText(m_logic.totalText());
        for (int i = 0; i < kDenominationCount; ++i)
            m_pieces[i]->setText(QString::number(m_logic.pieceTotals()[i]));
    }
}

void TStueck::fillGrid()
{
    // m_filling stays set while the rows are rebuilt, so cellChanged and currentCellChanged fired
    // by setItem neither write back nor show a half-built row.
    m_filling = true;
    const int rows = m_logic.rowCount();
    m_grid->setRowCount(rows);
    for (int row = 0; row < rows; ++row) {
        auto *number = new QTableWidgetItem(m_logic.lfnr(row));
        // The running number is display-only.
        number->setFlags(number->flags() & ~Qt::ItemIsEditable);
        m_grid->setItem(row, LfdNr, number);
        m_grid->setItem(row, Text, new QTableWidgetItem(m_logic.text(row)));
        auto *amount = new QTableWidgetItem(shownAmount(m_logic.amount(row)));
        amount->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        m_grid->setItem(row, Betrag, amount);
    }
    m_filling = false;
    // m_row is reset to 0 even when there are no rows; takeText and takeAmount then do nothing,
    // because 0 is not below a row count of 0.
    m_row = 0;
    if (rows > 0) {
        // currentCellChanged only fires when the current cell actually moves, so showRow is also
        // called directly for the case where row 0 was already current.
        m_grid->setCurrentCell(0, Betrag);
        showRow(0);
    }
}

void TStueck::showRow(int row)
{
    // Loads a row from the logic into the fields and makes it the row that takeText and takeAmount
    // write to.
    m_row = row;
    m_lfnr->setText(m_logic.lfnr(row));
    m_text->setText(m_logic.text(row));
    m_amount->setText(shownAmount(m_logic.amount(row)));
}

void TStueck::takeText()
{
    // Only acts on the amounts page and for an existing row, because editingFinished can also fire
    // when the field loses focus at other times.
    if (m_pages->currentIndex() != 1 || m_row >= m_logic.rowCount())
        return;
    m_logic.setText(m_row, m_text->text());
    m_filling = true;
    // The cell is written under m_filling so that gridItemChanged does not pass the same text back
    // to the logic.
    m_grid->item(m_row, Text)->setText(m_text->text());
    m_filling = false;
}

void TStueck::takeAmount()
{
    if (m_pages->currentIndex() != 1 || m_row >= m_logic.rowCount())
        return;
    // Text that parseAmount rejects counts as 0. The field and the grid cell are then rewritten
    // with two decimals.
    const double amount = common::parseAmount(m_amount->text()).value_or(0.0);
    m_logic.setAmount(m_row, amount);
    m_amount->setText(shownAmount(amount));
    m_filling = true;
    m_grid->item(m_row, Betrag)->setText(shownAmount(amount));
    m_filling = false;
}

void TStueck::gridItemChanged(int row, int column)
{
    // Ignores changes made by the code itself.
    if (m_filling)
        return;
    const QString text = m_grid->item(row, column)->text();
    if (column == Text) {
        m_logic.setText(row, text);
    } else if (column == Betrag) {
        // Parsed as in takeAmount: rejected text becomes 0, and the cell is rewritten with two
        // decimals under m_filling, so this handler does not run again for its own write.
        const double amount = common::parseAmount(text).value_or(0.0);
        m_logic.setAmount(row, amount);
        m_filling = true;
        m_grid->item(row, column)->setText(shownAmount(amount));
        m_filling = false;
    }
    // Keeps the fields above in step when the edited row is the one they show.
    if (row == m_row)
        showRow(row);
}

bool TStueck::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            // Enter first commits the typed number, which fires valueChanged into the logic, and
            // then moves on as the next button would.
            if (watched == m_count) {
                m_count->interpretText();
                nextBTNClick();
                return true;
            }
            // Enter in the text field takes the text and moves to the amount of the same row.
            if (watched == m_text) {
                takeText();
                m_amount->setFocus();
                m_amount->selectAll();
                return true;
            }
            if (watched == m_amount) {
                // Enter takes the amount and goes to the next one; after the last, on to the split.
                takeAmount();
                // For example, with three rows: on row 1, Enter moves to row 2; on row 2, next is
                // 3, which equals the row count, so the focus goes to the next button.
                const int next = m_row + 1;
                if (next < m_logic.rowCount()) {
                    m_grid->setCurrentCell(next, Betrag);
                    showRow(next);
                    m_amount->setFocus();
                    m_amount->selectAll();
                } else {
                    m_next->setFocus();
                }
                return true;
            }
        }
    }
    // Returning true above keeps Enter from reaching the dialog's default button; other events
    // take the normal path.
    return QDialog::eventFilter(watched, event);
}

void TStueck::nextBTNClick()
{
    // Needed because eventFilter calls this on Enter even while the button is disabled.
    if (!m_logic.nextEnabled())
        return;
    const int from = m_logic.step();
    // On page two the fields are taken first, so an amount still being typed is not lost when the
    // logic moves on to the split.
    if (from == 2) {
        takeText();
        takeAmount();
    }
    m_logic.nextBTNClick();
    // The grid is built only after the logic has left step one, so it has rows for the chosen
    // count.
    if (from == 1)
        fillGrid();
    showStep();
    // After step one, the focus goes to the first amount; after step two, it goes to the finish
    // button.
    if (from == 1) {
        m_amount->setFocus();
        m_amount->selectAll();
    } else {
        m_finish->setFocus();
    }
}

void TStueck::backBTNClick()
{
    m_logic.backBTNClick();
    showStep();
    // Coming back from step three, the grid is rebuilt from the logic; going back from step two,
    // the count box gets the focus.
    if (m_logic.step() == 2) {
        // Printing may have removed rows of 0,00.
        fillGrid();
        m_amount->setFocus();
    } else {
        m_count->setFocus();
    }
}

void TStueck::PrintBtnClick()
{
    // The print result is not used, so the dialog stays on step three.
    m_logic.PrintBtnClick(m_services);
}

void TStueck::done(int result)
{
    // FormClose runs only on the first done, whether the assistant was finished, cancelled or
    // closed.
    if (!m_closed) {
        m_closed = true;
        m_logic.FormClose();
    }
    QDialog::done(result);
}

} // namespace quendo::counting::ui
