/*
 * Runs the import assistant over three stacked pages, Welcome, Summary and Run, whose stack
 * indexes must equal the logic's page values because showPage uses m_logic.page() as the index.
 * The file path is pushed into the logic on every edit and again before each forward step; the
 * logic reads the file and supplies the summary data through file(). The import runs synchronously
 * on reaching Run, and done calls FormClose once however the dialog closes. Cancel goes straight
 * to reject, and the logic is not told of a rejection.
 */
#include "tinternimportassi.h"

#include "exchange/importassistant.h"

#include "app/helpandsupport.h"
#include "ui/assistantframe.h"
#include "ui/helpbutton.h"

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

TInternImportAssi::TInternImportAssi(InternImportAssistant &logic, std::function<void()> printProtocol,
                                     const quendo::ui::FormLook &look, QWidget *parent)
    : QDialog(parent), m_logic(logic), m_printProtocol(std::move(printProtocol))
{
    setObjectName(QStringLiteral("InternImportAssi"));
    setModal(true);
    setWindowTitle(m_logic.caption());

    quendo::ui::AssistantFrame frame(this, QStringLiteral("TitelLabel"));
    m_title = frame.title;
    m_pages = frame.pages;
    // Addition order fixes the indexes 0, 1 and 2 that showPage relies on.
    m_pages->addWidget(buildWelcomePage());
    m_pages->addWidget(buildSummaryPage());
    m_pages->addWidget(buildRunPage());

    m_back = frame.back;
    m_next = frame.next;
    m_finish = frame.finish;
    m_cancel = frame.cancel;
    m_protocol = frame.addButton(QStringLiteral("&Protokoll"), "ProtokollBTN");
    frame.takeEnter();
    connect(m_back, &QPushButton::clicked, this, &TInternImportAssi::backBTNClick);
    connect(m_next, &QPushButton::clicked, this, &TInternImportAssi::nextBTNClick);
    connect(m_finish, &QPushButton::clicked, this, &QDialog::accept);
    // Cancel rejects directly; done then only calls FormClose.
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_protocol, &QPushButton::clicked, this, &TInternImportAssi::ProtokollBTNClick);
    quendo::ui::connectHelp(frame.help, this, app::topicPageName(InternImportAssistant::kHelpTopic), look.programDir);
    resize(640, 440);
    showPage();
    quendo::ui::PrepareForm(this, look);
    m_file->setFocus();
}

QWidget *TInternImportAssi::buildWelcomePage()
{
    auto *page = new QWidget(m_pages);
    auto *layout = new QVBoxLayout(page);
    auto *intro = new QLabel(QStringLiteral("Dieser Assistent liest eine Übergabedatei aus einer anderen Installation "
                                            "von Vornal Quendo' als neue Kasse ein."),
                             page);
    intro->setWordWrap(true);
    m_file = new QLineEdit(page);
    m_file->setObjectName(QStringLiteral("DateiEdit"));
    // Every edit is pushed into the logic at once, so its path always follows the edit.
    connect(m_file, &QLineEdit::textChanged, this, [this](const QString &text) { m_logic.setFilePath(text); });
    m_choose = new QPushButton(QStringLiteral("Datei..."), page);
    m_choose->setObjectName(QStringLiteral("DateiBTN"));
    // With autoDefault off the button never becomes QDialog's default button when it has focus.
    m_choose->setAutoDefault(false);
    connect(m_choose, &QPushButton::clicked, this, &TInternImportAssi::DateiBTNClick);
    auto *row = new QHBoxLayout;
    row->addWidget(m_file, 1);
    row->addWidget(m_choose);
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Übergabedatei:"), row);
    layout->addWidget(intro);
    layout->addSpacing(12);
    layout->addLayout(form);
    layout->addStretch();
    return page;
}

QWidget *TInternImportAssi::buildSummaryPage()
{
    auto *page = new QWidget(m_pages);
    auto *layout = new QVBoxLayout(page);
    m_summary = new QLabel(page);
    m_summary->setObjectName(QStringLiteral("ZusammenfassungLabel"));
    m_summary->setTextFormat(Qt::PlainText);
    layout->addWidget(m_summary);
    layout->addStretch();
    return page;
}

QWidget *TInternImportAssi::buildRunPage()
{
    auto *page = new QWidget(m_pages);
    auto *layout = new QVBoxLayout(page);
    m_progress = new QProgressBar(page);
    m_progress->setObjectName(QStringLiteral("ProgressBar"));
    m_lines = new QListWidget(page);
    m_lines->setObjectName(QStringLiteral("ProtokollListe"));
    m_lines->setFocusPolicy(Qt::NoFocus);
    m_state = new QLabel(page);
    m_state->setObjectName(QStringLiteral("StatusLabel"));
    layout->addWidget(m_progress);
    layout->addWidget(m_lines, 1);
    layout->addWidget(m_state);
    return page;
}

void TInternImportAssi::showPage()
{
    const auto page = m_logic.page();
    m_title->setText(InternImportAssistant::pageTitle(page));
    m_pages->setCurrentIndex(page);
    // The summary is written only when the logic holds a file; otherwise the label keeps its
    // earlier text.
    if (page == InternImportAssistant::Summary && m_logic.file()) {
        const ImportFile &file = *m_logic.file();
        m_summary->setText(QStringLiteral("Kasse:\t\t\t%1\nPeriode:\t\t\t%2\nGeschäftsjahr:\t\t%3\n"
                                          "Anzahl der Datensätze:\t%4")
                               .arg(file.beschreibung, file.periode, file.jahr, QString::number(file.records)));
        m_next->setFocus();
    }
    const bool running = page == InternImportAssistant::Run;
    // Back is on only on Summary: Welcome has nothing before it and Run cannot be left backwards.
    m_back->setEnabled(page == InternImportAssistant::Summary);
    m_next->setEnabled(!running);
    m_finish->setEnabled(running && m_logic.finished());
    m_protocol->setVisible(running);
    m_protocol->setEnabled(running && m_logic.finished());
}

void TInternImportAssi::nextBTNClick()
{
    if (!m_next->isEnabled())
        return;
    // The path is sent again so the logic checks the edit's current text even if no change signal
    // fired.
    m_logic.setFilePath(m_file->text());
    const bool moved = m_logic.nextBTNClick();
    showPage();
    // A refused step from Welcome sends focus back to the file edit.
    if (!moved && m_logic.page() == InternImportAssistant::Welcome)
        m_file->setFocus();
    if (moved && m_logic.page() == InternImportAssistant::Run)
        run();
}

void TInternImportAssi::backBTNClick()
{
    if (!m_back->isEnabled())
        return;
    m_logic.backBTNClick();
    showPage();
    // Back from Summary always lands on Welcome, where the file edit is the field to correct.
    m_file->setFocus();
}

void TInternImportAssi::DateiBTNClick()
{
    // The start folder and the file filter come from the logic.
    const QString path = QFileDialog::getOpenFileName(this, QStringLiteral("Übergabedatei wählen"),
                                                      m_logic.fileDialogFolder(), InternImportAssistant::fileFilter());
    if (!path.isEmpty())
        m_file->setText(path);
    m_file->setFocus();
}

void TInternImportAssi::run()
{
    // Without a file the range becomes 0..1; with 120 records it is 0..120, empty until the run
    // returns.
    const int records = m_logic.file() ? m_logic.file()->records : 0;
    m_progress->setRange(0, std::max(1, records));
    m_progress->setValue(0);
    m_state->setText(QStringLiteral("... Übergabedaten werden eingelesen."));
    repaint();
    m_logic.runImport();
    // The import gives no intermediate progress; the bar jumps to full once runImport returns.
    m_progress->setValue(m_progress->maximum());
    m_lines->addItems(m_logic.protocol().lines());
    m_lines->scrollToBottom();
    m_state->setText(QStringLiteral("... Bearbeitung abgeschlossen."));
    showPage();
    m_finish->setFocus();
}

void TInternImportAssi::ProtokollBTNClick()
{
    // Pending lines are written before the protocol file is printed.
    m_logic.writeProtocol();
    if (m_printProtocol)
        m_printProtocol();
}

void TInternImportAssi::keyPressEvent(QKeyEvent *event)
{
    if (quendo::ui::enterGoesOn(this, event, m_next, m_finish))
        return;
    QDialog::keyPressEvent(event);
}

void TInternImportAssi::done(int result)
{
    // m_closed keeps FormClose from running twice if done is reached again.
    if (!m_closed) {
        m_closed = true;
        m_logic.FormClose();
    }
    QDialog::done(result);
}

} // namespace quendo::exchange::ui
