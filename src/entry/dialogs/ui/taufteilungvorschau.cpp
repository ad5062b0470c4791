/*
 * Read-only Qt form for a SplitTemplatePreview. It reads the caption, the heading and the row
 * strings from the preview during construction and shows them in labels and a table. Both buttons
 * only close it, so the caller learns nothing from its result.
 */
#include "taufteilungvorschau.h"

#include "entry/dialogs/splittemplatepreview.h"

#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace quendo::entry::dialogs::ui {

TAufteilungVorschau::TAufteilungVorschau(const SplitTemplatePreview &logic, const quendo::ui::FormLook &look,
                                         QWidget *parent)
    : QDialog(parent), m_grid(new QTableWidget(this))
{
    setObjectName(QStringLiteral("AufteilungVorschau"));
    setWindowTitle(logic.caption());
    auto *heading = new QLabel(logic.heading(), this);
    QFont bold = heading->font();
    bold.setBold(true);
    heading->setFont(bold);

    const QStringList titles = SplitTemplatePreview::columnTitles();
    m_grid->setColumnCount(int(titles.size()));
    m_grid->setHorizontalHeaderLabels(titles);
    // The row count comes from the preview. Each row fills as many columns as it has strings,
    // which is five for rows built by SplitTemplatePreview.
    m_grid->setRowCount(int(logic.rows().size()));
    for (int row = 0; row < logic.rows().size(); ++row) {
        const QStringList &values = logic.rows().at(row);
        for (int column = 0; column < values.size(); ++column) {
            auto *item = new QTableWidgetItem(values.at(column));
            // Amounts, the tax key and the rate line up on the right; the text on the left.
            if (column < 4)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            m_grid->setItem(row, column, item);
        }
    }
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->verticalHeader()->hide();
    // The four numeric columns get fixed widths, and the last column, the text, stretches to fill
    // the rest.
    for (const auto &[column, width] : {std::pair{0, 90}, {1, 60}, {2, 60}, {3, 90}})
        m_grid->setColumnWidth(column, width);
    m_grid->horizontalHeader()->setStretchLastSection(true);
    // The first row is selected only when there is one, so an empty template shows an empty grid.
    if (m_grid->rowCount() > 0)
        m_grid->selectRow(0);

    auto *group = new QGroupBox(SplitTemplatePreview::gridTitle(), this);
    auto *groupLayout = new QVBoxLayout(group);
    groupLayout->addWidget(m_grid);

    // Both buttons only close: the preview changes nothing.
    auto *buttons = new QDialogButtonBox(this);
    m_ok = buttons->addButton(QStringLiteral("&Ok"), QDialogButtonBox::AcceptRole);
    QPushButton *abbruch = buttons->addButton(QStringLiteral("Abb&ruch"), QDialogButtonBox::RejectRole);
    // Neither button becomes default by taking the focus, so only Ok is the default button.
    m_ok->setAutoDefault(false);
    abbruch->setAutoDefault(false);
    m_ok->setDefault(true);
    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(abbruch, &QPushButton::clicked, this, &QDialog::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(heading);
    layout->addWidget(group, 1);
    layout->addWidget(buttons);
    resize(640, 380);
    quendo::ui::PrepareForm(this, look);
    m_grid->setFocus();
}

} // namespace quendo::entry::dialogs::ui
