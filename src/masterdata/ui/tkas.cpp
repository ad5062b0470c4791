/*
 * Builds the register master dialog from its groups and hands every control event to
 * RegisterMaster. After each event, refresh() reads the logic's screen state and shown texts back
 * into every control. addEdit registers each field edit by its upper-case field name. wireExits
 * then installs this dialog as an event filter, so that a focus-out from a registered edit runs
 * that edit's exit handler, and m_refreshing silences those handlers while refresh() rewrites or
 * disables controls. The navigator's moves first settle a pending change through ok() and stay put
 * when it refuses. F10 to F12 trigger export resets or the exchange simulation.
 */
#include "tkas.h"

#include "recordnavigator.h"

#include "app/prompts.h"
#include "app/sessioncontext.h"
#include "masterdata/registermaster.h"
#include "reports/lists/masterlistcommands.h"
#include "reports/printercheck.h"
#include "reports/reportservices.h"
#include "store/table.h"
#include "ui/enterkey.h"
#include "ui/helpbutton.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFocusEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace quendo::masterdata::ui {

namespace {

using Button = RecordNavigator::Button;

// Fills the disabled currency combo. refresh() picks the entry whose text equals the shown
// "Waehrung"; a code not in this list makes findText() return -1, and the combo then shows no
// selection.
const QStringList kWaehrungen = {QStringLiteral("AUD"), QStringLiteral("CAD"), QStringLiteral("DKK"),
                                 QStringLiteral("EUR"), QStringLiteral("GBP"), QStringLiteral("TRL"),
                                 QStringLiteral("USD"), QStringLiteral("VDO")};

// The fields the screen shows in line edits.
const QStringList kShownFields = {QStringLiteral("Nummer"),  QStringLiteral("KASKTONR"), QStringLiteral("Beschreibung"),
                                  QStringLiteral("Anfang"),  QStringLiteral("BELEGNR"),  QStringLiteral("KSTNR"),
                                  QStringLiteral("Ende"),    QStringLiteral("Periode"),  QStringLiteral("Bestand"),
                                  QStringLiteral("Vortrag"), QStringLiteral("I1")};

// Parses the trimmed text as day.month.year with four digits. A blank masked field ("  .  .    "
// trims to ".  .") or an impossible day gives an invalid QDate, which the exit handlers treat as
// no date.
QDate typedDate(const QLineEdit *edit)
{
    return QDate::fromString(edit->text().trimmed(), QStringLiteral("dd.MM.yyyy"));
}

using quendo::ui::isEnter;

} // namespace

TKAS::TKAS(RegisterMaster &logic, app::SessionContext &session, app::Dialogs &dialogs,
           reports::ReportServices &reportServices, const quendo::ui::FormLook &look, QWidget *parent)
    : QDialog(parent), m_logic(logic), m_session(session), m_dialogs(dialogs), m_reportServices(reportServices)
{
    setObjectName(QStringLiteral("KAS"));
    setModal(true);

    // Runs first because it creates m_navigator, m_suchenBtn and m_druckenBtn, which the toolbar
    // layout below adds.
    buildNavigator();

    auto *left = new QVBoxLayout;
    left->addWidget(buildKassendaten());
    left->addWidget(buildAbschluss());
    left->addStretch();
    auto *right = new QVBoxLayout;
    right->addWidget(buildStatus());
    right->addWidget(buildOptionen());
    right->addStretch();
    auto *groups = new QHBoxLayout;
    groups->addLayout(left, 1);
    groups->addLayout(right, 1);

    auto *buttons = new QDialogButtonBox(this);
    QPushButton *ok = buttons->addButton(QStringLiteral("&OK"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("OKBtn"));
    QPushButton *abbruch = buttons->addButton(QStringLiteral("&Abbruch"), QDialogButtonBox::RejectRole);
    abbruch->setObjectName(QStringLiteral("AbbruchBtn"));
    QPushButton *help = buttons->addButton(QStringLiteral("&Hilfe"), QDialogButtonBox::HelpRole);
    // None of the buttons becomes default on focus, so Enter in the dialog presses none of them;
    // the field filter turns Enter into a move to the next field instead.
    for (QPushButton *b : {ok, abbruch, help})
        b->setAutoDefault(false);
    connect(ok, &QPushButton::clicked, this, &TKAS::OKBtnClick);
    connect(abbruch, &QPushButton::clicked, this, &TKAS::AbbruchBtnClick);
    quendo::ui::connectHelp(help, this, QStringLiteral("stammdaten.html"), look.programDir);

    auto *toolbar = new QHBoxLayout;
    toolbar->addWidget(m_navigator);
    toolbar->addWidget(m_suchenBtn);
    toolbar->addWidget(m_druckenBtn);
    toolbar->addStretch();

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(toolbar);
    layout->addLayout(groups);
    // The indexes 0, 1 and 2 must follow the order fibu, quendo, import, in which refresh() fills
    // m_exportLines from exportStatus().
    layout->addWidget(buildExportLine(QStringLiteral(" Export an FIBU "), 0));
    layout->addWidget(buildExportLine(QStringLiteral(" Export an Quendo' "), 1));
    layout->addWidget(buildExportLine(QStringLiteral(" Import aus Quendo' "), 2));
    layout->addWidget(buttons);

    // Must follow the build calls, since it looks up the edits by field name. refresh() then loads
    // the values before PrepareForm styles the form.
    wireExits();
    refresh();
    quendo::ui::PrepareForm(this, look);
}

// ---- building ------------------------------------------------------------------------

QLineEdit *TKAS::addEdit(const QString &field, const QString &objectName)
{
    auto *edit = new QLineEdit(this);
    edit->setObjectName(objectName);
    // Keying by upper case lets edit("Anfang") and refresh()'s literal "ANFANG" reach the same
    // control.
    m_edits.insert(field.toUpper(), edit);
    return edit;
}

QToolButton *TKAS::addSearch(const QString &field, const QString &objectName)
{
    auto *button = new QToolButton(this);
    button->setObjectName(objectName);
    button->setText(QStringLiteral("..."));
    button->setToolTip(QStringLiteral("Suchen"));
    button->setFocusPolicy(Qt::NoFocus);
    // Kept under the same upper-case key as its edit, so refresh() enables or disables the two
    // together.
    m_searchButtons.insert(field.toUpper(), button);
    return button;
}

void TKAS::buildNavigator()
{
    m_navigator = new RecordNavigator(this);
    m_navigator->setObjectName(QStringLiteral("Navigator"));
    m_navigator->setVisibleButtons({Button::First, Button::Prior, Button::Next, Button::Last, Button::Insert,
                                    Button::Delete});
    m_navigator->setDataSet(&m_logic.table());
    // A move keeps a pending change, stamped like "&OK" would stamp it.
    const auto move = [this](void (store::DataSet::*step)()) {
        return [this, step] {
            // If ok() refuses the pending change, the move is dropped and the cursor stays on the
            // current record.
            if (m_logic.hasPendingChange() && !m_logic.ok())
                return;
            (m_logic.table().*step)();
            m_logic.shown();
        };
    };
    m_navigator->setAction(Button::First, move(&store::DataSet::first));
    m_navigator->setAction(Button::Prior, move(&store::DataSet::prior));
    m_navigator->setAction(Button::Next, move(&store::DataSet::next));
    m_navigator->setAction(Button::Last, move(&store::DataSet::last));
    m_navigator->setAction(Button::Insert, [this] { m_logic.insert(); });
    m_navigator->setAction(Button::Delete, [this] { m_logic.deleteCurrent(); });
    m_navigator->setErrorHandler([this](const QString &text) { m_reportServices.prompts.error(text); });
    // Every navigator action, including insert and delete, ends in a full refresh() of the screen.
    connect(m_navigator, &RecordNavigator::actionDone, this, [this] { refresh(); });

    m_suchenBtn = new QToolButton(this);
    m_suchenBtn->setObjectName(QStringLiteral("SuchenBtn"));
    m_suchenBtn->setText(QStringLiteral("Suchen"));
    m_suchenBtn->setToolTip(QStringLiteral("Kasse suchen"));
    // A click on a no-focus button leaves the focus in the current edit, so no exit handler runs
    // before the search starts.
    m_suchenBtn->setFocusPolicy(Qt::NoFocus);
    connect(m_suchenBtn, &QToolButton::clicked, this, &TKAS::SuchenBtnClick);
    m_druckenBtn = new QToolButton(this);
    m_druckenBtn->setObjectName(QStringLiteral("DruckenBtn"));
    m_druckenBtn->setText(QStringLiteral("Drucken"));
    m_druckenBtn->setToolTip(QStringLiteral("Kassenstamm drucken"));
    m_druckenBtn->setFocusPolicy(Qt::NoFocus);
    connect(m_druckenBtn, &QToolButton::clicked, this, &TKAS::DruckenBtnClick);
}

QGroupBox *TKAS::buildKassendaten()
{
    auto *group = new QGroupBox(QStringLiteral("  Kassendaten  "), this);
    auto *form = new QFormLayout(group);
    const auto withSearch = [this](QLineEdit *edit, QToolButton *search) {
        auto *row = new QHBoxLayout;
        row->addWidget(edit, 1);
        row->addWidget(search);
        return row;
    };

    QLineEdit *nummer = addEdit(QStringLiteral("Nummer"), QStringLiteral("NummerEdit"));
    // Filled only by refresh() from the logic.
    nummer->setReadOnly(true);
    form->addRow(QStringLiteral("Kassennummer"), nummer);

    // The account is only chosen, never typed.
    QLineEdit *konto = addEdit(QStringLiteral("KASKTONR"), QStringLiteral("KasKtoNrEdit"));
    konto->setReadOnly(true);
    QToolButton *kontoSuchen = addSearch(QStringLiteral("KASKTONR"), QStringLiteral("KasKtoSuchenBtn"));
    connect(kontoSuchen, &QToolButton::clicked, this, [this] { LedgerSuchenClick(Ledger::Konten); });
    form->addRow(QStringLiteral("Kassenkonto"), withSearch(konto, kontoSuchen));

    QLineEdit *beschreibung = addEdit(QStringLiteral("Beschreibung"), QStringLiteral("BeschreibungEdit"));
    beschreibung->setMinimumWidth(220);
    form->addRow(QStringLiteral("Beschreibung"), beschreibung);

    QLineEdit *anfang = addEdit(QStringLiteral("Anfang"), QStringLiteral("AnfangEdit"));
    // Each 9 demands a digit and the blank character is a space; typedDate() reads the result.
    anfang->setInputMask(QStringLiteral("99.99.9999; "));
    form->addRow(QStringLiteral("Kasseneröffnung"), anfang);

    QLineEdit *belegNr = addEdit(QStringLiteral("BELEGNR"), QStringLiteral("BelegNrEdit"));
    // Accepts at most nine digits, which stays inside int range.
    belegNr->setValidator(new QIntValidator(0, 999999999, belegNr));
    form->addRow(QStringLiteral("letzte Belegnummer"), belegNr);

    m_waehrung = new QComboBox(this);
    m_waehrung->setObjectName(QStringLiteral("WaehrungCombo"));
    m_waehrung->addItems(kWaehrungen);
    // Display only; refresh() sets the current entry.
    m_waehrung->setEnabled(false);
    form->addRow(QStringLiteral("Währung"), m_waehrung);

    QLineEdit *kst = addEdit(QStringLiteral("KSTNR"), QStringLiteral("KstNrEdit"));
    QToolButton *kstSuchen = addSearch(QStringLiteral("KSTNR"), QStringLiteral("KstSuchenBtn"));
    connect(kstSuchen, &QToolButton::clicked, this, [this] { LedgerSuchenClick(Ledger::Kst); });
    form->addRow(QStringLiteral("Kostenstelle"), withSearch(kst, kstSuchen));
    return group;
}

QGroupBox *TKAS::buildAbschluss()
{
    auto *group = new QGroupBox(QStringLiteral("  Kassenabschluss  "), this);
    auto *form = new QFormLayout(group);
    QLineEdit *ende = addEdit(QStringLiteral("Ende"), QStringLiteral("EndeEdit"));
    ende->setInputMask(QStringLiteral("99.99.9999; "));
    form->addRow(QStringLiteral("Kassenabschluss per"), ende);
    m_closingBtn = new QPushButton(QStringLiteral("Kassenabschluss"), this);
    m_closingBtn->setObjectName(QStringLiteral("AbschlussBtn"));
    m_closingBtn->setAutoDefault(false);
    connect(m_closingBtn, &QPushButton::clicked, this, &TKAS::AbschlussBtnClick);
    form->addRow(QString(), m_closingBtn);
    return group;
}

QGroupBox *TKAS::buildStatus()
{
    auto *group = new QGroupBox(QStringLiteral("   Kassenstatus  "), this);
    auto *form = new QFormLayout(group);
    QLineEdit *periode = addEdit(QStringLiteral("Periode"), QStringLiteral("PeriodeEdit"));
    periode->setReadOnly(true);
    form->addRow(QStringLiteral("Periode"), periode);
    QLineEdit *bestand = addEdit(QStringLiteral("Bestand"), QStringLiteral("BestandEdit"));
    bestand->setReadOnly(true);
    bestand->setAlignment(Qt::AlignRight);
    form->addRow(QStringLiteral("Bestand"), bestand);
    QLineEdit *vortrag = addEdit(QStringLiteral("Vortrag"), QStringLiteral("VortragEdit"));
    vortrag->setAlignment(Qt::AlignRight);
    form->addRow(QStringLiteral("Vortrag"), vortrag);

    // The register is only chosen from the closed ones, never typed.
    QLineEdit *ausKasse = addEdit(QStringLiteral("I1"), QStringLiteral("AusKasseEdit"));
    ausKasse->setReadOnly(true);
    QToolButton *ausKasseSuchen = addSearch(QStringLiteral("I1"), QStringLiteral("AusKasseSuchenBtn"));
    connect(ausKasseSuchen, &QToolButton::clicked, this, &TKAS::AusKasseSuchenClick);
    auto *row = new QHBoxLayout;
    row->addWidget(ausKasse, 1);
    row->addWidget(ausKasseSuchen);
    form->addRow(QStringLiteral("aus Kasse"), row);

    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("StatusLabel"));
    QFont bold = m_status->font();
    bold.setBold(true);
    m_status->setFont(bold);
    form->addRow(QStringLiteral("Status"), m_status);
    return group;
}

QGroupBox *TKAS::buildOptionen()
{
    auto *group = new QGroupBox(QStringLiteral("  Optionen  "), this);
    auto *box = new QVBoxLayout(group);
    // Each field name becomes the object name ("KTO" gives "KTOCheck"), the key in m_options and
    // the name OptionClick() receives.
    const std::pair<const char *, const char *> options[] = {
        {"KTO", "Arbeit mit Konten"},
        {"KST", "Arbeit mit Kostenstellen"},
        {"L1", "Arbeit mit Kostenträgern"},
        {"FIBU", "Arbeit mit FIBU"},
        {"L2", "Bestand Bank (sonst Bestand Kasse!)"},
    };
    for (const auto &[field, text] : options) {
        auto *check = new QCheckBox(QString::fromUtf8(text), this);
        const QString name = QLatin1String(field);
        check->setObjectName(name + QStringLiteral("Check"));
        // clicked is emitted only for user clicks, not for setChecked(), so refresh() updating the
        // boxes never calls OptionClick().
        connect(check, &QCheckBox::clicked, this, [this, name](bool on) { OptionClick(name, on); });
        m_options.insert(name, check);
        box->addWidget(check);
    }
    // Relies on "L2" having been inserted by the loop above.
    m_options.value(QStringLiteral("L2"))->setVisible(m_logic.bankOptionVisible());
    return group;
}

QGroupBox *TKAS::buildExportLine(const QString &title, int index)
{
    auto *group = new QGroupBox(title, this);
    auto *box = new QVBoxLayout(group);
    // index must be 0, 1 or 2, the size of m_exportLines.
    m_exportLines[index] = new QLabel(this);
    m_exportLines[index]->setObjectName(QStringLiteral("ExportLine%1").arg(index));
    box->addWidget(m_exportLines[index]);
    return group;
}

// ---- leaving fields ------------------------------------------------------------------

void TKAS::onExit(QLineEdit *edit, std::function<void()> handler)
{
    // QHash::insert replaces an earlier handler, so each edit keeps only its last exit handler.
    m_exits.insert(edit, std::move(handler));
    edit->installEventFilter(this);
}

void TKAS::wireExits()
{
    const auto plain = [this](const QString &field) {
        return [this, field] {
            // Writes only when the typed text differs from what the logic shows. Leaving an
            // unchanged field therefore never puts the table into edit state.
            if (m_edits.value(field.toUpper())->text() != m_logic.shownText(field))
                runAndRefresh([this, field] { writeText(field, m_edits.value(field.toUpper())->text()); });
        };
    };
    onExit(edit(QStringLiteral("Beschreibung")), plain(QStringLiteral("Beschreibung")));
    onExit(edit(QStringLiteral("BELEGNR")), plain(QStringLiteral("BELEGNR")));
    onExit(edit(QStringLiteral("Anfang")), [this] { KasseneroeffnungExit(); });
    onExit(edit(QStringLiteral("Vortrag")), [this] { VortragExit(); });
    onExit(edit(QStringLiteral("Ende")), [this] { KassenabschlussPerExit(); });
    onExit(edit(QStringLiteral("KSTNR")), [this] { KstNrExit(); });
}

bool TKAS::eventFilter(QObject *watched, QEvent *event)
{
    // Only edits registered through onExit are handled; every other object goes straight to the
    // base filter.
    const auto exit = m_exits.constFind(watched);
    if (exit != m_exits.constEnd()) {
        auto *edit = static_cast<QLineEdit *>(watched);
        if (event->type() == QEvent::KeyPress) {
            auto *key = static_cast<QKeyEvent *>(event);
            // Enter leaves the field as the tab key does.
            if (isEnter(key)) {
                // Moving the focus triggers this edit's FocusOut, which runs the exit handler.
                // Returning true keeps Enter from reaching the dialog.
                focusNextChild();
                return true;
            }
            // "Vortrag" takes digits and the minus sign, the comma unless amounts are typed in cents.
            if (edit == m_edits.value(QStringLiteral("VORTRAG")) && key->text().size() == 1 &&
                key->text().front().isPrint()) {
                const QChar c = key->text().front();
                const bool allowed = c.isDigit() || c == QLatin1Char('-') ||
                                     (c == QLatin1Char(',') && !m_session.options.amountsWithoutComma());
                if (!allowed)
                    return true;
            }
        }
        // refresh() can disable the focused edit, which moves the focus away. m_refreshing keeps
        // that move from running the handler, and disabled or read-only edits never run theirs.
        if (event->type() == QEvent::FocusOut && !m_refreshing && edit->isEnabled() && !edit->isReadOnly()) {
            const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
            // A message box or a popup of the field itself does not leave it.
            if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
                exit.value()();
        }
    }
    // Lets the base class and the edit itself process every event not swallowed above.
    return QDialog::eventFilter(watched, event);
}

void TKAS::writeText(const QString &field, const QString &text)
{
    store::Table &table = m_logic.table();
    // A record already in insert or edit state is written as it is; only a browsing table is
    // switched into edit.
    if (table.state() == store::DataSetState::Browse)
        table.edit();
    table.fieldByName(field).setString(text);
}

void TKAS::setBankOption(bool on)
{
    store::Table &table = m_logic.table();
    // With no register present there is no record to write "L2" to, so the click changes nothing.
    if (!RegisterFacts::of(table).exists)
        return;
    if (table.state() == store::DataSetState::Browse)
        table.edit();
    table.fieldByName(QStringLiteral("L2")).setBoolean(on);
}

void TKAS::KasseneroeffnungExit()
{
    QLineEdit *anfang = edit(QStringLiteral("Anfang"));
    const QDate date = typedDate(anfang);
    // A valid date equal to the stored "Anfang" needs no call to the logic.
    if (date.isValid() && date == m_logic.table().fieldByName(QStringLiteral("Anfang")).asDate())
        return;
    // A refused invalid date, such as a blanked field, is not kept. It falls through to refresh(),
    // which rewrites the field from the logic.
    if (!m_logic.leaveAnfang(date) && date.isValid()) {
        // Refused: the date stays as typed and the focus goes back to it.
        QTimer::singleShot(0, anfang, [anfang] { anfang->setFocus(); });
        return;
    }
    refresh();
}

void TKAS::VortragExit()
{
    QLineEdit *vortrag = edit(QStringLiteral("Vortrag"));
    // On refusal refresh() is skipped, so the typed text stays in the field while the focus
    // returns to it.
    if (!m_logic.leaveVortrag(vortrag->text())) {
        QTimer::singleShot(0, vortrag, [vortrag] { vortrag->setFocus(); });
        return;
    }
    refresh();
}

void TKAS::KassenabschlussPerExit()
{
    // The result of endeExit() is not checked; the screen is refreshed in every case.
    m_logic.endeExit(typedDate(edit(QStringLiteral("Ende"))));
    refresh();
}

void TKAS::KstNrExit()
{
    QLineEdit *kst = edit(QStringLiteral("KSTNR"));
    // Only a changed cost centre number reaches leaveKstNr().
    if (kst->text() != m_logic.shownText(QStringLiteral("KSTNR")))
        runAndRefresh([this, kst] { m_logic.leaveKstNr(kst->text()); });
}

// ---- buttons and keys ----------------------------------------------------------------

void TKAS::runAndRefresh(const std::function<void()> &event)
{
    // refresh() follows every event, whether or not the event changed anything.
    event();
    refresh();
}

void TKAS::SuchenBtnClick()
{
    runAndRefresh([this] { m_logic.suchen(m_dialogs); });
}

void TKAS::AusKasseSuchenClick()
{
    runAndRefresh([this] { m_logic.ausKasseSuchen(m_dialogs); });
}

void TKAS::LedgerSuchenClick(Ledger ledger)
{
    // Without a chooser set through setLedgerChooser(), both ledger search buttons do nothing.
    if (!m_ledgerChooser)
        return;
    const bool konto = ledger == Ledger::Konten;
    // The preset is the number the logic currently shows for the chosen ledger, account or cost
    // centre.
    const QString chosen =
        m_ledgerChooser(ledger, m_logic.shownText(konto ? QStringLiteral("KASKTONR") : QStringLiteral("KSTNR")));
    // An empty result from a cancelled chooser is passed on to the logic unchanged.
    runAndRefresh([this, konto, &chosen] {
        if (konto)
            m_logic.accountChosen(chosen);
        else
            m_logic.costCentreChosen(chosen);
    });
}

void TKAS::OptionClick(const QString &field, bool on)
{
    runAndRefresh([this, &field, on] {
        // Any field other than the first four goes to setBankOption(); of the boxes built in
        // buildOptionen() that is only "L2".
        if (field == QLatin1String("KTO"))
            m_logic.setArbeitMitKonten(on);
        else if (field == QLatin1String("KST"))
            m_logic.setArbeitMitKostenstellen(on);
        else if (field == QLatin1String("L1"))
            m_logic.setArbeitMitKostentraegern(on);
        else if (field == QLatin1String("FIBU"))
            m_logic.setArbeitMitFibu(on);
        else
            setBankOption(on);
    });
}

void TKAS::DruckenBtnClick()
{
    // A refused save stops the print after refreshing the screen. After a successful save the
    // screen is refreshed before the printer check, which can still abort.
    if (!m_logic.saveBeforeSearchOrPrint()) {
        refresh();
        return;
    }
    refresh();
    if (!reports::GetPrinter(m_reportServices.prompts, m_reportServices.printers))
        return;
    reports::printMasterListFromScreen(reports::MasterList::Kassen, m_session, m_reportServices);
}

void TKAS::AbschlussBtnClick()
{
    // A returned date means a closing was proposed; without one, only the refresh happens.
    const std::optional<QDate> proposed = m_logic.closingButton();
    refresh();
    if (proposed) {
        // Leaving the proposed date closes the register.
        QLineEdit *ende = edit(QStringLiteral("Ende"));
        // Focus and full selection let a typed date replace the shown one; leaving the field then
        // runs KassenabschlussPerExit().
        ende->setFocus();
        ende->selectAll();
    }
}

void TKAS::keyPressEvent(QKeyEvent *event)
{
    // Keys not handled here, and F10 outside tesmo mode, go to QDialog::keyPressEvent, which also
    // turns Escape into reject().
    switch (event->key()) {
    case Qt::Key_F11:
        runAndRefresh([this] { m_logic.resetQuendoExport(); });
        return;
    case Qt::Key_F12:
        runAndRefresh([this] { m_logic.resetFibuExport(); });
        return;
    case Qt::Key_F10:
        if (m_session.tesmo) {
            runAndRefresh([this] { m_logic.simulateExchange(); });
            return;
        }
        break;
    default:
        break;
    }
    QDialog::keyPressEvent(event);
}

void TKAS::OKBtnClick()
{
    // A refused OK keeps the dialog open and shows the logic's state again.
    if (m_logic.ok())
        QDialog::accept();
    else
        refresh();
}

void TKAS::AbbruchBtnClick()
{
    m_logic.cancel();
    // Calls the base reject() directly; calling the overridden reject() here would loop back into
    // this slot.
    QDialog::reject();
}

void TKAS::reject()
{
    // Escape and the window's close button are "&Abbruch".
    AbbruchBtnClick();
}

// ---- showing -------------------------------------------------------------------------

void TKAS::refresh()
{
    // Stays set until the end of the method, so no focus-out caused by these updates runs an exit
    // handler.
    m_refreshing = true;
    setWindowTitle(m_logic.caption());
    const RegisterScreenState state = m_logic.state();
    // Only an Empty state counts as no register; then every option box is shown unchecked.
    const bool exists = state.kind != RegisterScreenState::Kind::Empty;
    store::Table &table = m_logic.table();

    // Each entry of kShownFields must have an edit registered through addEdit, since the lookup
    // uses the upper-cased name.
    for (const QString &field : kShownFields)
        m_edits.value(field.toUpper())->setText(m_logic.shownText(field));
    const int currency = m_waehrung->findText(m_logic.shownText(QStringLiteral("Waehrung")));
    m_waehrung->setCurrentIndex(currency);

    // The field literal must already be upper case, because no toUpper() is applied. A field with
    // no search button gets nullptr and only its edit is switched.
    const auto enable = [this](const char *field, bool on) {
        m_edits.value(QLatin1String(field))->setEnabled(on);
        if (QToolButton *search = m_searchButtons.value(QLatin1String(field)))
            search->setEnabled(on);
    };
    enable("BESCHREIBUNG", state.beschreibung);
    enable("ANFANG", state.anfang);
    enable("BELEGNR", state.belegNr);
    enable("VORTRAG", state.vortrag);
    enable("I1", state.ausKasse);
    enable("KASKTONR", state.kasKtoNr);
    enable("KSTNR", state.kstNr);
    // The closing date follows closingDateEnabled() and not a flag of the screen state.
    enable("ENDE", m_logic.closingDateEnabled());
    m_closingBtn->setEnabled(state.closingButton);

    // "L2" is enabled by the same kto flag as "KTO".
    const std::pair<const char *, bool> options[] = {
        {"KTO", state.kto}, {"KST", state.kst}, {"L1", state.costUnits}, {"FIBU", state.fibu}, {"L2", state.kto}};
    for (const auto &[field, enabled] : options) {
        QCheckBox *check = m_options.value(QLatin1String(field));
        // The table field is read only when a register exists.
        check->setChecked(exists && table.fieldByName(QLatin1String(field)).asBoolean());
        check->setEnabled(enabled);
    }

    m_status->setText(state.statusText);
    const ExportStatus status = m_logic.exportStatus();
    const ExportStatusLine *lines[] = {&status.fibu, &status.quendo, &status.import};
    // Index i follows the build order: 0 FIBU export, 1 Quendo export, 2 import.
    for (int i = 0; i < 3; ++i) {
        m_exportLines[i]->setText(lines[i]->text);
        m_exportLines[i]->setEnabled(lines[i]->enabled);
        m_exportLines[i]->setToolTip(lines[i]->hint);
    }

    // Insert and Delete are set after updateButtons(), so these two settings are what stays on
    // those buttons.
    m_navigator->updateButtons();
    // A pending change is posted by the insert; deleting works in every state.
    m_navigator->button(Button::Insert)->setEnabled(table.isOpen());
    m_navigator->button(Button::Delete)->setEnabled(state.canDelete);
    m_refreshing = false;
}

} // namespace quendo::masterdata::ui
