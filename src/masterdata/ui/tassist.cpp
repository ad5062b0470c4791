/*
 * Implements the four-page new-client wizard on the stacked widget from AssistantFrame: welcome,
 * number and short name, summary, and done. WeiterBtnClick steps forward by page index, checks
 * page 1 through ClientCreation::CheckENR, and copies the checked values into the summary labels.
 * The Next button on the summary page runs create(), which calls createClient and feeds its
 * progress to a gauge. On the done page, Next only accepts. Back steps backward, or rejects from
 * the first page.
 */
#include "tassist.h"

#include "ui/assistantframe.h"

#include "reports/gauge.h"
#include "reports/ui/gaugewindow.h"

#include <QApplication>
#include <QFormLayout>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace quendo::masterdata::ui {

namespace {

// Makes a bold headline at 1.3 times the label's default point size.
QLabel *title(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    QFont font = label->font();
    font.setBold(true);
    font.setPointSizeF(font.pointSizeF() * 1.3);
    label->setFont(font);
    return label;
}

QLabel *paragraph(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setWordWrap(true);
    return label;
}

} // namespace

// When no gauge view is passed, the dialog creates a GaugeWindow of its own, holds it in
// m_ownGauge and points m_gaugeView at it. A view that is passed in is not owned. The pages are
// added in fixed order as indices 0 to 3, which showPage and WeiterBtnClick depend on.
TAssist::TAssist(ClientCreation &logic, const quendo::ui::FormLook &look, reports::GaugeView *gaugeView,
                 QWidget *parent)
    : QDialog(parent), m_logic(logic), m_gaugeView(gaugeView)
{
    setObjectName(QStringLiteral("Assist"));
    setWindowTitle(QStringLiteral("Einrichtungsassistent - Mandantenstamm"));
    if (m_gaugeView == nullptr) {
        auto window = std::make_unique<reports::GaugeWindow>();
        m_gaugeView = window.get();
        m_ownGauge = std::move(window);
    }
    // Each page has its own head line.
    quendo::ui::AssistantFrame frame(
        this, {}, {{}, QStringLiteral("zurück"), QStringLiteral("weiter"), {}, QStringLiteral("A&bbrechen")});
    // frame is local, so the page stack and the buttons are copied into members before the
    // constructor ends.
    m_pages = frame.pages;

    auto *welcome = new QWidget(m_pages);
    auto *welcomeLayout = new QVBoxLayout(welcome);
    welcomeLayout->addWidget(title(QStringLiteral("Willkommen"), welcome));
    welcomeLayout->addWidget(paragraph(
        QStringLiteral("Dieser Assistent legt einen neuen Mandanten an: den Eintrag im Firmenstamm, das "
                       "Verzeichnis des Mandanten und seine Dateien.\n\nKlicken Sie auf \"weiter\", um zu beginnen."),
        welcome));
    welcomeLayout->addStretch();
    m_pages->addWidget(welcome);

    auto *entry = new QWidget(m_pages);
    auto *entryLayout = new QVBoxLayout(entry);
    entryLayout->addWidget(title(QStringLiteral("Neuer Mandant"), entry));
    auto *entryForm = new QFormLayout;
    m_number = new QLineEdit(entry);
    m_number->setMaximumWidth(120);
    m_shortName = new QLineEdit(entry);
    m_shortName->setMinimumWidth(260);
    // textEdited fires only for user edits, not for setText, so the filter's own setText does not
    // call MandantennummerChange again.
    connect(m_number, &QLineEdit::textEdited, this, &TAssist::MandantennummerChange);
    auto *numberLabel = new QLabel(QStringLiteral("&Mandantennummer:"), entry);
    numberLabel->setBuddy(m_number);
    auto *shortNameLabel = new QLabel(QStringLiteral("&Kurzbezeichnung:"), entry);
    shortNameLabel->setBuddy(m_shortName);
    entryForm->addRow(numberLabel, m_number);
    entryForm->addRow(shortNameLabel, m_shortName);
    entryLayout->addLayout(entryForm);
    entryLayout->addStretch();
    m_pages->addWidget(entry);

    auto *summary = new QWidget(m_pages);
    auto *summaryLayout = new QVBoxLayout(summary);
    summaryLayout->addWidget(title(QStringLiteral("Mandant fertigstellen"), summary));
    auto *summaryForm = new QFormLayout;
    m_summaryNumber = new QLabel(summary);
    m_summaryShortName = new QLabel(summary);
    summaryForm->addRow(QStringLiteral("Mandantennummer:"), m_summaryNumber);
    summaryForm->addRow(QStringLiteral("Kurzbezeichnung:"), m_summaryShortName);
    summaryLayout->addLayout(summaryForm);
    summaryLayout->addWidget(
        paragraph(QStringLiteral("Klicken Sie auf \"weiter\", um den Mandanten anzulegen."), summary));
    summaryLayout->addStretch();
    m_pages->addWidget(summary);

    auto *finished = new QWidget(m_pages);
    auto *finishedLayout = new QVBoxLayout(finished);
    finishedLayout->addWidget(title(QStringLiteral("Mandant wurde angelegt"), finished));
    m_createdLine = new QLabel(finished);
    finishedLayout->addWidget(m_createdLine);
    finishedLayout->addWidget(paragraph(
        QStringLiteral("Bitte denken Sie daran, den Benutzern die Rechte für den neuen Mandanten zu geben."),
        finished));
    finishedLayout->addStretch();
    m_pages->addWidget(finished);

    m_back = frame.back;
    m_next = frame.next;
    m_cancel = frame.cancel;
    // Enter moves to the next page.
    m_next->setDefault(true);
    connect(m_back, &QPushButton::clicked, this, &TAssist::ZurueckBtnClick);
    connect(m_next, &QPushButton::clicked, this, &TAssist::WeiterBtnClick);
    connect(m_cancel, &QPushButton::clicked, this, &TAssist::AbbrechenBtnClick);
    resize(520, 340);
    showPage(0);
    quendo::ui::PrepareForm(this, look);
}

TAssist::~TAssist() = default;

// Returns a 1-based number: index 0 gives 1, and the done page gives 4.
int TAssist::page() const
{
    return m_pages->currentIndex() + 1;
}

// Index 3 is the done page. There Next reads "Fertig", and Back and Cancel are hidden, so
// accepting is the only way out.
void TAssist::showPage(int page)
{
    m_pages->setCurrentIndex(page);
    m_next->setText(page == 3 ? QStringLiteral("Fertig") : QStringLiteral("weiter"));
    m_back->setVisible(page != 3);
    m_cancel->setVisible(page != 3);
}

// Passes the text through filterNumberInput and restores it only if something changed. The cursor
// moves back by the number of characters removed. For example, if one character goes and the
// cursor was at 3, it lands at 2; qMax keeps the position from going below 0.
void TAssist::MandantennummerChange()
{
    const QString kept = ClientCreation::filterNumberInput(m_number->text());
    if (kept == m_number->text())
        return;
    const int cursor = m_number->cursorPosition() - static_cast<int>(m_number->text().size() - kept.size());
    m_number->setText(kept);
    m_number->setCursorPosition(qMax(0, cursor));
}

void TAssist::WeiterBtnClick()
{
    switch (m_pages->currentIndex()) {
    case 0:
        showPage(1);
        m_number->setFocus();
        break;
    // A Focus other than None leaves the dialog on page 1 with that field focused. The trimmed
    // values placed in the summary labels are what create() later reads.
    case 1: {
        const QString enr = m_number->text().trimmed();
        const QString kbz = m_shortName->text().trimmed();
        switch (m_logic.CheckENR(enr, kbz)) {
        case ClientCreation::Focus::Number: m_number->setFocus(); return;
        case ClientCreation::Focus::ShortName: m_shortName->setFocus(); return;
        case ClientCreation::Focus::None: break;
        }
        m_summaryNumber->setText(enr);
        m_summaryShortName->setText(kbz);
        showPage(2);
        break;
    }
    // create() runs to completion before the done page is shown.
    case 2:
        create();
        showPage(3);
        break;
    default:
        accept();
        break;
    }
}

// The buttons stay disabled while createClient runs. The gauge opens on the first progress
// callback, using that call's total. processEvents without user input keeps the window painting
// while ignoring clicks and keys. Example result line: number 12 with short name Muster gives
// "(12) Muster".
void TAssist::create()
{
    const QString enr = m_summaryNumber->text();
    const QString kbz = m_summaryShortName->text();
    // The creation cannot be interrupted.
    for (QPushButton *b : {m_back, m_next, m_cancel})
        b->setEnabled(false);
    reports::Gauge gauge(*m_gaugeView);
    m_logic.createClient(enr, kbz, [&gauge](int done, int total) {
        if (!gauge.isShown())
            gauge.GaugeShow(QStringLiteral("... bitte warten. Der neue Mandant wird angelegt."), total, false);
        gauge.GaugeSetPosition(done);
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    });
    gauge.GaugeClose();
    for (QPushButton *b : {m_back, m_next, m_cancel})
        b->setEnabled(true);
    m_createdLine->setText(QStringLiteral("(") + enr + QStringLiteral(") ") + kbz);
}

// Back on page 0 rejects the dialog. On pages 1 and 2 it goes back one page; on page 3 it is
// hidden.
void TAssist::ZurueckBtnClick()
{
    if (m_pages->currentIndex() == 0)
        reject();
    else
        showPage(m_pages->currentIndex() - 1);
}

void TAssist::AbbrechenBtnClick()
{
    // Nothing is written before page 3, so there is no row to drop.
    reject();
}

} // namespace quendo::masterdata::ui
