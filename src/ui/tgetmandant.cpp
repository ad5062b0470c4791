/*
 * Dialog that lists the clients of a ClientChoiceLogic by number and short name and passes the
 * user's selection and buttons back to that logic, which decides whether the dialog ends. A row's
 * position in the list is the index handed to SetStation, because the rows are filled in the order
 * of clients(). An event filter on the list turns a typed character into a jump to the first
 * matching short name. OK accepts only when the logic answers Accepted; Abbruch and Escape tell
 * the logic, while the close button only rejects.
 */
#include "tgetmandant.h"

#include "app/clientchoice.h"
#include "ui/helpbutton.h"

#include <QCloseEvent>

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace quendo::ui {

using ChoiceState = app::ClientChoiceLogic::State;

TGetMandant::TGetMandant(app::ClientChoiceLogic &logic, const FormLook &look, QWidget *parent)
    : QDialog(parent), m_logic(logic), m_list(new QTreeWidget(this)), m_station(new QLabel(this))
{
    setObjectName(QStringLiteral("GetMandant"));
    setWindowTitle(QStringLiteral("Mandant auswählen..."));
    setModal(true);

    auto *text = new QLabel(QStringLiteral("Bitte wählen Sie einen Mandanten aus."), this);
    QFont bold = text->font();
    bold.setBold(true);
    text->setFont(bold);

    m_list->setObjectName(QStringLiteral("MandantList"));
    m_list->setColumnCount(2);
    m_list->setHeaderLabels({QStringLiteral("Nummer"), QStringLiteral("Kurzbezeichnung")});
    m_list->setRootIsDecorated(false);
    m_list->setAlternatingRowColors(true);
    m_list->setUniformRowHeights(true);
    m_list->header()->setStretchLastSection(true);
    m_list->setMinimumSize(420, 260);
    // Rows follow clients() one to one, so a top-level index is the logic's index; sorting the
    // list would break ListSelectionChanged and chosenIndex.
    for (const app::ClientRow &c : m_logic.clients())
        new QTreeWidgetItem(m_list, {c.enr, c.kbz});
    m_list->resizeColumnToContents(0);
    // The number column gets its content width plus 24 pixels, at least 90: content 50 gives 74,
    // raised to 90; content 80 gives 104.
    m_list->setColumnWidth(0, qMax(m_list->columnWidth(0) + 24, 90));
    // The selection signal is connected only below, so this preselection does not call SetStation.
    if (const auto chosen = m_logic.chosenIndex())
        m_list->setCurrentItem(m_list->topLevelItem(*chosen));
    m_list->installEventFilter(this);
    connect(m_list, &QTreeWidget::itemSelectionChanged, this, &TGetMandant::ListSelectionChanged);
    connect(m_list, &QTreeWidget::itemDoubleClicked, this, &TGetMandant::OKBtnClick);

    // The label stays empty when the logic knows no station.
    m_station->setText(m_logic.station().isEmpty() ? QString() : QStringLiteral("Station: ") + m_logic.station());

    auto *buttons = new QDialogButtonBox(this);
    QPushButton *ok = buttons->addButton(QStringLiteral("&OK"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("OKBtn"));
    ok->setDefault(true);
    QPushButton *cancel = buttons->addButton(QStringLiteral("&Abbruch"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("AbbruchBtn"));
    QPushButton *help = buttons->addButton(QStringLiteral("&Hilfe"), QDialogButtonBox::HelpRole);
    connect(ok, &QPushButton::clicked, this, &TGetMandant::OKBtnClick);
    connect(cancel, &QPushButton::clicked, this, &TGetMandant::AbbruchBtnClick);
    connectHelp(help, this, QStringLiteral("anmeldung.html"), look.programDir);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(text);
    layout->addWidget(m_list, 1);
    layout->addWidget(m_station);
    layout->addWidget(buttons);

    PrepareForm(this, look);
    // Focus starts in the list so typing searches at once.
    m_list->setFocus();
}

void TGetMandant::ListSelectionChanged()
{
    const QTreeWidgetItem *item = m_list->currentItem();
    // The logic receives the row index; indexOfTopLevelItem takes a non-const pointer, hence the
    // cast.
    if (item)
        m_logic.SetStation(m_list->indexOfTopLevelItem(const_cast<QTreeWidgetItem *>(item)));
}

bool TGetMandant::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_list && event->type() == QEvent::KeyPress) {
        const QString typed = static_cast<QKeyEvent *>(event)->text();
        // Characters the logic names as ignored are swallowed before they can start a search.
        if (typed.size() == 1 && app::ClientChoiceLogic::isIgnoredSearchCharacter(typed.front()))
            return true;
        // Typing searches the short names.
        if (typed.size() == 1 && typed.front().isPrint()) {
            // Only the one typed character is matched, always from the top: "b" selects the first
            // short name starting with B or b, even when a later row is current.
            for (int i = 0; i < m_list->topLevelItemCount(); ++i) {
                QTreeWidgetItem *item = m_list->topLevelItem(i);
                if (item->text(1).startsWith(typed, Qt::CaseInsensitive)) {
                    m_list->setCurrentItem(item);
                    break;
                }
            }
            // The key is consumed whether or not a row matched, so QTreeWidget's own keyboard
            // search never moves the selection as well.
            return true;
        }
    }
    // Keys with no single printable text, such as arrows and Enter, reach the list as usual.
    return QDialog::eventFilter(watched, event);
}

void TGetMandant::OKBtnClick()
{
    if (m_logic.OKBtnClick() == ChoiceState::Accepted)
        QDialog::accept();
}

void TGetMandant::AbbruchBtnClick()
{
    m_logic.AbbruchBtnClick();
    // The base class's reject is called because reject is overridden to come back here; calling
    // the override would recurse.
    QDialog::reject();
}

void TGetMandant::reject()
{
    // Escape is "&Abbruch".
    AbbruchBtnClick();
}

void TGetMandant::closeEvent(QCloseEvent *event)
{
    // The window's close button ends this showing without a decision; the
    // start-up shows the choice again.
    event->accept();
    // The base reject bypasses AbbruchBtnClick, so the logic is not told of this ending.
    QDialog::reject();
}

} // namespace quendo::ui
