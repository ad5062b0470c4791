/*
 * Implements the client master dialog over a ClientMaster. Four tabs are tied by FieldBinding to
 * four data sets of the logic: clients, tax data, years and options. A RecordNavigator over the
 * clients set sends its move and delete buttons to the logic. After each navigator action, and
 * after each year change, showClient reloads the header, tab visibility, visible buttons and all
 * four bindings. OK goes through logic.ok(). Every other close calls logic.cancel() once, guarded
 * by m_closing, and done() saves the client range for the consolidated report when that group
 * exists.
 */
#include "tedtmand.h"

#include "update/ui/programparametersaction.h"

#include "fieldbinding.h"
#include "recordnavigator.h"

#include "app/dialogs.h"
#include "app/fiscalyearentry.h"
#include "app/sessioncontext.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTabWidget>
#include <QVBoxLayout>

namespace quendo::masterdata::ui {

namespace {

// A maxLength of 0 keeps Qt's default. A positive width caps the field; otherwise the field gets a
// minimum width of 300.
QLineEdit *lineEdit(QWidget *parent, int maxLength = 0, int width = 0)
{
    auto *edit = new QLineEdit(parent);
    if (maxLength > 0)
        edit->setMaxLength(maxLength);
    if (width > 0)
        edit->setMaximumWidth(width);
    else
        edit->setMinimumWidth(300);
    return edit;
}

} // namespace

// The tax, year and options pages are kept in members because showClient hides their tabs by
// widget. The first tab is always visible.
TEdtMAND::TEdtMAND(ClientMaster &logic, app::SessionContext &session, app::Dialogs &dialogs,
                   const quendo::ui::FormLook &look, QWidget *parent)
    : QDialog(parent), m_logic(logic), m_session(session), m_dialogs(dialogs)
{
    setObjectName(QStringLiteral("EdtMAND"));
    setWindowTitle(logic.caption());
    // Each binding belongs to the dialog and serves one data set of the logic.
    m_firm = new FieldBinding(logic.clients(), this);
    m_tax = new FieldBinding(logic.taxData(), this);
    m_year = new FieldBinding(logic.years(), this);
    m_options = new FieldBinding(logic.options(), this);

    m_header = new QLabel(this);
    QFont bold = m_header->font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() * 1.2);
    m_header->setFont(bold);

    m_tabs = new QTabWidget(this);
    m_tabs->addTab(firmPage(), QStringLiteral("allg. Stammdaten"));
    m_taxPage = taxPage();
    m_yearPage = yearPage();
    m_optionsPage = optionsPage();
    m_tabs->addTab(m_taxPage, QStringLiteral("weitere Daten"));
    m_tabs->addTab(m_yearPage, QStringLiteral("Geschäftsjahr"));
    m_tabs->addTab(m_optionsPage, QStringLiteral("Optionen"));

    m_navigator = new RecordNavigator(this);
    // The navigator reads state and position from the clients set, but its move buttons are
    // replaced by m_logic.move. Only the move buttons and Delete are ever made visible, in
    // showClient.
    m_navigator->setDataSet(&logic.clients());
    using Button = RecordNavigator::Button;
    const QList<std::pair<Button, ClientMaster::Move>> moves{{Button::First, ClientMaster::Move::First},
                                                             {Button::Prior, ClientMaster::Move::Prior},
                                                             {Button::Next, ClientMaster::Move::Next},
                                                             {Button::Last, ClientMaster::Move::Last}};
    for (const auto &[button, move] : moves)
        m_navigator->setAction(button, [this, move = move] { m_logic.move(move); });
    m_navigator->setAction(Button::Delete, [this] { m_logic.deleteClient(); });
    // After every button, including a failed one, the whole client is reloaded and the first tab
    // is selected, since the other tabs may have just been hidden.
    connect(m_navigator, &RecordNavigator::actionDone, this, [this] {
        showClient();
        m_tabs->setCurrentIndex(0);
    });

    auto *ok = new QPushButton(QStringLiteral("&OK"), this);
    auto *cancel = new QPushButton(QStringLiteral("&Abbruch"), this);
    // Without autoDefault, Enter in a field does not press OK or Abbruch.
    for (QPushButton *b : {ok, cancel})
        b->setAutoDefault(false);
    connect(ok, &QPushButton::clicked, this, &TEdtMAND::OkBtnClick);
    connect(cancel, &QPushButton::clicked, this, &TEdtMAND::AbbruchBtnClick);
    // The program settings dialog lives with the update; the main window
    // offers it as an action, so this screen does not link it.
    QAction *settingsAction =
        parent ? parent->window()->findChild<QAction *>(update::ui::kProgramParametersAction) : nullptr;
    auto *configure = new QPushButton(QStringLiteral("... Einrichtungsart konfigurieren."), this);
    configure->setAutoDefault(false);
    configure->setVisible(settingsAction != nullptr);
    if (settingsAction)
        connect(configure, &QPushButton::clicked, settingsAction, &QAction::trigger);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_navigator);
    buttons->addStretch();
    buttons->addWidget(configure);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_header);
    layout->addWidget(m_tabs, 1);
    layout->addLayout(buttons);
    resize(680, 520);

    showClient();
    quendo::ui::PrepareForm(this, look);
}

TEdtMAND::~TEdtMAND() = default;

QWidget *TEdtMAND::firmPage()
{
    auto *page = new QWidget(this);
    auto *form = new QFormLayout(page);
    // ENR is shown read-only; only the remaining firm fields are editable here.
    auto *enr = lineEdit(page, 0, 100);
    enr->setReadOnly(true);
    m_firm->bindText(enr, QStringLiteral("ENR"));
    form->addRow(QStringLiteral("Mandantennr."), enr);
    const QList<std::pair<QString, QString>> fields{
        {QStringLiteral("Kurzbezeichnung"), QStringLiteral("KBZ")},
        {QStringLiteral("Name &1"), QStringLiteral("NAME1")},
        {QStringLiteral("Name &2"), QStringLiteral("NAME2")},
        {QStringLiteral("z. Hd. Te&xt"), QStringLiteral("ANSP")},
        {QStringLiteral("S&traße"), QStringLiteral("STRASSE")},
        {QStringLiteral("&Postleitzahl"), QStringLiteral("PLZ")},
        {QStringLiteral("&Ort"), QStringLiteral("ORT")},
        {QStringLiteral("&Telefon"), QStringLiteral("TELEFON")},
        {QStringLiteral("&Telefax"), QStringLiteral("TELEFAX")},
        {QStringLiteral("FIBU-Firma"), QStringLiteral("FIBUFIRMA")},
    };
    for (const auto &[label, field] : fields) {
        // PLZ and FIBUFIRMA are capped at 120 pixels; the other fields use the 300-pixel minimum
        // width.
        const bool narrow = field == QLatin1String("PLZ") || field == QLatin1String("FIBUFIRMA");
        auto *edit = lineEdit(page, 0, narrow ? 120 : 0);
        m_firm->bindText(edit, field);
        form->addRow(label, edit);
    }
    return page;
}

QWidget *TEdtMAND::taxPage()
{
    auto *page = new QWidget(this);
    auto *layout = new QVBoxLayout(page);
    auto *form = new QFormLayout;
    const QList<std::pair<QString, QString>> fields{{QStringLiteral("UST-ID"), QStringLiteral("UstId")},
                                                    {QStringLiteral("Steuer-Nr.:"), QStringLiteral("SteuerNr")},
                                                    {QStringLiteral("Quittungs-Nr:"), QStringLiteral("I1")}};
    for (const auto &[label, field] : fields) {
        auto *edit = lineEdit(page, 0, field == QLatin1String("I1") ? 120 : 0);
        // The client may have no tax data row yet: it is added on the first key.
        connect(edit, &QLineEdit::textEdited, this, [this] { m_logic.editTaxData(); });
        m_tax->bindText(edit, field);
        form->addRow(label, edit);
    }
    layout->addLayout(form);
    // The range is stored under programDir through ClientMaster, not in a data set. When this
    // group is not built, m_rangeFrom stays null, which done() checks.
    if (m_session.olvenar) {
        auto *range = new QGroupBox(QStringLiteral("Mandanten für konsolidierten Bericht"), page);
        auto *rangeForm = new QFormLayout(range);
        const ClientMaster::ClientRange saved = ClientMaster::loadClientRange(m_session.programDir);
        m_rangeFrom = lineEdit(range, 3, 60);
        m_rangeTo = lineEdit(range, 3, 60);
        for (QLineEdit *edit : {m_rangeFrom, m_rangeTo})
            edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,3}")), edit));
        m_rangeFrom->setText(saved.from);
        m_rangeTo->setText(saved.to);
        rangeForm->addRow(QStringLiteral("Mandant von:"), m_rangeFrom);
        rangeForm->addRow(QStringLiteral("Mandant bis:"), m_rangeTo);
        layout->addWidget(range);
    }
    layout->addStretch();
    return page;
}

QWidget *TEdtMAND::yearPage()
{
    auto *page = new QWidget(this);
    auto *form = new QFormLayout(page);
    m_currentYear = new QLabel(page);
    QFont bold = m_currentYear->font();
    bold.setBold(true);
    m_currentYear->setFont(bold);
    auto *newYear = new QPushButton(QStringLiteral("&Neu"), page);
    auto *switchYear = new QPushButton(QStringLiteral("&Wechseln"), page);
    for (QPushButton *b : {newYear, switchYear})
        b->setAutoDefault(false);
    connect(newYear, &QPushButton::clicked, this, &TEdtMAND::NeuBtnClick);
    connect(switchYear, &QPushButton::clicked, this, &TEdtMAND::WechselnBtnClick);
    auto *yearRow = new QHBoxLayout;
    yearRow->addWidget(m_currentYear);
    yearRow->addSpacing(20);
    yearRow->addWidget(newYear);
    yearRow->addWidget(switchYear);
    yearRow->addStretch();
    form->addRow(QStringLiteral("Aktuelles Geschäftsjahr :"), yearRow);

    // The first and last register numbers are limited to 4 characters.
    m_firstRegister = lineEdit(page, 4, 80);
    m_lastRegister = lineEdit(page, 4, 80);
    m_year->bindText(m_firstRegister, QStringLiteral("I1"));
    m_year->bindText(m_lastRegister, QStringLiteral("I2"));
    // The range is checked when the last register field loses focus or Enter is pressed in it.
    connect(m_lastRegister, &QLineEdit::editingFinished, this, &TEdtMAND::LetzteKassennummerExit);
    form->addRow(QStringLiteral("Erste Kassennummer"), m_firstRegister);
    form->addRow(QStringLiteral("letzte Kassennummer"), m_lastRegister);
    auto *counter = lineEdit(page, 0, 80);
    counter->setReadOnly(true);
    m_year->bindText(counter, QStringLiteral("Journalseite"));
    form->addRow(QStringLiteral("Aktuelle Kassennummer"), counter);
    auto *account = lineEdit(page, 8, 120);
    account->setToolTip(QStringLiteral("... Kassenkonto"));
    // This field sits on the year page but is bound to P0 of the clients set through m_firm, so it
    // loads and saves with the firm data.
    m_firm->bindText(account, QStringLiteral("P0"));
    form->addRow(QStringLiteral("FIBU-Konto"), account);
    return page;
}

QWidget *TEdtMAND::optionsPage()
{
    auto *page = new QWidget(this);
    auto *layout = new QVBoxLayout(page);
    // The option numbers skip 5, so optionBox(5) returns null.
    const QList<std::pair<int, QString>> boxes{
        {1, QStringLiteral("Beträge ohne Komma erfassen")},
        {2, QStringLiteral("Belegnummern vorschlagen")},
        {3, QStringLiteral("Vorschläge für Kassenzeilen verwenden")},
        {4, QStringLiteral("Kassenzeilen mit Steuern erfassen")},
        {6, QStringLiteral("Umsatzsteuerschlüssel an Buchhaltung übergeben")},
        {7, QStringLiteral("periodenfremden Abschluss der Kasse erlauben")},
        {8, QStringLiteral("Eingabedialog \"statistische Periode/Bezugsbelegnummer\" in Erfassung autom. öffnen")},
        {9, QStringLiteral("Quittungsdruck: Eingabefeld \"von\" vor Ausdruck automatisch öffnen")},
    };
    for (const auto &[kz, text] : boxes) {
        auto *box = new QCheckBox(text, page);
        // Each box is bound to the field KZ followed by its number, for example KZ7.
        m_options->bindCheck(box, QStringLiteral("KZ%1").arg(kz));
        m_optionBoxes.insert(kz, box);
        layout->addWidget(box);
        // The box of the tax key hand-over sits under the one of taxed lines.
        if (kz == 6)
            box->setContentsMargins(20, 0, 0, 0);
    }
    // Box 6 can be changed only while box 4 is checked.
    connect(m_optionBoxes.value(4), &QCheckBox::toggled, this, &TEdtMAND::KZ4CheckClick);
    auto *languageRow = new QFormLayout;
    m_language = new QComboBox(page);
    m_language->addItems({QStringLiteral("Deutsch"), QStringLiteral("English")});
    m_language->setEnabled(false);
    // Combo index 0 stores "1" and index 1 stores "2". The combo is disabled, so it only displays
    // the value.
    m_options->bindChoice(m_language, QStringLiteral("Sprache"), {QStringLiteral("1"), QStringLiteral("2")});
    languageRow->addRow(QStringLiteral("Sprache"), m_language);
    layout->addSpacing(12);
    layout->addLayout(languageRow);
    layout->addStretch();
    return page;
}

// Returns null for any number that is not in the option list.
QCheckBox *TEdtMAND::optionBox(int kz) const
{
    return m_optionBoxes.value(kz);
}

void TEdtMAND::showClient()
{
    m_header->setText(m_logic.header());
    m_currentYear->setText(m_logic.currentYearText());
    const bool current = m_logic.isCurrentClient();
    // Only the first tab is visible unless the logic reports the current client.
    m_tabs->setTabVisible(m_tabs->indexOf(m_taxPage), current);
    m_tabs->setTabVisible(m_tabs->indexOf(m_yearPage), current);
    m_tabs->setTabVisible(m_tabs->indexOf(m_optionsPage), current);
    using Button = RecordNavigator::Button;
    QList<Button> buttons{Button::First, Button::Prior, Button::Next, Button::Last};
    if (m_logic.deleteOffered())
        buttons.append(Button::Delete);
    // setVisibleButtons does not touch enabled states; the updateButtons at the end recomputes
    // them after the reload.
    m_navigator->setVisibleButtons(buttons);
    m_firm->load();
    m_tax->load();
    m_year->load();
    m_options->load();
    // Called explicitly after the options load, so box 6 follows box 4 whether or not loading
    // emitted toggled.
    KZ4CheckClick();
    m_navigator->updateButtons();
}

void TEdtMAND::KZ4CheckClick()
{
    m_optionBoxes.value(6)->setEnabled(m_optionBoxes.value(4)->isChecked());
}

void TEdtMAND::LetzteKassennummerExit()
{
    // No message is shown here. On failure, focus simply returns to the first register number.
    if (!m_logic.checkRegisterRange(m_firstRegister->text(), m_lastRegister->text()))
        m_firstRegister->setFocus();
}

std::optional<QString> TEdtMAND::askYear(const QString &proposal)
{
    app::FiscalYearEntry entry(m_session, proposal);
    m_dialogs.askFiscalYear(entry);
    // Only status 1 with a non-empty year counts as an answer. Any other result gives nullopt,
    // which the callers hand to the logic unchanged.
    if (entry.status() != 1 || entry.year().isEmpty())
        return std::nullopt;
    // Remembered as the proposal for the next switch in this dialog.
    m_lastEnteredYear = entry.year();
    return entry.year();
}

void TEdtMAND::NeuBtnClick()
{
    // Without a current year today's year is proposed, else the next one.
    const bool hasYear = m_logic.currentYearText().size() == 4;
    // A year text of exactly four characters passes an empty proposal to askYear; any other length
    // passes proposedYear().
    m_logic.newYear(askYear(hasYear ? QString() : m_logic.proposedYear()));
    showClient();
}

void TEdtMAND::WechselnBtnClick()
{
    // The first switch proposes an empty year; later switches propose the last year entered here.
    m_logic.switchYear(askYear(m_lastEnteredYear));
    showClient();
}

void TEdtMAND::OkBtnClick()
{
    // When ok() fails the dialog stays open and reloads, so it shows whatever state the logic
    // left.
    if (!m_logic.ok()) {
        showClient();
        return;
    }
    // Setting m_closing first keeps a later reject from calling cancel after a successful ok().
    m_closing = true;
    accept();
}

void TEdtMAND::AbbruchBtnClick()
{
    reject();
}

// Escape, the window close button and Abbruch all arrive here. The guard makes logic.cancel() run
// at most once.
void TEdtMAND::reject()
{
    if (!m_closing) {
        m_closing = true;
        m_logic.cancel();
    }
    QDialog::reject();
}

// accept and reject both pass through done, so the range is saved on either way out, but only when
// the range fields exist.
void TEdtMAND::done(int result)
{
    if (m_rangeFrom != nullptr)
        ClientMaster::saveClientRange(m_session.programDir, {m_rangeFrom->text(), m_rangeTo->text()});
    QDialog::done(result);
}

} // namespace quendo::masterdata::ui
