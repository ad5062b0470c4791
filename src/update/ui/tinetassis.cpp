/*
 * The four-step update wizard, which only displays the state of an UpdateAssistant and forwards
 * clicks to it. Each page's widgets are built once in the constructor. showState then refreshes
 * every status line, button and the default button from the logic's accessors, and runs on every
 * changed signal and page switch. The button slots call the logic's steps and then redraw. During
 * a download, the progress and tick signals update the bar, text and blinking lamp directly.
 */
#include "tinetassis.h"

#include "lamplabel.h"

#include "app/helpandsupport.h"
#include "ui/assistantframe.h"
#include "ui/helpbutton.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTimer>
#include <QVBoxLayout>

namespace quendo::update::ui {

namespace {

const QStringList kHeadLines{QStringLiteral("Schritt 1 von 4 - Prüfen der Internetverbindung"),
                             QStringLiteral("Schritt 2 von 4 - Prüfen der Programmversionen"),
                             QStringLiteral("Schritt 3 von 4 - Download der Programme"),
                             QStringLiteral("Schritt 4 von 4 - Fertigstellen des Updates")};

QLabel *wrappedLabel(QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setWordWrap(true);
    return label;
}

// A line without text hides its lamp, so steps not yet reached show nothing.
void showLine(LampLabel *lamp, QLabel *text, const StatusLine &line)
{
    lamp->setLamp(line.lamp);
    lamp->setVisible(!line.text.isEmpty());
    text->setText(line.text);
}

} // namespace

// Pages are added in step order so that stack index plus one is the page number. showPage(1) comes
// last because showState touches every widget created before it. The back button is disabled and
// not connected.
TINETAssis::TINETAssis(UpdateAssistant &logic, const QString &userKbz, const quendo::ui::FormLook &look,
                       QWidget *parent)
    : QDialog(parent), m_logic(logic)
{
    setObjectName(QStringLiteral("INETAssis"));
    setWindowTitle(QStringLiteral("INTERNET - Updateassistent - Benutzer: ") + userKbz);

    quendo::ui::AssistantFrame frame(this, QStringLiteral("KopfLabel"),
                                     {QStringLiteral("&Hilfe"), QStringLiteral("&zurück"), QStringLiteral("&weiter"),
                                      QStringLiteral("&fertigstellen"), QStringLiteral("&Abbruch")});
    m_head = frame.title;
    m_pages = frame.pages;
    m_pages->addWidget(connectionPage());
    m_pages->addWidget(versionPage());
    m_pages->addWidget(downloadPage());
    m_pages->addWidget(finishPage());

    m_help = frame.help;
    m_back = frame.back;
    m_next = frame.next;
    m_finish = frame.finish;
    m_abort = frame.cancel;
    m_back->setEnabled(false);
    connect(m_next, &QPushButton::clicked, this, &TINETAssis::weiterBTNClick);
    connect(m_finish, &QPushButton::clicked, this, &TINETAssis::fertigBTNClick);
    connect(m_abort, &QPushButton::clicked, this, &TINETAssis::AbbruchBTNClick);
    quendo::ui::connectHelp(m_help, this, app::topicPageName(TINETAssis::kHelpTopic), look.programDir);

    m_status = new QStatusBar(this);
    m_status->setSizeGripEnabled(false);
    frame.layout->addWidget(m_status);
    resize(560, 400);

    connect(&m_logic, &UpdateAssistant::changed, this, &TINETAssis::showState);
    connect(&m_logic, &UpdateAssistant::progress, this, [this](qint64 received, qint64 total) {
        // The bar counts in thousandths so that files of any size fit its int range.
        m_progress->setRange(0, total > 0 ? 1000 : 0);
        if (total > 0)
            m_progress->setValue(int(qMin(received, total) * 1000 / total));
    });
    // The logic sends the text and the on/off phase of the blink; the lamp alternates between
    // green and grey.
    connect(&m_logic, &UpdateAssistant::tick, this, [this](const QString &text, bool lampOn) {
        m_progressText->setText(text);
        m_blinkLamp->setLamp(lampOn ? Lamp::Green : Lamp::Off);
    });

    showPage(1);
    quendo::ui::PrepareForm(this, look);
}

QWidget *TINETAssis::connectionPage()
{
    auto *page = new QWidget(this);
    m_check = new QPushButton(QStringLiteral("&Verbindung prüfen"), page);
    connect(m_check, &QPushButton::clicked, this, &TINETAssis::VerbindungBtnClick);
    m_connection = {new LampLabel(page), wrappedLabel(page)};
    auto *grid = new QGridLayout(page);
    grid->addWidget(m_check, 0, 0, 1, 2, Qt::AlignLeft);
    grid->addWidget(m_connection.lamp, 1, 0);
    grid->addWidget(m_connection.text, 1, 1);
    grid->setColumnStretch(1, 1);
    grid->setRowStretch(2, 1);
    return page;
}

QWidget *TINETAssis::versionPage()
{
    auto *page = new QWidget(this);
    m_found = {new LampLabel(page), wrappedLabel(page)};
    m_version = {new LampLabel(page), wrappedLabel(page)};
    m_versionHint = wrappedLabel(page);
    m_update = {new LampLabel(page), wrappedLabel(page)};
    m_versionsText = wrappedLabel(page);
    auto *grid = new QGridLayout(page);
    int row = 0;
    // The loop copies each pair, but only the pointers are used. The rows are: found 0, version 1,
    // hint 2, update 3, version texts 4, and the stretch row 5.
    for (const LineWidgets &line : {m_found, m_version}) {
        grid->addWidget(line.lamp, row, 0);
        grid->addWidget(line.text, row++, 1);
    }
    grid->addWidget(m_versionHint, row++, 1);
    grid->addWidget(m_update.lamp, row, 0);
    grid->addWidget(m_update.text, row++, 1);
    grid->addWidget(m_versionsText, row++, 0, 1, 2);
    grid->setColumnStretch(1, 1);
    grid->setRowStretch(row, 1);
    return page;
}

QWidget *TINETAssis::downloadPage()
{
    auto *page = new QWidget(this);
    m_download = new QPushButton(QStringLiteral("&Download starten"), page);
    m_cancelDownload = new QPushButton(QStringLiteral("Do&wnload abbrechen"), page);
    m_cancelDownload->setEnabled(false);
    connect(m_download, &QPushButton::clicked, this, &TINETAssis::DownloadBtnClick);
    connect(m_cancelDownload, &QPushButton::clicked, this, &TINETAssis::DownloadAbbrechenBtnClick);

    m_downloadGroup = new QGroupBox(QStringLiteral("Downloadstatus..."), page);
    m_progress = new QProgressBar(m_downloadGroup);
    m_progressText = wrappedLabel(m_downloadGroup);
    m_blinkLamp = new LampLabel(m_downloadGroup);
    m_loaded = {new LampLabel(m_downloadGroup), wrappedLabel(m_downloadGroup)};
    m_downloaded = {new LampLabel(m_downloadGroup), wrappedLabel(m_downloadGroup)};
    m_result = {new LampLabel(m_downloadGroup), wrappedLabel(m_downloadGroup)};
    auto *grid = new QGridLayout(m_downloadGroup);
    grid->addWidget(m_progress, 0, 0, 1, 2);
    grid->addWidget(m_blinkLamp, 1, 0);
    grid->addWidget(m_progressText, 1, 1);
    int row = 2;
    for (const LineWidgets &line : {m_loaded, m_downloaded, m_result}) {
        grid->addWidget(line.lamp, row, 0);
        grid->addWidget(line.text, row++, 1);
    }
    grid->setColumnStretch(1, 1);
    // The group stays hidden until DownloadBtnClick shows it.
    m_downloadGroup->hide();
    m_downloadText = wrappedLabel(page);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_download);
    buttons->addWidget(m_cancelDownload);
    buttons->addStretch();
    auto *layout = new QVBoxLayout(page);
    layout->addLayout(buttons);
    layout->addWidget(m_downloadGroup);
    layout->addWidget(m_downloadText);
    layout->addStretch();
    return page;
}

QWidget *TINETAssis::finishPage()
{
    auto *page = new QWidget(this);
    auto *text = wrappedLabel(page);
    text->setText(QStringLiteral("Klicken Sie auf fertigstellen, um das Update zu installieren. Das Programm wird "
                                 "dabei beendet und das Installationsprogramm gestartet."));
    auto *layout = new QVBoxLayout(page);
    layout->addWidget(text);
    layout->addStretch();
    return page;
}

// The delays are read when weiterBTNClick schedules step 2, so they must be set before that click.
void TINETAssis::setDelays(int readMs, int compareMs)
{
    m_readDelay = readMs;
    m_compareDelay = compareMs;
}

int TINETAssis::page() const
{
    return m_pages->currentIndex() + 1;
}

// page must be 1..4; kHeadLines.at has no other entries.
void TINETAssis::showPage(int page)
{
    m_pages->setCurrentIndex(page - 1);
    m_head->setText(kHeadLines.at(page - 1));
    showState();
}

// Every line is refreshed whatever the current page, so a page shows current values as soon as it
// is switched to.
void TINETAssis::showState()
{
    const int current = page();
    showLine(m_connection.lamp, m_connection.text, m_logic.connectionLine());
    showLine(m_found.lamp, m_found.text, m_logic.descriptionLine());
    showLine(m_version.lamp, m_version.text, m_logic.versionLine());
    m_versionHint->setText(m_logic.versionLine().hint);
    m_version.text->setToolTip(m_logic.versionLine().hint);
    showLine(m_update.lamp, m_update.text, m_logic.updateLine());
    m_versionsText->setText(m_logic.versionsText());
    showLine(m_loaded.lamp, m_loaded.text, m_logic.loadedLine());
    showLine(m_downloaded.lamp, m_downloaded.text, m_logic.downloadLine());
    showLine(m_result.lamp, m_result.text, m_logic.resultLine());
    m_downloadText->setText(m_logic.downloadText());
    // The tick text stays when the logic has no progress text of its own.
    if (!m_logic.progressText().isEmpty())
        m_progressText->setText(m_logic.progressText());
    // After a download the lamp stays green on success; otherwise it takes the download line's
    // lamp.
    if (!m_logic.downloadRunning())
        m_blinkLamp->setLamp(m_logic.downloadSucceeded() ? Lamp::Green : m_logic.downloadLine().lamp);
    m_blinkLamp->setVisible(m_logic.downloadRunning() || !m_progressText->text().isEmpty());
    if (m_logic.downloadSucceeded())
        m_progress->setValue(m_progress->maximum());
    m_status->showMessage(m_logic.statusBar());

    const bool running = m_logic.downloadRunning();
    m_next->setEnabled(current < 4 && m_logic.nextEnabled() && !running);
    m_finish->setEnabled(m_logic.finishEnabled() && !running);
    // The download can be started only on page 3, while nothing runs, and before any result text
    // appears in the download line. Once that line shows an outcome, the button stays off.
    m_download->setEnabled(current == 3 && !running && !m_logic.downloadSucceeded() &&
                           m_logic.downloadLine().text.isEmpty());
    m_cancelDownload->setEnabled(running);
    chooseDefaultButton();
}

// The priority is: next, finish, the page's own action button, then abort. On page 2, while the
// description is not red and no version line exists, there is no default, so Enter hits nothing.
// Every button gets default and autoDefault set so that only the chosen one reacts to Enter. Focus
// moves only once the dialog is visible, because the constructor already calls this before it is
// shown.
void TINETAssis::chooseDefaultButton()
{
    // Enter takes the step the page is waiting for.
    // While the versions are being read Enter does nothing rather than cancel.
    const bool waiting =
        page() == 2 && m_logic.descriptionLine().lamp != Lamp::Red && m_logic.versionLine().text.isEmpty();
    QPushButton *choice = waiting ? nullptr : m_abort;
    if (m_next->isEnabled())
        choice = m_next;
    else if (m_finish->isEnabled())
        choice = m_finish;
    else if (page() == 1 && m_check->isEnabled())
        choice = m_check;
    else if (page() == 3 && m_download->isEnabled())
        choice = m_download;
    else if (page() == 3 && m_cancelDownload->isEnabled())
        choice = m_cancelDownload;
    for (QPushButton *b : findChildren<QPushButton *>()) {
        b->setDefault(b == choice);
        b->setAutoDefault(b == choice);
    }
    if (!isVisible())
        return;
    if (choice == nullptr)
        m_pages->setFocus();
    else if (!choice->hasFocus())
        choice->setFocus();
}

void TINETAssis::VerbindungBtnClick()
{
    // The button stays off until checkConnection returns, then the lines are redrawn.
    m_check->setEnabled(false);
    m_logic.checkConnection();
    m_check->setEnabled(true);
    showState();
}

void TINETAssis::weiterBTNClick()
{
    // Enter or a direct call can reach this slot while next is off; the guard ignores those calls.
    // Disabling next at once stops a second step from a double click.
    if (!m_next->isEnabled())
        return;
    const int next = page() + 1;
    m_next->setEnabled(false);
    if (next == 2) {
        // The index is set before enterVersionPage, so page() already returns 2 when the logic's
        // changed signal calls showState.
        m_pages->setCurrentIndex(1);
        m_logic.enterVersionPage();
        showPage(2);
        // The description is read after m_readDelay, and versions are compared m_compareDelay
        // later only if a description was found. Both timers are bound to this dialog, so they are
        // dropped if it is destroyed first.
        QTimer::singleShot(m_readDelay, this, [this] {
            m_logic.readDescription();
            if (m_logic.description().isFound())
                QTimer::singleShot(m_compareDelay, this, [this] { m_logic.compareVersions(); });
        });
        return;
    }
    // As for step 2, the index is switched before the logic is told, so showState sees the new
    // page.
    m_pages->setCurrentIndex(next - 1);
    if (next == 3)
        m_logic.enterDownloadPage();
    else
        m_logic.enterFinishPage();
    showPage(next);
}

void TINETAssis::fertigBTNClick()
{
    if (!m_finish->isEnabled())
        return;
    // kEndProgram is returned only when page 4's finish succeeds; on any other finish click the
    // dialog ends with a plain accept.
    if (page() == 4 && m_logic.finish()) {
        m_closing = true;
        done(kEndProgram);
        return;
    }
    m_closing = true;
    accept();
}

void TINETAssis::AbbruchBTNClick()
{
    reject();
}

// The abort button, Escape and the window's close button all arrive here, so the logic is
// cancelled however the dialog is dismissed.
void TINETAssis::reject()
{
    m_logic.cancel();
    m_closing = true;
    QDialog::reject();
}

void TINETAssis::DownloadBtnClick()
{
    if (!m_download->isEnabled())
        return;
    m_downloadGroup->show();
    // The range 0..0 shows a busy bar until a progress signal with a known total sets a real
    // range.
    m_progress->setRange(0, 0);
    m_progress->setValue(0);
    m_progressText->clear();
    m_logic.startDownload();
    // If no progress signal set a positive range during startDownload, the range 0..1 stops the
    // busy animation.
    if (m_progress->maximum() == 0)
        m_progress->setRange(0, 1);
    showState();
}

void TINETAssis::DownloadAbbrechenBtnClick()
{
    // This only asks the logic to stop; no widget is changed here.
    m_logic.cancelDownload();
}

} // namespace quendo::update::ui
