/*
 * Builds and runs a modal entry screen for the cash lines of one register. The screen holds a
 * template grid and a lines grid in a vertical splitter, the line editors, a balance panel, a
 * button bar, a status bar and an options menu. Each user event (leaving a field, F5/F6/F9/F10,
 * Enter, a button) goes to the CashEntry logic or the LineActions helper, and the screen then
 * redraws through showLine, which also calls showControls and showBalances. The constructor builds
 * the widgets and wires the callbacks, but the grid models exist only after openRegister, so
 * methods that use them first check for null.
 */
#include "tbuchungen.h"

#include "amounttext.h"
#include "ui/enterkey.h"
#include "ui/helpbutton.h"

#include "linesmodel.h"
#include "screenparts.h"

#include "app/dialogs.h"
#include "app/helpandsupport.h"
#include "app/prompts.h"
#include "app/sessioncontext.h"
#include "common/money.h"
#include "entry/cashentry.h"
#include "entry/dialogs/voucherdata.h"
#include "entry/linefields.h"
#include "masterdata/ui/datasetmodel.h"
#include "receipts/ui/qtreceiptservices.h"
#include "reports/gauge.h"
#include "reports/ui/gaugewindow.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDesktopServices>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSplitter>
#include <QStatusBar>
#include <QTableView>
#include <QUrl>
#include <QVBoxLayout>

namespace quendo::entry::ui {

namespace f = entry::fields;

namespace {

// Each menu text is also its key in m_options and in the saved form state, so changing a text
// loses the state saved under it.
const QString kSessionTotals = QStringLiteral("Einnahmen/Ausgaben der Sitzung anzeigen");
const QString kVoucherBalance = QStringLiteral("Saldo pro Belegnummer anzeigen");
const QString kReconciliation = QStringLiteral("Abstimmungsbetrag anzeigen");
const QString kCheckAccount = QStringLiteral("Gültigkeit des Kontos prüfen");
const QString kCheckCostCentre = QStringLiteral("Gültigkeit der Kostenstelle prüfen");
const QString kCheckCostUnit = QStringLiteral("Gültigkeit des Kostenträgers prüfen");
const QString kNegativeNotice = QStringLiteral("Hinweis anzeigen falls Saldo negativ");
const QString kDoubleClickSplit = QStringLiteral("Doppelklick auf Kassenzeile -> Belegaufteilung");
const QString kSplitterKey = QStringLiteral("Splitter");

// Index 0 ("E") matches the combo item "Einnahme" and index 1 ("A") matches "Ausgabe". indexOf
// gives -1 for any other code, and -1 clears the combo.
const QStringList kKindCodes = {QStringLiteral("E"), QStringLiteral("A")};

using quendo::ui::isEnter;

// An amount that is not shown appears as 0,00, disabled and grey. A shown amount takes the given
// colour, which is black by default.
void setAmountLabel(QLabel *label, double value, bool shown, const QColor &colour = Qt::black)
{
    label->setText(amountText(shown ? value : 0.0));
    label->setEnabled(shown);
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, shown ? colour : QColor(Qt::gray));
    label->setPalette(p);
}

} // namespace

// Members are built in the order the header declares them. m_panel takes m_editor and m_actions
// takes m_panel, so that order must hold. The panel's leave callback sends the kind combo to
// leaveKindBox and every other field to leave.
TBuchungen::TBuchungen(CashEntry &logic, app::SessionContext &session, app::Prompts &prompts, app::Dialogs &dialogs,
                       const quendo::ui::FormLook &look, QWidget *parent)
    : QDialog(parent), m_logic(logic), m_session(session), m_prompts(prompts), m_dialogs(dialogs),
      m_state(QStringLiteral("TBuchungen"), look.userSettings), m_look(look), m_editor(logic.lines(), logic.rules()),
      m_panel(*this, m_editor,
              {[this](QWidget *field, LeftWith key) { return field == m_ea ? leaveKindBox() : leave(field, key); },
               [this](QLineEdit *edit) { return f9(edit); }}),
      m_actions(logic, m_panel, {[this] { m_model->sync(); }, [this] { refreshGrid(); }, [this] { showLine(); }})
{
    setObjectName(QStringLiteral("Buchungen"));
    setModal(true);
    setWindowTitle(QStringLiteral("Einnahmen / Ausgaben erfassen..."));
    // Read again in openRegister, after the logic is opened.
    m_locksPostedLines = logic.switches().sunnek;

    m_header = new QLabel(this);
    m_header->setObjectName(QStringLiteral("KopfLabel"));
    QFont bold = m_header->font();
    bold.setBold(true);
    m_header->setFont(bold);

    // Index 0 holds the templates and index 1 holds the lines, which take three times the extra
    // height.
    m_splitter = new QSplitter(Qt::Vertical, this);
    m_splitter->addWidget(buildTemplates());
    auto *linesBox = new QGroupBox(QStringLiteral("Aktuelle Erfassungszeilen"), this);
    linesBox->setToolTip(QStringLiteral("... bisher erfasste Kassenzeilen."));
    auto *linesLayout = new QVBoxLayout(linesBox);
    m_grid = rowGrid(QStringLiteral("KassenGrid"), linesBox);
    linesLayout->addWidget(m_grid);
    m_splitter->addWidget(linesBox);
    m_splitter->setStretchFactor(1, 3);

    auto *middle = new QHBoxLayout;
    middle->addWidget(buildEditors(), 3);
    middle->addWidget(buildBalances(), 1);

    auto *status = new QStatusBar(this);
    status->setSizeGripEnabled(false);
    m_mandantPane = new QLabel(status);
    m_userPane = new QLabel(status);
    m_yearPane = new QLabel(status);
    m_countPane = new QLabel(status);
    m_countPane->setObjectName(QStringLiteral("ZeilenPane"));
    // All four panes share the status bar width equally.
    for (QLabel *pane : {m_mandantPane, m_userPane, m_yearPane, m_countPane})
        status->addWidget(pane, 1);

    auto *layout = new QVBoxLayout(this);
    // buildMenu creates the QMenuBar as a child of this, and findChild then hands it to the
    // layout, so this call must come first.
    buildMenu();
    layout->setMenuBar(findChild<QMenuBar *>());
    layout->addWidget(m_header);
    layout->addWidget(m_splitter, 1);
    layout->addLayout(middle);
    layout->addWidget(buildButtons());
    layout->addWidget(status);

    auto *help = new QPushButton(QStringLiteral("&Hilfe"), this);
    help->setObjectName(QStringLiteral("HilfeBtn"));
    help->setAutoDefault(false);
    quendo::ui::connectHelp(help, this, QStringLiteral("erfassung.html"), look.programDir);
    // The help button goes into the layout of the button bar that buildButtons made. That bar is
    // found through the "AbbruchBtn" object name, so renaming that button breaks this line.
    findChild<QWidget *>(QStringLiteral("AbbruchBtn"))->parentWidget()->layout()->addWidget(help);

    m_mandantPane->setText(QStringLiteral("Mandant: (") + session.clientNr + QStringLiteral(") ") + session.clientKbz);
    m_userPane->setText(session.userKbz);
    m_yearPane->setText(session.hasFiscalYear() ? QStringLiteral("Geschäftsjahr: ") + session.fiscalYear
                                                : QStringLiteral("Geschäftsjahr nicht angelegt"));
    m_countPane->setText(QStringLiteral("Kassenzeilen: 0"));
    // m_abstimmung exists only after buildBalances, which runs inside buildEditors' sibling call
    // above.
    m_abstimmung->setText(QStringLiteral("0,00"));

    // The callbacks capture this, so the destructor clears them. After the voucher data dialog,
    // the line is redrawn to show what was entered.
    m_logic.onAdditionalData = [this] {
        store::DataSet &lines = m_logic.lines();
        dialogs::editVoucherData(lines,
                                 dialogs::VoucherData::entryCaption(lines.fieldByName(f::kBelegnummer).asString()),
                                 lines.fieldByName(f::kBelegdatum).asDate(), m_dialogs);
        showLine();
    };
    m_logic.progress = [this](int done, int total) { showSaveProgress(done, total); };
    // A split line's receipt carries the date and voucher of the line being
    // split, on which the entry stands while the split screen is open.
    m_splitReceipt = [this](store::DataSet &splitLine, const SplitSource &) {
        // The active modal widget is the split form while it runs, so the receipt dialogs open
        // over it.
        receipts::ui::printSplitLineReceipt(m_session, m_prompts, m_dialogs, splitLine, m_logic.lines(),
                                            QApplication::activeModalWidget());
    };
    resize(1000, 720);
}

TBuchungen::~TBuchungen()
{
    // Clears the callbacks so the logic cannot call into a destroyed form.
    m_logic.onAdditionalData = {};
    m_logic.progress = {};
}

// ---- building ------------------------------------------------------------------------

QWidget *TBuchungen::buildEditors()
{
    auto *box = new QGroupBox(QStringLiteral("Kassenzeile"), this);
    m_datum = m_panel.addEdit(QStringLiteral("BelegdatumEdit"), {f::kBelegdatum, EditorKind::Date});
    // The mask needs eight digits in two-two-four groups with fixed dots. The underscore marks
    // positions not yet typed.
    m_datum->setInputMask(QStringLiteral("00.00.0000;_"));
    m_nummer = m_panel.addEdit(QStringLiteral("BelegnummerEdit"), {f::kBelegnummer, EditorKind::Text},
                               InputField::VoucherNumber);
    m_ea = new QComboBox(this);
    m_ea->setObjectName(QStringLiteral("EAComboBox"));
    m_ea->addItems({QStringLiteral("Einnahme"), QStringLiteral("Ausgabe")});
    m_panel.watch(m_ea);
    m_line = m_panel.addLineEdits();
    // The date and the gross amount get 100 pixels and the other typed fields get 80. Of the
    // display-only fields, the rate gets 55 and the others get 80.
    for (QLineEdit *edit : {m_datum, m_nummer, m_line.brutto, m_line.steuer, m_line.konto, m_line.kst, m_line.ktr})
        edit->setMinimumWidth(edit == m_datum || edit == m_line.brutto ? 100 : 80);
    for (QLineEdit *shown : {m_line.netto, m_line.satz, m_line.betrag})
        shown->setMinimumWidth(shown == m_line.satz ? 55 : 80);
    m_waehrung = new QComboBox(this);
    m_waehrung->addItems({QStringLiteral("EUR"), QStringLiteral("USD")});
    // The combo only displays the register currency, which openRegister sets.
    m_waehrung->setEnabled(false);
    // Enter and the panel's focus moves follow this order, and the text field comes last.
    m_panel.setOrder(
        {m_datum, m_nummer, m_ea, m_line.brutto, m_line.steuer, m_line.konto, m_line.kst, m_line.ktr, m_line.text});
    // These targets let a FocusMove from the logic name a widget.
    m_panel.setTarget(FocusTarget::VoucherDate, m_datum);
    m_panel.setTarget(FocusTarget::VoucherNumber, m_nummer);
    m_panel.setTarget(FocusTarget::Kind, m_ea);

    auto *grid = new QGridLayout(box);
    const auto label = [this](const QString &text, QWidget *buddy) { return m_panel.label(text, buddy); };
    grid->addWidget(label(QStringLiteral("Beleg&datum"), m_datum), 0, 0);
    grid->addWidget(m_datum, 0, 1);
    grid->addWidget(label(QStringLiteral("Beleg&nummer"), m_nummer), 0, 2);
    grid->addWidget(m_nummer, 0, 3);
    grid->addWidget(label(QStringLiteral("&Einnahme/Ausgabe"), m_ea), 0, 4);
    grid->addWidget(m_ea, 0, 5);
    grid->addWidget(label(QStringLiteral("&Betrag"), m_line.brutto), 1, 0);
    grid->addWidget(m_line.brutto, 1, 1);
    grid->addWidget(m_waehrung, 1, 2);
    grid->addWidget(label(QStringLiteral("&St. Schl."), m_line.steuer), 1, 3);
    grid->addWidget(m_line.steuer, 1, 4);
    grid->addLayout(m_panel.taxRow(), 1, 5);
    m_panel.addKeyRows(grid, 2, 4);
    grid->addWidget(label(QStringLiteral("Beleg&text"), m_line.text), 5, 0);
    grid->addWidget(m_line.text, 5, 1, 1, 5);

    // textEdited fires only for typing, not for setText, so showing a line does not start the
    // type-ahead. When the logic matches a template, its row in the template grid is selected; a
    // row of -1 selects nothing.
    connect(m_line.text, &QLineEdit::textEdited, this, [this](const QString &typed) {
        if (!m_logic.templatesEnabled() || m_logic.status() == LineStatus::Exported)
            return;
        if (m_logic.typeAheadTemplate(typed) && m_templateModel) {
            const int row = m_templateModel->currentRow();
            if (row >= 0)
                m_templateGrid->selectRow(row);
        }
    });
    return box;
}

QWidget *TBuchungen::buildBalances()
{
    auto *box = new QGroupBox(QStringLiteral("Kassenbestand"), this);
    auto *form = new QFormLayout(box);
    const auto amount = [this](const QString &name) { return amountLabel(name, this); };
    m_vortrag = amount(QStringLiteral("VortragLabel"));
    m_einnahmen = amount(QStringLiteral("EinnahmenLabel"));
    m_ausgaben = amount(QStringLiteral("AusgabenLabel"));
    m_saldo = amount(QStringLiteral("SaldoLabel"));
    m_belegSaldo = amount(QStringLiteral("BelegSaldoLabel"));
    m_fehlbetrag = amount(QStringLiteral("FehlbetragLabel"));
    // A free field with no dataset column behind it. leave() parses its text and hands it to the
    // logic.
    m_abstimmung = m_panel.addFree(QStringLiteral("AbstimmungEdit"), InputField::Reconciliation);
    m_abstimmung->setAlignment(Qt::AlignRight);
    m_abstimmung->setMinimumWidth(100);
    form->addRow(QStringLiteral("Vortrag"), m_vortrag);
    form->addRow(QStringLiteral("Einnahmen"), m_einnahmen);
    form->addRow(QStringLiteral("Ausgaben"), m_ausgaben);
    form->addRow(QStringLiteral("Saldo"), m_saldo);
    form->addRow(QStringLiteral("Saldo Beleg"), m_belegSaldo);
    form->addRow(QStringLiteral("Abstimmung"), m_abstimmung);
    form->addRow(QStringLiteral("Fehlbetrag"), m_fehlbetrag);
    return box;
}

QWidget *TBuchungen::buildButtons()
{
    auto *bar = new QWidget(this);
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 0, 0);
    // A null slot leaves the button unconnected, so the receipt button can be wired to its own
    // lambda below.
    auto button = [&](const QString &text, const QString &name, void (TBuchungen::*slot)()) {
        auto *b = barButton(text, name, bar, this);
        if (slot)
            connect(b, &QPushButton::clicked, this, slot);
        row->addWidget(b);
        return b;
    };
    m_neu = button(QStringLiteral("neue Zeile ..."), QStringLiteral("NeueZeileBtn"), &TBuchungen::NeueZeileBtnClick);
    m_speichern =
        button(QStringLiteral("Zeile speichern ..."), QStringLiteral("SpeichernBtn"), &TBuchungen::SpeichernBtnClick);
    m_loeschen =
        button(QStringLiteral("Zeile löschen ..."), QStringLiteral("LoeschenBtn"), &TBuchungen::LoeschenBtnClick);
    m_duplizieren = button(QStringLiteral("Beleg duplizieren..."), QStringLiteral("DuplizierenBtn"),
                           &TBuchungen::DuplizierenBtnClick);
    m_aufteilen =
        button(QStringLiteral("Beleg aufteilen..."), QStringLiteral("AufteilenBtn"), &TBuchungen::AufteilenBtnClick);
    m_quittung = button(QStringLiteral("Quittung"), QStringLiteral("QuittungBtn"), nullptr);
    // The grid and the line are redrawn whether or not the post succeeded. On failure the focus
    // goes where the logic's answer names.
    connect(m_quittung, &QPushButton::clicked, this, [this] {
        // A refused post keeps the line in edit and prints nothing.
        const EventResult posted = m_logic.postLine();
        refreshGrid();
        showLine();
        if (!posted.ok) {
            m_panel.apply(posted.focus, nullptr);
            return;
        }
        receipts::ui::printLineReceipt(m_session, m_prompts, m_dialogs, m_logic.lines(), this);
    });
    // The stretch pushes OK and Abbruch to the right end, apart from the line buttons.
    row->addStretch();
    m_ok = button(QStringLiteral("&OK"), QStringLiteral("OKBtn"), &TBuchungen::OKBtnClick);
    m_abbruch = button(QStringLiteral("Abb&ruch"), QStringLiteral("AbbruchBtn"), &TBuchungen::AbbruchBtnClick);
    m_panel.setFinishButtons(m_neu, m_speichern, m_ok);
    return bar;
}

QWidget *TBuchungen::buildTemplates()
{
    auto *box = new QGroupBox(QStringLiteral("Muster-Erfassungszeilen"), this);
    box->setToolTip(QStringLiteral("Muster-Erfassungen mit Doppelklick übernehmen ..."));
    auto *layout = new QVBoxLayout(box);
    m_templateGrid = rowGrid(QStringLiteral("MusterGrid"), box);
    m_templateGrid->setContextMenuPolicy(Qt::ActionsContextMenu);
    auto *remove = new QAction(QStringLiteral("Mustererfassungszeile löschen"), m_templateGrid);
    m_templateGrid->addAction(remove);
    // The template dataset is moved to the grid's current row before deleting. The grid is
    // refreshed only when the logic reports the deletion done.
    connect(remove, &QAction::triggered, this, [this] {
        if (!m_templateModel)
            return;
        m_templateModel->moveTo(m_templateGrid->currentIndex().row());
        if (m_logic.deleteTemplate())
            m_templateModel->refresh();
    });
    connect(m_templateGrid, &QTableView::doubleClicked, this, [this](const QModelIndex &index) {
        // Taking over a template is refused while the voucher number edit is disabled. After a
        // takeover the cursor lands in the text field.
        if (!m_templateModel || !m_nummer->isEnabled())
            return;
        m_templateModel->moveTo(index.row());
        if (m_logic.takeOverTemplate()) {
            showLine();
            m_line.text->setFocus();
        }
    });
    layout->addWidget(m_templateGrid);
    return box;
}

void TBuchungen::buildMenu()
{
    auto *bar = new QMenuBar(this);
    QMenu *menu = bar->addMenu(QStringLiteral("&Optionen"));
    menu->setObjectName(QStringLiteral("OptionenMenu"));
    for (const QString &item : {kSessionTotals, kVoucherBalance, kReconciliation, kCheckAccount, kCheckCostCentre,
                                kCheckCostUnit, kNegativeNotice, kDoubleClickSplit}) {
        QAction *action = menu->addAction(item);
        action->setCheckable(true);
        // The cost-unit check starts unchecked at every opening.
        action->setChecked(item != kCheckCostUnit && m_state.readBool(item, false));
        m_options.insert(item, action);
        // Every toggle pushes the whole menu state to the logic. Only the three display items
        // recompute and redraw the balances; the check items only change the switches read on
        // later leaves.
        connect(action, &QAction::toggled, this, [this, item] {
            keepMenuState();
            if (item == kSessionTotals || item == kVoucherBalance || item == kReconciliation) {
                m_logic.UpdateSalden();
                showBalances();
            }
        });
    }
    menu->addSeparator();
    menu->addAction(QStringLiteral("Menü schließen"), menu, &QMenu::close);
    keepMenuState();
}

// Hands the menu state to the logic and keeps it for the next opening.
void TBuchungen::keepMenuState()
{
    // Every key used here is inserted in buildMenu, so value() never returns null once the menu is
    // built.
    auto checked = [this](const QString &item) { return m_options.value(item)->isChecked(); };
    BalanceDisplay &d = m_logic.display();
    d.sessionTotals = checked(kSessionTotals);
    d.voucherBalance = checked(kVoucherBalance);
    d.reconciliation = checked(kReconciliation);
    d.negativeNotice = checked(kNegativeNotice);
    LineSwitches &s = m_logic.switches();
    s.checkAccount = checked(kCheckAccount);
    s.checkCostCentre = checked(kCheckCostCentre);
    s.checkCostUnit = checked(kCheckCostUnit);
    // The cost-unit check is never written, just as buildMenu never reads it back.
    for (auto it = m_options.cbegin(); it != m_options.cend(); ++it)
        if (it.key() != kCheckCostUnit)
            m_state.writeBool(it.key(), it.value()->isChecked());
}

// ---- opening -------------------------------------------------------------------------

bool TBuchungen::openRegister(const QString &nummer)
{
    // When the logic refuses to open, nothing below runs and the models stay null.
    if (!m_logic.open(nummer))
        return false;
    setWindowTitle(m_logic.windowCaption());
    m_header->setText(m_logic.headerCaption());
    const QString waehrung = m_logic.registerData().waehrung;
    // An empty register currency shows as EUR.
    m_waehrung->setCurrentText(waehrung.isEmpty() ? QStringLiteral("EUR") : waehrung);
    const LineSwitches &s = m_logic.switches();
    // The account check needs kto, the cost-centre check needs kto and kst, and the cost-unit
    // check needs kto and l1.
    m_options.value(kCheckAccount)->setEnabled(s.kto);
    m_options.value(kCheckCostCentre)->setEnabled(s.kto && s.kst);
    m_options.value(kCheckCostUnit)->setEnabled(s.kto && s.l1);
    m_locksPostedLines = s.sunnek;

    // The model reads the logic's lines dataset directly and is told whether posted lines are
    // locked.
    m_model = new LinesModel(m_logic.lines(), m_locksPostedLines, this);
    m_grid->setModel(m_model);
    // The Fibu and Locked columns stay in the model but are not shown.
    m_grid->setColumnHidden(LinesModel::Fibu, true);
    m_grid->setColumnHidden(LinesModel::Locked, true);
    m_grid->horizontalHeader()->setSectionResizeMode(LinesModel::Belegtext, QHeaderView::Stretch);
    for (int c : {LinesModel::Ea, LinesModel::A})
        m_grid->setColumnWidth(c, 24);
    for (int c : {LinesModel::StSchl, LinesModel::Satz, LinesModel::Zeile})
        m_grid->setColumnWidth(c, 60);
    m_grid->setColumnWidth(LinesModel::Belegdatum, 90);
    m_grid->setColumnWidth(LinesModel::Belegnummer, 90);
    m_grid->setColumnWidth(LinesModel::Betrag, 100);
    // selectionModel exists only after setModel, so this connect must follow it.
    connect(m_grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &current) { gridRowChanged(current.row()); });
    // click() runs AufteilenBtnClick, but only when the double-click option is checked and the
    // split button is enabled.
    connect(m_grid, &QTableView::doubleClicked, this, [this] {
        if (m_options.value(kDoubleClickSplit)->isChecked() && m_aufteilen->isEnabled())
            m_aufteilen->click();
    });

    if (m_logic.templatesEnabled()) {
        // The template grid shows the text, the kind, the tax key and the tax rate.
        m_templateModel = new masterdata::ui::DataSetModel(
            m_logic.templates().table(), {f::kText, f::kEa, QStringLiteral("MWSTSCHL"), QStringLiteral("MWSTSATZ")},
            {QStringLiteral("Belegtext"), QStringLiteral("EA"), QStringLiteral("St. Schl."), QStringLiteral("%")},
            this);
        m_templateModel->setDecimals(3, 2);
        m_templateGrid->setModel(m_templateModel);
        m_templateGrid->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    } else {
        m_templateGrid->setEnabled(false);
    }
    // A missing or zero saved position gives the template pane 110 pixels; the lines pane asks for
    // 400. Each move saves the new position.
    const int splitter = m_state.readInteger(kSplitterKey, 0);
    m_splitter->setSizes({splitter > 0 ? splitter : 110, 400});
    connect(m_splitter, &QSplitter::splitterMoved, this, [this](int pos) { m_state.writeInteger(kSplitterKey, pos); });

    // Opening starts on the last line. The logic is told which line is current before anything is
    // redrawn, and the focus goes to "neue Zeile".
    m_logic.lines().last();
    m_logic.lineBecameCurrent();
    m_actions.redraw();
    m_neu->setFocus();
    return true;
}

// ---- showing -------------------------------------------------------------------------

void TBuchungen::refreshGrid()
{
    // Does nothing before openRegister. While the dataset is inserting a line, selectCurrentRow is
    // told so.
    if (!m_model)
        return;
    m_actions.selectCurrentRow(m_grid, *m_model, m_logic.lines().state() == store::DataSetState::Insert);
    m_countPane->setText(m_logic.lineCountPane());
}

void TBuchungen::showLine()
{
    store::DataSet &lines = m_logic.lines();
    // With no line, the editors are blanked and the combo index is set to -1.
    const bool any = m_logic.status() != LineStatus::NoLine;
    m_panel.show(any);
    m_ea->setCurrentIndex(any ? kKindCodes.indexOf(lines.fieldByName(f::kEa).asString()) : -1);
    if (m_model)
        m_model->lineChanged();
    showControls();
    showBalances();
}

void TBuchungen::showControls()
{
    // The enabled state of every editor and line button comes from one snapshot of the logic's
    // controls.
    const LineControls c = m_logic.controls();
    m_datum->setEnabled(c.voucherDate);
    m_nummer->setEnabled(c.voucherNumber);
    m_ea->setEnabled(c.kind);
    m_line.text->setEnabled(c.text);
    m_line.brutto->setEnabled(c.gross);
    m_line.steuer->setEnabled(c.taxKey);
    m_line.konto->setEnabled(c.account);
    m_line.kst->setEnabled(c.costCentre);
    m_line.ktr->setEnabled(c.costUnit);
    m_neu->setEnabled(c.newLine);
    m_speichern->setEnabled(c.saveLine);
    m_loeschen->setEnabled(c.deleteLine);
    m_duplizieren->setEnabled(c.duplicate);
    m_aufteilen->setEnabled(c.split);
    m_quittung->setEnabled(c.receipt);
    m_countPane->setText(m_logic.lineCountPane());
}

void TBuchungen::showBalances()
{
    const Balances &b = m_logic.balances();
    const BalanceDisplay &d = m_logic.display();
    // Vortrag and Saldo are always shown. The session totals, the voucher balance and the
    // shortfall appear only when their menu items are checked. The colours follow the sign of the
    // integer units: for example, a saldo of -1 unit turns red, and a voucher balance of 0 shows
    // blue.
    setAmountLabel(m_vortrag, b.vortrag.value(), true);
    setAmountLabel(m_saldo, b.saldo.value(), true, b.saldo.units() < 0 ? QColor(Qt::red) : QColor(Qt::black));
    setAmountLabel(m_einnahmen, b.receipts.value(), d.sessionTotals);
    setAmountLabel(m_ausgaben, b.payments.value(), d.sessionTotals);
    setAmountLabel(m_belegSaldo, b.voucher.value(), d.voucherBalance,
                   b.voucher.units() >= 0 ? QColor(Qt::blue) : QColor(Qt::red));
    setAmountLabel(m_fehlbetrag, b.shortfall.value(), d.reconciliation);
    m_abstimmung->setEnabled(d.reconciliation);
    // The reconciliation text is not overwritten while the field has focus, so what the user is
    // typing stays.
    if (!m_abstimmung->hasFocus())
        m_abstimmung->setText(amountText(d.reconciliation ? m_logic.reconciliation() : 0.0));
}

// The save reports its start with no step done, each step, and its end
// with -1.
void TBuchungen::showSaveProgress(int done, int total)
{
    // For a save of three steps the calls are (0,3), (1,3), (2,3), (3,3) and then a negative done.
    // The negative done closes the gauge if one exists.
    if (done < 0) {
        if (m_gauge)
            m_gauge->GaugeClose();
        return;
    }
    // The gauge is made once and kept for later saves. Its window is made first because the gauge
    // holds a reference to it, and the header declares the window first so it is destroyed last.
    if (!m_gauge) {
        m_gaugeWindow = std::make_unique<reports::GaugeWindow>(this);
        m_gauge = std::make_unique<reports::Gauge>(*m_gaugeWindow);
    }
    if (done == 0)
        m_gauge->GaugeShow(QStringLiteral("Bitte warten .... Die Verarbeitung läuft!"), total, false);
    else
        m_gauge->GaugeSetPosition(done);
}

// ---- moving between lines ------------------------------------------------------------

void TBuchungen::gridRowChanged(int row)
{
    // Row changes before openRegister are ignored.
    if (m_model)
        m_actions.rowChosen(*m_model, row);
}

// ---- field events --------------------------------------------------------------------

FocusMove TBuchungen::leave(QWidget *field, LeftWith key)
{
    // The constructor's dispatch never sends the kind combo here, so every field that arrives is a
    // QLineEdit.
    auto *edit = static_cast<QLineEdit *>(field);
    // The reconciliation field is handled even when there is no line. Empty text passes no value,
    // as does text parseAmount cannot read. Afterwards the field shows the logic's value, whatever
    // was typed.
    if (edit == m_abstimmung) {
        const QString text = edit->text().trimmed();
        const std::optional<double> typed = text.isEmpty() ? std::nullopt : common::parseAmount(text);
        const FocusMove move = m_logic.leaveReconciliation(typed);
        m_abstimmung->setText(amountText(m_logic.reconciliation()));
        showBalances();
        return move;
    }
    // With no line, or a disabled field, the default FocusMove is returned and nothing is written.
    if (m_logic.status() == LineStatus::NoLine || !edit->isEnabled())
        return {};
    // What the field cannot hold stays typed, to be mended.
    if (edit == m_nummer && !m_logic.acceptsVoucherNumber(edit->text()))
        return {FocusTarget::Stay, true};
    // The typed text is written into the dataset field before the logic checks it.
    m_panel.commit(edit);
    FocusMove move;
    // A date leave and a plain field leave answer with a focus move. A voucher number leave keeps
    // the default move.
    if (edit == m_datum) {
        move = m_logic.leaveVoucherDate();
    } else if (edit == m_nummer) {
        m_logic.leaveVoucherNumber();
    } else {
        const LineControls c = m_logic.controls();
        move = m_editor.leave(m_panel.fieldOf(edit), key, c.newLine, c.saveLine);
    }
    // Balances are recomputed after every field leave, before the redraw.
    m_logic.UpdateSalden();
    showLine();
    return move;
}

FocusMove TBuchungen::leaveKindBox()
{
    // Nothing is done with no line, a disabled combo, or no item chosen (index -1).
    if (m_logic.status() == LineStatus::NoLine || !m_ea->isEnabled() || m_ea->currentIndex() < 0)
        return {};
    const QString code = kKindCodes.value(m_ea->currentIndex());
    store::DataSet &lines = m_logic.lines();
    // The dataset is put into edit only when the kind really changes. leaveKind runs in both
    // cases.
    if (lines.fieldByName(f::kEa).asString() != code) {
        m_editor.ensureEditing();
        lines.fieldByName(f::kEa).setString(code);
    }
    m_logic.leaveKind();
    m_logic.UpdateSalden();
    showLine();
    return {};
}

FocusMove TBuchungen::f9(QLineEdit *edit)
{
    // A disabled field, or the absence of a line, keeps the focus where it is.
    if (!edit->isEnabled() || m_logic.status() == LineStatus::NoLine)
        return {FocusTarget::Stay, false};
    m_panel.commit(edit);
    const FocusMove move = m_editor.f9(m_panel.fieldOf(edit));
    showLine();
    return move;
}

bool TBuchungen::eventFilter(QObject *watched, QEvent *event)
{
    // F5 takes over a template and F6 stores one. Both keys are consumed even when the logic
    // refuses, and the template grid is refreshed only on success.
    if (watched == m_line.text && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_F5 || key == Qt::Key_F6) {
            m_panel.commit(m_line.text);
            if (key == Qt::Key_F5 ? m_logic.takeOverTemplate() : m_logic.storeTemplate()) {
                if (m_templateModel)
                    m_templateModel->refresh();
                showLine();
            }
            return true;
        }
    }
    // The panel sees every event first. Only what it does not handle reaches QDialog.
    return m_panel.filter(watched, event) || QDialog::eventFilter(watched, event);
}

void TBuchungen::keyPressEvent(QKeyEvent *event)
{
    // F10 opens the additional voucher data, anywhere in the dialog.
    if (event->key() == Qt::Key_F10) {
        ZusatzdatenKey();
        return;
    }
    // Enter never ends the screen by accident: it moves on instead.
    if (isEnter(event)) {
        QWidget *focus = focusWidget();
        // In a field of the focus order, Enter means the default move from that field.
        if (focus && m_panel.order().contains(focus)) {
            m_panel.apply({}, focus);
            return;
        }
        // From the grid or a panel: into the first field the line allows.
        for (QWidget *field : m_panel.order()) {
            if (field->isEnabled()) {
                field->setFocus(Qt::TabFocusReason);
                return;
            }
        }
        // When no field is enabled, the focus goes to "neue Zeile".
        m_neu->setFocus(Qt::TabFocusReason);
        return;
    }
    QDialog::keyPressEvent(event);
}

// ---- buttons -------------------------------------------------------------------------

void TBuchungen::NeueZeileBtnClick()
{
    // Post first, so that the grid shows the posted line before the new one
    // (which lives in the editors until it is posted) begins.
    if (!m_actions.postBeforeNewLine())
        return;
    // The logic's answer names the field that starts the new line.
    const EventResult result = m_logic.newLine();
    m_actions.redraw();
    m_panel.apply(result.focus, nullptr);
}

void TBuchungen::SpeichernBtnClick()
{
    // LineActions posts the line and calls the redraw callbacks given in the constructor.
    m_actions.save();
}

void TBuchungen::LoeschenBtnClick()
{
    m_actions.remove();
}

void TBuchungen::DuplizierenBtnClick()
{
    // When the logic refuses to duplicate, only the line is redrawn.
    if (!m_logic.prepareDuplicate()) {
        showLine();
        return;
    }
    // A count of zero or less duplicates nothing but still redraws.
    const int copies = m_dialogs.askCopyCount();
    if (copies > 0) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        m_logic.duplicate(copies);
        QApplication::restoreOverrideCursor();
    }
    m_actions.redraw();
}

void TBuchungen::AufteilenBtnClick()
{
    // The split works on a posted line, so a line that cannot be posted keeps the focus in its
    // editors.
    const EventResult posted = m_logic.postLine();
    if (!posted.ok) {
        showLine();
        m_panel.apply(posted.focus, nullptr);
        return;
    }
    // The grid is redrawn after beginSplit even when it yields no source.
    const std::optional<SplitSource> source = beginSplit(m_logic);
    m_actions.redraw();
    if (!source)
        return;
    // m_splitRemembered outlives each split, so what one split keeps is there for the next. The
    // split dialogs are reparented to the form so they open over it.
    ScreenSplitDialogs splitDialogs(m_session, m_prompts, m_logic.sysLog(), m_look);
    VoucherSplit split(splitContextOf(m_logic), splitDialogs, m_splitRemembered);
    split.open(*source);
    TBelAufteilung form(split, m_dialogs, m_look, this);
    splitDialogs.setParent(&form);
    if (m_splitReceipt)
        form.setReceiptHook(m_splitReceipt);
    quendo::ui::PrepareForm(&form, m_look);
    form.exec();
    // endSplit runs with the source key after the form closes, whatever its result.
    endSplit(m_logic, source->key);
    m_actions.redraw();
}

void TBuchungen::ZusatzdatenKey()
{
    // Runs only when the logic allows it and a callback is set.
    if (m_logic.prepareAdditionalData() && m_logic.onAdditionalData)
        m_logic.onAdditionalData();
}

void TBuchungen::OKBtnClick()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // A false answer keeps the screen open and redraws it.
    const bool close = m_logic.ok();
    QApplication::restoreOverrideCursor();
    if (close) {
        QDialog::accept();
        return;
    }
    m_actions.redraw();
}

void TBuchungen::AbbruchBtnClick()
{
    // A false answer keeps the screen open and redraws it.
    if (m_logic.cancel()) {
        QDialog::reject();
        return;
    }
    m_actions.redraw();
}

// Escape and the window's close button ask as "Abb&ruch" does, so that no
// typed line is dropped without the question.
void TBuchungen::reject()
{
    AbbruchBtnClick();
}

} // namespace quendo::entry::ui
