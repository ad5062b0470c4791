/*
 * Qt form over SplitTemplateChooser. The grid mirrors the chooser's file list, and changes of the
 * current cell go into the chooser. The buttons, Enter, a double click and the context menu call
 * the matching chooser steps. The dialog keeps no choice of its own: callers read chosen() and
 * result() from the chooser after exec(). A deletion rebuilds the grid, and the preview builds a
 * SplitTemplatePreview only when asked.
 */
#include "taufteilungauswahl.h"

#include "taufteilungvorschau.h"

#include "common/dates.h"
#include "entry/dialogs/splittemplatechooser.h"

#include <QAction>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace quendo::entry::dialogs::ui {

TAufteilungAuswahl::TAufteilungAuswahl(SplitTemplateChooser &logic, SplitTemplatePreview::Context previewContext,
                                       const quendo::ui::FormLook &look, QWidget *parent)
    : QDialog(parent), m_logic(logic), m_previewContext(std::move(previewContext)), m_look(look),
      m_grid(new QTableWidget(this))
{
    setObjectName(QStringLiteral("AufteilungAuswahl"));
    setWindowTitle(SplitTemplateChooser::caption());
    auto *prompt = new QLabel(SplitTemplateChooser::prompt(), this);

    // The two columns are the template name and its modification time.
    m_grid->setColumnCount(2);
    m_grid->setHorizontalHeaderLabels(SplitTemplateChooser::columnTitles());
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->verticalHeader()->hide();
    m_grid->setColumnWidth(0, 320);
    m_grid->horizontalHeader()->setStretchLastSection(true);
    m_grid->installEventFilter(this);
    connect(m_grid, &QTableWidget::doubleClicked, this, &TAufteilungAuswahl::GridDblClick);
    // Keeps the chooser's current row in step with the grid; of the signal's four arguments, the
    // lambda takes only the new row.
    connect(m_grid, &QTableWidget::currentCellChanged, this, [this](int row) { m_logic.setCurrent(row); });
    auto *deleteItem = new QAction(QStringLiteral("Belegaufteilung löschen"), m_grid);
    connect(deleteItem, &QAction::triggered, this, &TAufteilungAuswahl::LoeschenBtnClick);
    m_grid->addAction(deleteItem);
    m_grid->setContextMenuPolicy(Qt::ActionsContextMenu);

    m_fertig = new QPushButton(QStringLiteral("&fertig"), this);
    auto *abbrechen = new QPushButton(QStringLiteral("&abbrechen"), this);
    m_vorschau = new QPushButton(QStringLiteral("&Vorschau"), this);
    m_loeschen = new QPushButton(QStringLiteral("&Löschen"), this);
    // No button becomes default by taking the focus, so only fertig is the default button.
    for (QPushButton *button : {m_fertig, abbrechen, m_vorschau, m_loeschen})
        button->setAutoDefault(false);
    m_fertig->setDefault(true);
    connect(m_fertig, &QPushButton::clicked, this, &TAufteilungAuswahl::FertigBtnClick);
    connect(abbrechen, &QPushButton::clicked, this, &TAufteilungAuswahl::reject);
    connect(m_vorschau, &QPushButton::clicked, this, &TAufteilungAuswahl::VorschauBtnClick);
    connect(m_loeschen, &QPushButton::clicked, this, &TAufteilungAuswahl::LoeschenBtnClick);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_vorschau);
    buttons->addWidget(m_loeschen);
    buttons->addStretch();
    buttons->addWidget(m_fertig);
    buttons->addWidget(abbrechen);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(prompt);
    layout->addWidget(m_grid, 1);
    layout->addLayout(buttons);
    resize(560, 360);

    showFiles();
    quendo::ui::PrepareForm(this, look);
    m_grid->setFocus();
}

void TAufteilungAuswahl::showFiles()
{
    // Signals are blocked while the grid is rebuilt, so setRowCount and setCurrentCell do not
    // write rows back into the chooser; the chooser already holds its current row.
    const QSignalBlocker block(m_grid);
    const auto &files = m_logic.files();
    m_grid->setRowCount(int(files.size()));
    for (int row = 0; row < files.size(); ++row) {
        m_grid->setItem(row, 0, new QTableWidgetItem(files.at(row).name));
        m_grid->setItem(row, 1, new QTableWidgetItem(common::formatDateTime(files.at(row).created)));
    }
    // On an empty list current() is -1, and no cell is made current.
    if (m_logic.current() >= 0)
        m_grid->setCurrentCell(m_logic.current(), 0);
}

void TAufteilungAuswahl::GridDblClick(const QModelIndex &index)
{
    // A double click outside any row still finishes, with the chooser's current row as it was.
    if (index.isValid())
        m_logic.setCurrent(index.row());
    FertigBtnClick();
}

// Enter in the grid chooses the row it stands on.
bool TAufteilungAuswahl::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_grid && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (m_grid->currentIndex().isValid())
                m_logic.setCurrent(m_grid->currentIndex().row());
            FertigBtnClick();
            // Returning true keeps the key from also reaching the grid or the dialog.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TAufteilungAuswahl::FertigBtnClick()
{
    // A double click may also reach the grid as activation.
    if (m_finished)
        return;
    m_finished = true;
    m_logic.FertigBtnClick();
    accept();
}

void TAufteilungAuswahl::reject()
{
    // The flag makes cancelling and finishing exclusive: after FertigBtnClick, the chooser's
    // AbbruchBtnClick is no longer called.
    if (!m_finished) {
        m_finished = true;
        m_logic.AbbruchBtnClick();
    }
    QDialog::reject();
}

void TAufteilungAuswahl::VorschauBtnClick()
{
    if (!m_logic.VorschauBtnClick())
        return;
    // The preview reads the table while it is being constructed, so a store error leaves this slot
    // before any dialog opens.
    const SplitTemplatePreview preview(m_logic.directory(), m_logic.currentName(), m_previewContext);
    TAufteilungVorschau dialog(preview, m_look, this);
    // m_preview points at this stack dialog only while exec() runs; openPreview() is null before
    // and after.
    m_preview = &dialog;
    dialog.exec();
    m_preview = nullptr;
}

void TAufteilungAuswahl::LoeschenBtnClick()
{
    // The grid is rebuilt only after a deletion, because the chooser has already listed the folder
    // again.
    if (m_logic.LoeschenBtnClick())
        showFiles();
}

} // namespace quendo::entry::dialogs::ui
