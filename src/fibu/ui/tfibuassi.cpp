/*
 * A modal four-page wizard: welcome, variant, summary and creation. The choices live in
 * ExportAssistant; the dialog mirrors them into its widgets and writes every change back. Next
 * asks the logic which page comes next. Reaching the creation page runs the export through
 * ExportRun, whose status lines feed the list panel and status bar. After a successful run that
 * names a mail file, a single-shot timer opens the mail sender 4 s later. done() stops that timer,
 * writes the protocol and detaches the status sink.
 */
#include "tfibuassi.h"

#include "fibucommands.h"
#include "tfibuemailsender.h"

#include "fibu/emailsender.h"
#include "fibu/exportassistant.h"

#include "app/dialogs.h"
#include "app/helpandsupport.h"
#include "app/maildispatch.h"
#include "app/sessioncontext.h"
#include "reports/protocolprint.h"
#include "reports/reportservices.h"
#include "ui/assistantframe.h"
#include "ui/helpbutton.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QFormLayout>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QStackedWidget>
#include <QStatusBar>
#include <QVBoxLayout>

namespace quendo::fibu::ui {

namespace {

// Delay in milliseconds between the end of a successful run and the mail dialog.
constexpr int kMailDelayMs = 4000;

QPushButton *button(const QString &text, const QString &name, QWidget *parent)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(name);
    // Enter goes to the page's default button, whichever button has focus.
    b->setAutoDefault(false);
    return b;
}

QLabel *introLabel(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setWordWrap(true);
    return label;
}

} // namespace

TFIBUAssi::TFIBUAssi(ExportAssistant &logic, ExportRun &run, app::SessionContext &session, app::Dialogs &dialogs,
                     app::MailClient &mail, reports::ReportServices &services, const quendo::ui::FormLook &look,
                     QWidget *parent)
    : QDialog(parent), m_logic(logic), m_run(run), m_session(session), m_dialogs(dialogs), m_mail(mail),
      m_services(services), m_look(look)
{
    setObjectName(QStringLiteral("FIBUAssi"));
    setModal(true);
    setWindowTitle(ExportAssistant::initialCaption());

    quendo::ui::AssistantFrame frame(this, QStringLiteral("KopfLabel"));
    m_head = frame.title;
    m_pages = frame.pages;
    // Pages must be added in the order of ExportAssistant's page numbers. showPage and the click
    // handlers use those numbers directly as stack indexes.
    m_pages->addWidget(buildWelcomePage());
    m_pages->addWidget(buildVariantPage());
    m_pages->addWidget(buildSummaryPage());
    m_pages->addWidget(buildCreationPage());

    frame.takeEnter();
    quendo::ui::connectHelp(frame.help, this, app::topicPageName(ExportAssistant::kHelpTopic), look.programDir);
    m_back = frame.back;
    m_next = frame.next;
    m_finish = frame.finish;
    m_cancel = frame.cancel;
    connect(m_back, &QPushButton::clicked, this, &TFIBUAssi::backBTNClick);
    connect(m_next, &QPushButton::clicked, this, &TFIBUAssi::nextBTNClick);
    connect(m_finish, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);

    m_status = new QStatusBar(this);
    m_status->setObjectName(QStringLiteral("StatusBar"));
    m_status->setSizeGripEnabled(false);
    // The sink writes into widgets of this dialog; done() clears it so the run no longer calls
    // into them once the dialog closes.
    m_run.setStatusSink([this](const QString &line) {
        m_panel->addItem(line);
        m_panel->scrollToBottom();
        m_status->showMessage(line);
    });

    frame.layout->addWidget(m_status);

    m_mailTimer.setSingleShot(true);
    m_mailTimer.setInterval(kMailDelayMs);
    connect(&m_mailTimer, &QTimer::timeout, this, &TFIBUAssi::SendA_FIFile);

    setWindowTitle(m_logic.caption());
    // addItems on the empty combo emits currentTextChanged, which sets the chosen format to the
    // first entry. restore() runs afterwards and replaces that value with the saved one.
    m_format->addItems(m_logic.formatList());
    m_logic.restore();
    (m_logic.kind() == ExportAssistant::Kind::Maker ? m_maker : m_other)->setChecked(true);
    const int formatIndex = m_format->findText(m_logic.chosenFormat());
    // A saved format that is no longer in the list falls back to the first entry.
    m_format->setCurrentIndex(formatIndex < 0 ? 0 : formatIndex);
    m_email->setChecked(m_logic.mail());
    showKind();
    showDatevSettings();

    resize(620, 460);
    showPage(ExportAssistant::Welcome);
    quendo::ui::PrepareForm(this, look);
}

QWidget *TFIBUAssi::buildWelcomePage()
{
    auto *page = new QWidget(m_pages);
    auto *layout = new QVBoxLayout(page);
    layout->addWidget(introLabel(QStringLiteral("Dieser Assistent erstellt aus den Kassenzeilen einer "
                                                "abgeschlossenen Kasse die Buchungen für die Finanzbuchhaltung "
                                                "und übergibt sie an das gewählte Ausgabeformat."),
                                 page));
    layout->addSpacing(12);
    layout->addWidget(introLabel(QStringLiteral("Bitte wählen Sie die Kasse aus, deren Buchungen übergeben "
                                                "werden sollen."),
                                 page));
    auto *row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("Kasse:"), page));
    // Read-only: only the register search dialog fills it.
    m_register = new QLineEdit(page);
    m_register->setObjectName(QStringLiteral("KasseEdit"));
    m_register->setReadOnly(true);
    m_register->setMaximumWidth(160);
    row->addWidget(m_register);
    m_search = button(QStringLiteral("... suchen."), QStringLiteral("SuchenBtn"), page);
    connect(m_search, &QPushButton::clicked, this, &TFIBUAssi::SuchenBtnClick);
    row->addWidget(m_search);
    row->addStretch();
    layout->addLayout(row);
    layout->addStretch();
    return page;
}

QWidget *TFIBUAssi::buildVariantPage()
{
    auto *page = new QWidget(m_pages);
    auto *layout = new QVBoxLayout(page);
    layout->addWidget(introLabel(QStringLiteral("Bitte wählen Sie, für welche Finanzbuchhaltung die Buchungen "
                                                "erstellt werden sollen."),
                                 page));
    auto *box = new QGroupBox(QStringLiteral(" Ausgabe "), page);
    box->setObjectName(QStringLiteral("RG2"));
    auto *boxLayout = new QVBoxLayout(box);
    m_maker = new QRadioButton(QStringLiteral("Vornal-Finanzbuchhaltung"), box);
    m_maker->setObjectName(QStringLiteral("RG2Vornal"));
    m_other = new QRadioButton(QStringLiteral("anderes"), box);
    m_other->setObjectName(QStringLiteral("RG2Anderes"));
    // Button ids are the Kind values, so idClicked's id converts straight back into a Kind.
    auto *group = new QButtonGroup(box);
    group->addButton(m_maker, int(ExportAssistant::Kind::Maker));
    group->addButton(m_other, int(ExportAssistant::Kind::Other));
    m_format = new QComboBox(box);
    m_format->setObjectName(QStringLiteral("CE1"));
    m_format->setMinimumWidth(260);
    auto *otherRow = new QHBoxLayout;
    otherRow->addWidget(m_other);
    otherRow->addWidget(m_format);
    otherRow->addStretch();
    boxLayout->addWidget(m_maker);
    boxLayout->addLayout(otherRow);
    m_email = new QCheckBox(QStringLiteral("Ergebnis des Datenexports per Email versenden"), page);
    m_email->setObjectName(QStringLiteral("EmailBox"));
    connect(group, &QButtonGroup::idClicked, this, [this](int id) {
        m_logic.setKind(ExportAssistant::Kind(id));
        showKind();
        showDatevSettings();
    });
    connect(m_format, &QComboBox::currentTextChanged, this, [this](const QString &text) {
        m_logic.setChosenFormat(text);
        showDatevSettings();
    });
    connect(m_email, &QCheckBox::toggled, this, [this](bool on) { m_logic.setMail(on); });
    layout->addWidget(box);
    layout->addWidget(m_email);

    m_datevBox = new QGroupBox(QStringLiteral(" DATEV-Einstellungen der Formatdatei "), page);
    m_datevBox->setObjectName(QStringLiteral("DatevBox"));
    auto *datevForm = new QFormLayout(m_datevBox);
    // Each validator accepts partial input, including an empty field. For example, the
    // account-length field takes a single digit from 4 to 8 or nothing.
    const struct
    {
        QLatin1String key;
        const char *caption;
        const char *pattern;
    } fields[] = {
        {generator::kBeraterKey, "Beraternummer:", "[0-9]{0,7}"},
        {generator::kMandantKey, "Mandantennummer:", "[0-9]{0,5}"},
        {generator::kWjBeginnKey, "Beginn Wirtschaftsjahr (TTMM):", "[0-9]{0,4}"},
        {generator::kSachkontenlaengeKey, "Länge der Sachkonten:", "[4-8]?"},
        {generator::kKontenrahmenKey, "Kontenrahmen (03, 04):", "[0-9]{0,2}"},
    };
    for (const auto &f : fields) {
        auto *edit = new QLineEdit(m_datevBox);
        edit->setObjectName(QString(f.key) + QStringLiteral("Edit"));
        edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QString::fromLatin1(f.pattern)), edit));
        edit->setMaximumWidth(120);
        datevForm->addRow(QString::fromUtf8(f.caption), edit);
        // Edits are keyed by setting key; value() returns null for any key not added here.
        m_datevEdits.insert(f.key, edit);
    }
    layout->addWidget(m_datevBox);
    layout->addStretch();
    return page;
}

QLineEdit *TFIBUAssi::datevEdit(const QString &key) const
{
    return m_datevEdits.value(key);
}

// The box is hidden when the current kind and format have no settings. Otherwise every field is
// refilled from the logic, overwriting unsaved edits.
void TFIBUAssi::showDatevSettings()
{
    const auto &settings = m_logic.datevSettings();
    m_datevBox->setVisible(settings.has_value());
    if (!settings)
        return;
    m_datevEdits.value(generator::kBeraterKey)->setText(settings->berater);
    m_datevEdits.value(generator::kMandantKey)->setText(settings->mandant);
    m_datevEdits.value(generator::kWjBeginnKey)->setText(settings->wjBeginn);
    m_datevEdits.value(generator::kSachkontenlaengeKey)->setText(QString::number(settings->sachkontenlaenge));
    m_datevEdits.value(generator::kKontenrahmenKey)->setText(settings->kontenrahmen);
}

void TFIBUAssi::takeDatevSettings()
{
    if (!m_logic.datevSettings())
        return;
    // Starts from a copy of the current settings so that members without an edit keep their
    // values. An empty account-length field converts to 0.
    generator::DatevSettings settings = *m_logic.datevSettings();
    settings.berater = m_datevEdits.value(generator::kBeraterKey)->text().trimmed();
    settings.mandant = m_datevEdits.value(generator::kMandantKey)->text().trimmed();
    settings.wjBeginn = m_datevEdits.value(generator::kWjBeginnKey)->text().trimmed();
    settings.sachkontenlaenge = m_datevEdits.value(generator::kSachkontenlaengeKey)->text().toInt();
    settings.kontenrahmen = m_datevEdits.value(generator::kKontenrahmenKey)->text().trimmed();
    m_logic.setDatevSettings(settings);
}

void TFIBUAssi::addSummaryRow(QWidget *page, QFormLayout *form, const QString &caption, const QString &name)
{
    // Value labels start empty and are found later by object name through summaryLabel, so each
    // name must be unique within the dialog.
    auto *value = new QLabel(page);
    value->setObjectName(name);
    QFont bold = value->font();
    bold.setBold(true);
    value->setFont(bold);
    form->addRow(caption, value);
}

QWidget *TFIBUAssi::buildSummaryPage()
{
    auto *page = new QWidget(m_pages);
    auto *layout = new QVBoxLayout(page);
    layout->addWidget(introLabel(QStringLiteral("Mit \"weiter\" werden die Buchungen mit diesen Angaben erstellt "
                                                "und übergeben."),
                                 page));
    auto *form = new QFormLayout;
    addSummaryRow(page, form, QStringLiteral("Kasse:"), QStringLiteral("KasseLabel"));
    addSummaryRow(page, form, QStringLiteral("Geschäftsjahr:"), QStringLiteral("JahrLabel"));
    addSummaryRow(page, form, QStringLiteral("Periode:"), QStringLiteral("PeriodeLabel"));
    addSummaryRow(page, form, QStringLiteral("Format:"), QStringLiteral("FormatLabel"));
    addSummaryRow(page, form, QStringLiteral("Versand per Email:"), QStringLiteral("EmailLabel"));
    layout->addLayout(form);
    layout->addStretch();
    return page;
}

QWidget *TFIBUAssi::buildCreationPage()
{
    auto *page = new QWidget(m_pages);
    auto *layout = new QVBoxLayout(page);
    m_pageText = introLabel(QStringLiteral("Die Buchungen werden erstellt ..."), page);
    m_pageText->setObjectName(QStringLiteral("SeitenText"));
    m_lineBar = new QProgressBar(page);
    m_lineBar->setObjectName(QStringLiteral("ProgressBar1"));
    m_runBar = new QProgressBar(page);
    m_runBar->setObjectName(QStringLiteral("ProgressBar2"));
    // Range 0..1 at 0 shows an empty, finite bar until the generator starts.
    m_runBar->setRange(0, 1);
    m_runBar->setValue(0);
    m_panel = new QListWidget(page);
    m_panel->setObjectName(QStringLiteral("ProtokollPanel"));
    m_panel->setFocusPolicy(Qt::NoFocus);
    m_protocol = button(QStringLiteral("&Protokoll"), QStringLiteral("ProtokollBtn"), page);
    m_voucher = button(QStringLiteral("&Buchungsbeleg"), QStringLiteral("BuchungsbelegBtn"), page);
    m_protocol->setEnabled(false);
    m_voucher->setEnabled(false);
    connect(m_protocol, &QPushButton::clicked, this, &TFIBUAssi::ProtokollBtnClick);
    connect(m_voucher, &QPushButton::clicked, this, &TFIBUAssi::BuchungsbelegBtnClick);
    auto *row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(m_protocol);
    row->addWidget(m_voucher);
    layout->addWidget(m_pageText);
    layout->addWidget(m_lineBar);
    layout->addWidget(m_runBar);
    layout->addWidget(m_panel, 1);
    layout->addLayout(row);
    return page;
}

QLabel *TFIBUAssi::summaryLabel(const QString &name) const
{
    // findChild searches all descendants, so it also finds labels nested in pages and layouts.
    return findChild<QLabel *>(name);
}

void TFIBUAssi::showKind()
{
    m_format->setEnabled(m_logic.formatListEnabled());
    m_email->setEnabled(m_logic.mailEnabled());
    // Unchecking emits toggled, which also clears the mail choice in the logic.
    if (!m_logic.mailEnabled())
        m_email->setChecked(false);
}

void TFIBUAssi::showPage(int page)
{
    m_pages->setCurrentIndex(page);
    m_head->setText(ExportAssistant::pageTitle(page));
    const bool running = page == ExportAssistant::Creation;
    // Back is disabled on the first page and during the run, and Next during the run. Finish is
    // enabled only by startRun after a successful run.
    m_back->setEnabled(page > ExportAssistant::Welcome && !running);
    m_next->setEnabled(!running);
    m_finish->setEnabled(false);
    m_next->setDefault(!running);
    switch (page) {
    case ExportAssistant::Welcome:
        m_search->setFocus();
        break;
    case ExportAssistant::Variant:
        (m_logic.kind() == ExportAssistant::Kind::Maker ? m_maker : m_other)->setFocus();
        break;
    case ExportAssistant::Summary:
        // Filled on every visit, so the summary reflects choices changed on earlier pages.
        fillSummary();
        m_next->setFocus();
        break;
    default:
        break;
    }
}

void TFIBUAssi::fillSummary()
{
    summaryLabel(QStringLiteral("KasseLabel"))->setText(m_logic.summaryRegister());
    summaryLabel(QStringLiteral("JahrLabel"))->setText(m_session.fiscalYearText());
    summaryLabel(QStringLiteral("PeriodeLabel"))->setText(m_logic.summaryPeriod());
    summaryLabel(QStringLiteral("FormatLabel"))->setText(m_logic.formatName());
    QLabel *mail = summaryLabel(QStringLiteral("EmailLabel"));
    mail->setText(m_logic.summaryMail());
    mail->setEnabled(m_logic.mailEnabled());
}

void TFIBUAssi::SuchenBtnClick()
{
    app::CurrentRegister chosen;
    if (!m_dialogs.chooseRegister(m_logic.registerMode(), chosen))
        return;
    m_logic.setRegister(chosen);
    m_register->setText(chosen.nummer);
    m_next->setFocus();
}

void TFIBUAssi::nextBTNClick()
{
    const int page = m_pages->currentIndex();
    if (page >= ExportAssistant::Creation)
        return;
    // Unsaved settings edits must reach the logic before next() decides the target, which may skip
    // pages.
    if (page == ExportAssistant::Variant)
        takeDatevSettings();
    const int target = m_logic.next(page);
    showPage(target);
    // The creation page is shown before the run starts so its widgets are visible while it works.
    if (target == ExportAssistant::Creation)
        startRun();
}

void TFIBUAssi::backBTNClick()
{
    const int page = m_pages->currentIndex();
    // Goes back exactly one stack index, whichever page Next came from.
    if (page > ExportAssistant::Welcome && page < ExportAssistant::Creation)
        showPage(page - 1);
}

void TFIBUAssi::startRun()
{
    // Choices are saved before the run, so they are kept even if the export fails.
    m_logic.remember();
    m_ran = true;
    m_panel->clear();
    RunProgress progress;
    progress.lineRange = [this](int maximum) {
        m_lineBar->setRange(0, maximum);
        m_lineBar->setValue(0);
    };
    progress.lineStep = [this] { m_lineBar->setValue(m_lineBar->value() + 1); };
    progress.linesDone = [this] { m_lineBar->setValue(m_lineBar->maximum()); };
    // The generator's time is unknown: the bar runs without end until it is done.
    progress.generatorRunning = [this] { m_runBar->setRange(0, 0); };
    progress.runDone = [this] {
        m_runBar->setRange(0, 1);
        m_runBar->setValue(m_runBar->maximum());
    };
    const RunRequest request{m_logic.chosenRegister().nummer, m_logic.formatName(), m_logic.mail()};
    // The call returns only with the finished result; the progress callbacks above update the bars
    // meanwhile.
    m_result = m_logic.repeat() ? m_run.repeat(request, progress) : m_run.run(request, progress);

    m_protocol->setEnabled(true);
    // The protocol is available after every run, the voucher only after an actual export.
    m_voucher->setEnabled(m_result.outcome == RunOutcome::Exported);
    m_runBar->setValue(m_runBar->maximum());
    // NoRecords also counts as finished, but the voucher stays disabled; any other outcome moves
    // focus to Cancel.
    if (m_result.outcome != RunOutcome::Exported && m_result.outcome != RunOutcome::NoRecords) {
        m_pageText->setText(QStringLiteral("... Bearbeitung abgebrochen."));
        m_cancel->setDefault(true);
        m_cancel->setFocus();
        return;
    }
    m_pageText->setText(QStringLiteral("... Bearbeitung abgeschlossen."));
    m_finish->setEnabled(true);
    m_finish->setDefault(true);
    m_finish->setFocus();
    // Mail is offered only when the run named a file, and only after the timer's 4 s delay.
    if (!m_result.mailFile.isEmpty())
        m_mailTimer.start();
}

void TFIBUAssi::ProtokollBtnClick()
{
    // The protocol is written before printing, so the printout includes the lines logged so far.
    m_run.writeProtocol();
    reports::printProtocolFile(reports::ProtocolFile::FibuExport, m_session, m_services);
}

void TFIBUAssi::BuchungsbelegBtnClick()
{
    printPostingVoucher(m_session, m_services);
}

void TFIBUAssi::SendA_FIFile()
{
    // Nothing happens unless the file is ready for today's date. The sender logs its lines through
    // the run's SL1.
    if (!ExportAssistant::mailFileReady(m_result.mailFile, QDate::currentDate()))
        return;
    EmailSender logic(
        m_result.mailFile, m_session.userKbz, m_services.prompts, m_mail,
        [this](const QString &line) { m_run.SL1(line); }, m_look.userSettings);
    TFibuEmailSender form(logic, m_look, this);
    form.exec();
}

// Covers accept, reject and closing alike. The timer is stopped so no mail dialog opens after the
// wizard has gone.
void TFIBUAssi::done(int result)
{
    m_mailTimer.stop();
    m_run.writeProtocol();
    m_run.setStatusSink({});
    QDialog::done(result);
}

} // namespace quendo::fibu::ui
