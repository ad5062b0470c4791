/*
 * Shows a register's stored lines in a read-only table with single row selection, coloured by
 * their Colour. The current row is kept in the LineChooser as it changes. OK, or a double-click,
 * asks the chooser to take that row, and the dialog is accepted only when it does.
 */
#include "tvorschaukasse.h"

#include "receipts/linechooser.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace quendo::receipts::ui {

namespace {

// Receipt and any other value fall through to black.
QColor colourOf(StoredLines::Colour colour)
{
    switch (colour) {
    case StoredLines::Colour::Payment:
        return Qt::red;
    case StoredLines::Colour::Grey:
        return Qt::gray;
    case StoredLines::Colour::Receipt:
        break;
    }
    return Qt::black;
}

} // namespace

TVorschauKasse::TVorschauKasse(LineChooser &chooser, QWidget *parent) : QDialog(parent), m_chooser(chooser)
{
    setObjectName(QStringLiteral("VorschauKasse"));
    setWindowTitle(chooser.caption());
    auto *label = new QLabel(chooser.registerLabel(), this);
    QFont bold = label->font();
    bold.setBold(true);
    label->setFont(bold);

    // The second column has no title. It shows the line's kind.
    const QStringList titles{QStringLiteral("Belegnummer"), QString(),           QStringLiteral("Betrag"),
                             QStringLiteral("St. Schl."),   QStringLiteral("%"), QStringLiteral("Belegtext")};
    const QVector<StoredLines::Line> &lines = chooser.lines();
    // One table row per stored line, in the chooser's order, so a table row index is also an index
    // into lines.
    m_grid = new QTableWidget(int(lines.size()), int(titles.size()), this);
    m_grid->setObjectName(QStringLiteral("KassenGrid"));
    m_grid->setHorizontalHeaderLabels(titles);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->verticalHeader()->hide();
    m_grid->horizontalHeader()->setStretchLastSection(true);
    for (int row = 0; row < lines.size(); ++row) {
        const StoredLines::Line &line = lines.at(row);
        const QStringList cells{line.belegnummer, line.kind, line.betrag, line.steuerSchluessel, line.satz, line.text};
        for (int column = 0; column < cells.size(); ++column) {
            auto *item = new QTableWidgetItem(cells.at(column));
            item->setForeground(colourOf(line.colour));
            // Columns 2 and 4 are the amount and the rate, which are right-aligned.
            if (column == 2 || column == 4)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            m_grid->setItem(row, column, item);
        }
    }
    // A negative current row means nothing was chosen yet, so no row is selected.
    if (chooser.currentRow() >= 0)
        m_grid->selectRow(chooser.currentRow());
    // The chooser's row follows the table's current cell, so it is up to date when OK is pressed.
    connect(m_grid, &QTableWidget::currentCellChanged, this, [this](int row) { m_chooser.setCurrentRow(row); });
    connect(m_grid, &QTableWidget::cellDoubleClicked, this, [this](int row) {
        // The row is set before taking, so the double-clicked row is the one used.
        m_chooser.setCurrentRow(row);
        OkBtnClick();
    });

    auto *ok = new QPushButton(QStringLiteral("&Ok"), this);
    ok->setObjectName(QStringLiteral("OkBtn"));
    ok->setToolTip(QStringLiteral("Buchungen speichern ..."));
    auto *cancel = new QPushButton(QStringLiteral("Abb&ruch"), this);
    cancel->setObjectName(QStringLiteral("AbbruchBtn"));
    cancel->setToolTip(QStringLiteral("Buchungen verwerfen ..."));
    connect(ok, &QPushButton::clicked, this, &TVorschauKasse::OkBtnClick);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(label);
    layout->addWidget(m_grid, 1);
    layout->addLayout(buttons);
    resize(760, 480);
}

void TVorschauKasse::OkBtnClick()
{
    // When take fails the dialog stays open. Cancel rejects without taking.
    if (m_chooser.take())
        accept();
}

} // namespace quendo::receipts::ui
