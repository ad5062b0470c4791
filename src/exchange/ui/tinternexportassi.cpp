/*
 * Drives the export assistant through four stacked pages, Welcome, Target, Summary and Run, whose
 * stack indexes must equal the logic's page values because showPage uses m_logic.page() directly
 * as the index. Every button goes through the logic: nextBTNClick copies the target fields into
 * it, asks it to advance, redraws with showPage and starts the export once Run is reached. The
 * export runs synchronously, so protocol lines and Finish only become available after runExport
 * returns. Whichever way the dialog closes it ends in done, which cancels on rejection and calls
 * FormClose once.
 */
#include "tinternexportassi.h"

#include "exchange/exportassistant.h"

#include "app/helpandsupport.h"
#include "ui/assistantframe.h"
#include "ui/helpbutton.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace quendo::exchange::ui {

TInternExportAssi::TInternExportAssi(InternExportAssistant &logic, std::function<void()> printProtocol,
                                     const quendo::ui::FormLook &look, QWidget *parent)
    : QDialog(parent), m_logic(logic), m_printProtocol(std::move(printProtocol))
{
    setObjectName(QStringLiteral("InternExportAssi"));
    setModal(true);
    setWindowTitle(m_logic.caption());

    quendo::ui::AssistantFrame frame(this, QStringLiteral("TitelLabel"));
    m_title = frame.title;
    m_pages = frame.pages;
    // The order of these four calls fixes the stack indexes 0 to 3 that showPage relies on.
    m_pages->addWidget(buildWelcomePage());
    m_pages->addWidget(buildTargetPage());
    m_pages->addWidget(buildSummaryPage());
    m_pages->addWidget(buildRunPage());

    m_back = frame.back;
    m_next = frame.next;
    m_finish = frame.finish;
    m_cancel = frame.cancel;
    // The protocol button is extra to the frame's buttons and stays hidden until the Run page.
    m_protocol = frame.addButton(QStringLiteral("&Protokoll"), "ProtokollBTN");
    frame.takeEnter();
    connect(m_back, &QPushButton::clicked, this, &TInternExportAssi::backBTNClick);
    connect(m_next, &QPushButton::clicked, this, &TInternExportAssi::nextBTNClick);
    // Finish accepts directly; the logic hears of the close only through done.
    connect(m_finish, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_cancel, &QPushButton::clicked, this, &TInternExportAssi::AbbruchBTNClick);
    connect(m_protocol, &QPushButton::clicked, this, &TInternExportAssi::ProtokollBTNClick);
    quendo::ui::connectHelp(frame.help, this, app::topicPageName(InternExportAssistant::kHelpTopic), look.programDir);
    resize(640, 440);
    showPage();
    quendo::ui::PrepareForm(this, look);
    m_search->setFocus();
}

QWidget *TInternExportAssi::buildWelcomePage()
{
    auto *page = new QWidget(m_pages);
    auto *layout = new QVBoxLayout(page);
    auto *intro = new QLabel(QStringLiteral("Dieser Assistent erstellt aus einer abgeschlossenen Kasse eine "
                                            "Übergabedatei für eine andere Installation von Vornal Quendo'."),
                             page);
    intro->setWordWrap(true);
    m_register = new QLineEdit(page);
    m_register->setObjectName(QStringLiteral("KasseEdit"));
    // The register edit is read-only; it is filled only from the logic's beschreibung, on Welcome
    // and after a search.
    m_register->setReadOnly(true);
    m_search = new QPushButton(QStringLiteral("... suchen."), page);
    m_search->setObjectName(QStringLiteral("SuchenBTN"));
    connect(m_search, &QPushButton::clicked, this, &TInternExportAssi::SuchenBTNClick);
    auto *registerRow = new QHBoxLayout;
    registerRow->addWidget(m_register, 1);
    registerRow->addWidget(m_search);
    m_dispatch = new QComboBox(page);
    m_dispatch->setObjectName(QStringLiteral("VersandartBox"));
    m_dispatch->addItems(m_logic.dispatchItems());
    // The box is filled from the logic's items and preselected from its dispatch index, so item
    // order must match the indexes setDispatch takes; each change is written back at once.
    m_dispatch->setCurrentIndex(m_logic.dispatch());
    connect(m_dispatch, &QComboBox::currentIndexChanged, this, [this](int index) { m_logic.setDispatch(index); });
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Kasse:"), registerRow);
    form->addRow(QStringLiteral("Versandart:"), m_dispatch);
    layout->addWidget(intro);
    layout->addSpacing(12);
    layout->addLayout(form);
    layout->addStretch();
    return page;
}

QWidget *TInternExportAssi::buildTargetPage()
{
    auto *page = new QWidget(m_pages);
    auto *layout = new QVBoxLayout(page);
    m_targetKinds = new QStackedWidget(page);

    auto *folderPage = new QWidget(m_targetKinds);
    auto *folderLayout = new QVBoxLayout(folderPage);
    auto *folderText = new QLabel(
        QStringLiteral("Bitte wählen Sie Laufwerk und Verzeichnis aus, in dem die Exportdatei abgelegt werden soll."),
        folderPage);
    folderText->setWordWrap(true);
    m_folder = new QLineEdit(folderPage);
    m_folder->setObjectName(QStringLiteral("VerzeichnisEdit"));
    auto *choose = new QPushButton(QStringLiteral("Laufwerk und Verzeichnis wählen..."), folderPage);
    choose->setObjectName(QStringLiteral("VerzeichnisBTN"));
    connect(choose, &QPushButton::clicked, this, &TInternExportAssi::VerzeichnisBTNClick);
    auto *folderRow = new QHBoxLayout;
    folderRow->addWidget(m_folder, 1);
    folderRow->addWidget(choose);
    folderLayout->addWidget(folderText);
    folderLayout->addLayout(folderRow);
    folderLayout->addStretch();

    auto *mailPage = new QWidget(m_targetKinds);
    auto *mailForm = new QFormLayout(mailPage);
    m_recipient = new QLineEdit(mailPage);
    m_recipient->setObjectName(QStringLiteral("EmpfaengerEdit"));
    m_subject = new QLineEdit(mailPage);
    m_subject->setObjectName(QStringLiteral("BetreffEdit"));
    m_body = new QLineEdit(mailPage);
    m_body->setObjectName(QStringLiteral("TextEdit"));
    mailForm->addRow(QStringLiteral("Empfänger:"), m_recipient);
    mailForm->addRow(QStringLiteral("Betreff:"), m_subject);
    mailForm->addRow(QStringLiteral("Text (optional):"), m_body);

    // Folder is added first (index 0) and mail second (index 1), matching byMail() ? 1 : 0 in
    // showPage.
    m_targetKinds->addWidget(folderPage);
    m_targetKinds->addWidget(mailPage);
    layout->addWidget(m_targetKinds);
    layout->addStretch();
    return page;
}

QWidget *TInternExportAssi::buildSummaryPage()
{
    auto *page = new QWidget(m_pages);
    auto *layout = new QVBoxLayout(page);
    m_summary = new QLabel(page);
    m_summary->setObjectName(QStringLiteral("ZusammenfassungLabel"));
    // Plain text keeps a register description containing markup characters from being rendered as
    // rich text.
    m_summary->setTextFormat(Qt::PlainText);
    layout->addWidget(m_summary);
    layout->addStretch();
    return page;
}

QWidget *TInternExportAssi::buildRunPage()
{
    auto *page = new QWidget(m_pages);
    auto *layout = new QVBoxLayout(page);
    m_progress = new QProgressBar(page);
    m_progress->setObjectName(QStringLiteral("ProgressBar"));
    m_lines = new QListWidget(page);
    m_lines->setObjectName(QStringLiteral("ProtokollListe"));
    // The list stays out of the focus chain, so focus after the run stays on the buttons.
    m_lines->setFocusPolicy(Qt::NoFocus);
    m_state = new QLabel(page);
    m_state->setObjectName(QStringLiteral("StatusLabel"));
    layout->addWidget(m_progress);
    layout->addWidget(m_lines, 1);
    layout->addWidget(m_state);
    return page;
}

void TInternExportAssi::showPage()
{
    const auto page = m_logic.page();
    m_title->setText(InternExportAssistant::pageTitle(page));
    m_pages->setCurrentIndex(page);
    switch (page) {
    case InternExportAssistant::Welcome:
        m_register->setText(m_logic.beschreibung());
        m_search->setFocus();
        break;
    case InternExportAssistant::Target:
        // Subject and body are reloaded from the logic on each visit; folder and recipient keep
        // what the edits hold.
        m_targetKinds->setCurrentIndex(m_logic.byMail() ? 1 : 0);
        m_subject->setText(m_logic.target().subject);
        m_body->setText(m_logic.target().body);
        if (m_logic.byMail())
            m_recipient->setFocus();
        else
            m_folder->setFocus();
        break;
    case InternExportAssistant::Summary:
        // Example: with dispatch text "E-Mail" the last line reads "Versandart:" followed by a tab
        // and "E-Mail".
        m_summary->setText(
            QStringLiteral("Kasse:\t\t%1\nGeschäftsjahr:\t%2\nPeriode:\t\t%3\nVersandart:\t%4")
                .arg(m_logic.beschreibung(), m_logic.fiscalYear(), m_logic.periode(), m_logic.dispatchText()));
        m_next->setFocus();
        break;
    case InternExportAssistant::Run:
        break;
    }
    // Welcome: back off, next on. Target and Summary: back and next on. Run: back and next off,
    // Finish and Protokoll on only after the logic reports finished().
    const bool running = page == InternExportAssistant::Run;
    m_back->setEnabled(!running && page != InternExportAssistant::Welcome);
    m_next->setEnabled(!running);
    m_finish->setEnabled(running && m_logic.finished());
    m_protocol->setVisible(running);
    m_protocol->setEnabled(running && m_logic.finished());
}

void TInternExportAssi::takeTarget()
{
    // Folder and recipient are trimmed; subject and body are stored as typed.
    m_logic.target().folder = m_folder->text().trimmed();
    m_logic.target().recipient = m_recipient->text().trimmed();
    m_logic.target().subject = m_subject->text();
    m_logic.target().body = m_body->text();
}

void TInternExportAssi::nextBTNClick()
{
    // The slot is public and reachable without a click, so a disabled button is honoured here too.
    if (!m_next->isEnabled())
        return;
    // The fields are copied before the logic checks the step, so it validates what the user typed.
    if (m_logic.page() == InternExportAssistant::Target)
        takeTarget();
    const bool moved = m_logic.nextBTNClick();
    showPage();
    // A refused page 1 points at what is missing.
    if (!moved && m_logic.page() == InternExportAssistant::Welcome && !m_logic.nummer().isEmpty())
        m_dispatch->setFocus();
    // The export starts only on the step that arrives at Run, not on later presses.
    if (moved && m_logic.page() == InternExportAssistant::Run)
        run();
}

void TInternExportAssi::backBTNClick()
{
    if (!m_back->isEnabled())
        return;
    // Going back also stores the target fields, so they survive a return to this page.
    if (m_logic.page() == InternExportAssistant::Target)
        takeTarget();
    m_logic.backBTNClick();
    showPage();
}

void TInternExportAssi::SuchenBTNClick()
{
    // If the search yields nothing the edit keeps its text; focus moves to the dispatch box either
    // way.
    if (m_logic.searchRegister())
        m_register->setText(m_logic.beschreibung());
    m_dispatch->setFocus();
}

void TInternExportAssi::VerzeichnisBTNClick()
{
    const QString folder =
        QFileDialog::getExistingDirectory(this, QStringLiteral("Laufwerk und Verzeichnis wählen..."), m_folder->text());
    // An empty result means the dialog was cancelled, so the old folder is kept.
    if (!folder.isEmpty())
        m_folder->setText(folder);
}

void TInternExportAssi::run()
{
    // A 0..1 range at 0 shows an empty bar; repaint paints it now because runExport blocks the
    // event loop.
    m_progress->setRange(0, 1);
    m_progress->setValue(0);
    m_state->setText(QStringLiteral("... Exportdatei wird erstellt."));
    repaint();
    m_logic.runExport();
    const ExportOutcome &outcome = m_logic.outcome();
    // max(1, …) keeps the range from 0..0, which QProgressBar shows as a busy indicator; 0 lines
    // gives 0..1 full, 250 lines gives 0..250 full.
    m_progress->setRange(0, std::max(1, outcome.lines));
    m_progress->setValue(m_progress->maximum());
    m_lines->addItems(m_logic.protocol().lines());
    m_lines->scrollToBottom();
    m_state->setText(QStringLiteral("... Bearbeitung abgeschlossen."));
    // showPage runs after the export so Finish and Protokoll pick up finished().
    showPage();
    m_finish->setFocus();
}

void TInternExportAssi::ProtokollBTNClick()
{
    // Pending lines are written to the protocol file before it is printed.
    m_logic.writeProtocol();
    if (m_printProtocol)
        m_printProtocol();
}

void TInternExportAssi::AbbruchBTNClick()
{
    // reject leads to done(Rejected), which tells the logic to cancel.
    reject();
}

void TInternExportAssi::keyPressEvent(QKeyEvent *event)
{
    // Keys enterGoesOn leaves unhandled, such as Escape, go to QDialog's handling.
    if (quendo::ui::enterGoesOn(this, event, m_next, m_finish))
        return;
    QDialog::keyPressEvent(event);
}

void TInternExportAssi::done(int result)
{
    // m_closed keeps cancel and FormClose from running again if done is reached a second time.
    if (!m_closed) {
        m_closed = true;
        // Only a rejected close cancels; Finish closes with Accepted and skips it.
        if (result == QDialog::Rejected)
            m_logic.cancel();
        m_logic.FormClose();
    }
    QDialog::done(result);
}

} // namespace quendo::exchange::ui
