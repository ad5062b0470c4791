/*
 * The split dialog lays out a grid of split lines, a line editor, a sums box and a button bar
 * around a VoucherSplit, sends each user action to the logic and then redraws. The EditorPanel
 * owns the line edits and calls leave and f9 when a field is left or F9 is pressed. LineActions
 * handles saving, deleting, posting before a new line and grid row choices in the same way as the
 * entry screen. After a logic call, showLine refreshes the editor, model, enabled states and sums,
 * and refreshGrid selects the current row again. ScreenSplitDialogs forwards the template prompts
 * to the entry dialogs.
 */
#include "tbelaufteilung.h"

#include "screenparts.h"
#include "splitlinesmodel.h"

#include "amounttext.h"
#include "app/dialogs.h"
#include "app/helpandsupport.h"
#include "app/sessioncontext.h"
#include "entry/dialogs/ui/entrydialogs.h"
#include "entry/dialogs/voucherdata.h"
#include "entry/linefields.h"
#include "ui/enterkey.h"
#include "ui/helpbutton.h"

#include <QApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTableView>
#include <QVBoxLayout>

namespace quendo::entry::ui {

namespace f = entry::fields;

namespace {

using quendo::ui::isEnter;

void colour(QLabel *label, const QColor &c)
{
    // WindowText is the palette role a QLabel draws its text with.
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, c);
    label->setPalette(p);
}

} // namespace

std::optional<QString> ScreenSplitDialogs::askTemplateName()
{
    // m_parent stays null until setParent is called.
    return dialogs::ui::askSplitTemplateName(m_session, m_prompts, m_look, m_parent);
}

std::optional<QString> ScreenSplitDialogs::chooseTemplate()
{
    return dialogs::ui::chooseSplitTemplate(m_session, m_prompts, m_sysLog, m_look, m_parent);
}

// Members are built in declaration order: the editor, then the panel that uses it, then the
// actions that use the panel. The Screen callbacks use m_model, which is created only in the body,
// so they must not run before it exists; the first call is the redraw at the end.
TBelAufteilung::TBelAufteilung(VoucherSplit &logic, app::Dialogs &dialogs, const quendo::ui::FormLook &look,
                               QWidget *parent)
    : QDialog(parent), m_logic(logic), m_dialogs(dialogs), m_editor(logic.lines(), logic.rules()),
      m_panel(*this, m_editor,
              {[this](QWidget *field, LeftWith key) { return leave(static_cast<QLineEdit *>(field), key); },
               [this](QLineEdit *edit) { return f9(edit); }}),
      m_actions(logic, m_panel, {[this] { m_model->refresh(); }, [this] { refreshGrid(); }, [this] { showLine(); }})
{
    setObjectName(QStringLiteral("BelAufteilung"));
    setModal(true);
    // No close box: the split ends only through its buttons.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setWindowTitle(m_logic.windowCaption());

    auto *header = new QLabel(m_logic.headerCaption(), this);
    header->setObjectName(QStringLiteral("KopfLabel"));
    QFont bold = header->font();
    bold.setBold(true);
    header->setFont(bold);

    m_grid = rowGrid(QStringLiteral("AufteilungGrid"), this);
    // Lines are coloured as a receipt when the source line's ea is "E".
    m_model = new SplitLinesModel(m_logic.lines(), m_logic.source().ea == QLatin1String("E"), this);
    m_grid->setModel(m_model);
    m_grid->horizontalHeader()->setSectionResizeMode(SplitLinesModel::Text, QHeaderView::Stretch);
    // Grid row changes go to rowChosen. Selections made by selectCurrentRow run under the busy
    // flag, so rowChosen returns early for them.
    connect(m_grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &current) { gridRowChanged(current.row()); });

    auto *middle = new QHBoxLayout;
    middle->addWidget(buildEditors(), 3);
    middle->addWidget(buildSums(), 1);

    auto *status = new QStatusBar(this);
    status->setSizeGripEnabled(false);
    const app::SessionContext &session = m_logic.session();
    m_countPane = new QLabel(status);
    m_countPane->setObjectName(QStringLiteral("ZeilenPane"));
    // The status bar holds four equal panes: client, user, fiscal year, then the line count.
    for (const QString &text :
         {QStringLiteral("Mandant: (") + session.clientNr + QStringLiteral(") ") + session.clientKbz, session.userKbz,
          session.hasFiscalYear() ? QStringLiteral("Geschäftsjahr: ") + session.fiscalYear
                                  : QStringLiteral("Geschäftsjahr nicht angelegt")})
        status->addWidget(new QLabel(text, status), 1);
    status->addWidget(m_countPane, 1);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(header);
    layout->addWidget(m_grid, 1);
    layout->addLayout(middle);
    layout->addWidget(buildButtons());
    layout->addWidget(status);

    auto *help = new QPushButton(QStringLiteral("&Hilfe"), this);
    help->setObjectName(QStringLiteral("HilfeBtn"));
    help->setAutoDefault(false);
    quendo::ui::connectHelp(help, this, app::topicPageName(kHelpTopic), look.programDir);
    // The help button goes into the bar's layout after Abbruch.
    m_abbruch->parentWidget()->layout()->addWidget(help);

    // Override cursors stack in Qt, so every busy(true) from the logic needs a matching
    // busy(false). The destructor clears the callback.
    m_logic.busy = [](bool on) {
        if (on)
            QApplication::setOverrideCursor(Qt::WaitCursor);
        else
            QApplication::restoreOverrideCursor();
    };
    // The first redraw selects the current row, fills the count pane, editor, enabled states and
    // sums.
    m_actions.redraw();
    resize(820, 560);
}

TBelAufteilung::~TBelAufteilung()
{
    m_logic.busy = {};
}

void TBelAufteilung::setReceiptHook(ReceiptHook hook)
{
    m_receipt = std::move(hook);
    showControls();
}

// ---- building ------------------------------------------------------------------------

QWidget *TBelAufteilung::buildEditors()
{
    auto *box = new QGroupBox(QStringLiteral("Aufteilungszeile"), this);
    m_line = m_panel.addLineEdits();
    // These are the fields the panel moves focus through, in this order; keyPressEvent treats only
    // them as fields.
    m_panel.setOrder({m_line.konto, m_line.kst, m_line.ktr, m_line.brutto, m_line.steuer, m_line.text});

    auto *grid = new QGridLayout(box);
    const auto label = [this](const QString &text, QWidget *buddy) { return m_panel.label(text, buddy); };
    m_panel.addKeyRows(grid, 0, 3);
    grid->addWidget(label(QStringLiteral("&Betrag"), m_line.brutto), 3, 0);
    grid->addWidget(m_line.brutto, 3, 1);
    grid->addWidget(label(QStringLiteral("&St. Schl."), m_line.steuer), 3, 2);
    grid->addWidget(m_line.steuer, 3, 3);
    grid->addLayout(m_panel.taxRow(), 4, 0, 1, 5);
    grid->addWidget(label(QStringLiteral("Beleg&text"), m_line.text), 5, 0);
    grid->addWidget(m_line.text, 5, 1, 1, 4);
    return box;
}

QWidget *TBelAufteilung::buildSums()
{
    auto *box = new QGroupBox(QStringLiteral("Summen dieser Belegaufteilung"), this);
    auto *grid = new QGridLayout(box);
    const auto amount = [this](const QString &name) { return amountLabel(name, this); };
    m_beleg = amount(QStringLiteral("BelegLabel"));
    m_ist = amount(QStringLiteral("IstLabel"));
    m_fehlbetrag = amount(QStringLiteral("FehlbetragLabel"));
    m_fehlbetragTitle = new QLabel(QStringLiteral("Fehlbetrag:"), this);
    m_fehlbetragTitle->setObjectName(QStringLiteral("FehlbetragTitel"));
    grid->addWidget(new QLabel(QStringLiteral("Beleg:"), this), 0, 0);
    grid->addWidget(m_beleg, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Ist:"), this), 1, 0);
    grid->addWidget(m_ist, 1, 1);
    grid->addWidget(m_fehlbetragTitle, 2, 0);
    grid->addWidget(m_fehlbetrag, 2, 1);
    grid->setRowStretch(3, 1);
    return box;
}

QWidget *TBelAufteilung::buildButtons()
{
    auto *bar = new QWidget(this);
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 0, 0);
    auto button = [&](const QString &text, const QString &name, void (TBelAufteilung::*slot)()) {
        auto *b = barButton(text, name, bar, this);
        connect(b, &QPushButton::clicked, this, slot);
        row->addWidget(b);
        return b;
    };
    m_neu =
        button(QStringLiteral("neue Zeile ..."), QStringLiteral("NeueZeileBtn"), &TBelAufteilung::NeueZeileBtnClick);
    m_speichern = button(QStringLiteral("Zeile speichern ..."), QStringLiteral("SpeichernBtn"),
                         &TBelAufteilung::SpeichernBtnClick);
    m_loeschen =
        button(QStringLiteral("Zeile löschen ..."), QStringLiteral("LoeschenBtn"), &TBelAufteilung::LoeschenBtnClick);
    m_quittung = button(QStringLiteral("Quittung"), QStringLiteral("QuittungBtn"), &TBelAufteilung::QuittungBtnClick);
    m_speichernAufteilung = button(QStringLiteral("Belegauft. speichern"), QStringLiteral("SpeichernAufteilungBtn"),
                                   &TBelAufteilung::SpeichernAufteilungBtnClick);
    m_ladenAufteilung = button(QStringLiteral("Belegauft. laden"), QStringLiteral("LadenAufteilungBtn"),
                               &TBelAufteilung::LadenAufteilungBtnClick);
    row->addStretch();
    m_ok = button(QStringLiteral("&OK"), QStringLiteral("OKBtn"), &TBelAufteilung::OKBtnClick);
    m_abbruch = button(QStringLiteral("Abb&ruch"), QStringLiteral("AbbruchBtn"), &TBelAufteilung::AbbruchBtnClick);
    m_panel.setFinishButtons(m_neu, m_speichern, m_ok);
    return bar;
}

// ---- showing -------------------------------------------------------------------------

void TBelAufteilung::refreshGrid()
{
    // true clears the grid selection when there is no current row, as for an unposted new line.
    m_actions.selectCurrentRow(m_grid, *m_model, true);
    m_countPane->setText(m_logic.lineCountPane());
}

void TBelAufteilung::showLine()
{
    const bool any = m_logic.hasLine();
    m_panel.show(any);
    m_model->refresh();
    showControls();
    showSums();
}

void TBelAufteilung::showControls()
{
    // Fields need a line and a logic that is not inert. The tax key also needs kz4 and the account
    // kto. New line and template loading need only a logic that is not inert. The receipt button
    // also needs a hook.
    const bool any = m_logic.hasLine() && !m_logic.inert();
    const LineSwitches &s = m_logic.switches();
    m_line.brutto->setEnabled(any);
    m_line.text->setEnabled(any);
    m_line.steuer->setEnabled(any && s.kz4);
    m_line.konto->setEnabled(any && s.kto);
    m_line.kst->setEnabled(any && m_logic.rules().costCentreEnabled());
    m_line.ktr->setEnabled(any && m_logic.rules().costUnitEnabled());
    m_neu->setEnabled(!m_logic.inert());
    m_speichern->setEnabled(any);
    m_loeschen->setEnabled(any);
    m_quittung->setEnabled(any && bool(m_receipt));
    m_speichernAufteilung->setEnabled(any);
    m_ladenAufteilung->setEnabled(!m_logic.inert());
    m_countPane->setText(m_logic.lineCountPane());
}

void TBelAufteilung::showSums()
{
    const SplitSums &s = m_logic.sums();
    m_beleg->setText(amountText(s.beleg.value()));
    m_ist->setText(amountText(s.ist.value()));
    m_fehlbetrag->setText(amountText(s.fehlbetrag.value()));
    // The difference and its title turn red together whenever the sums do not match.
    const QColor c = s.matches ? QColor(Qt::black) : QColor(Qt::red);
    colour(m_fehlbetrag, c);
    colour(m_fehlbetragTitle, c);
}

// ---- moving between lines ------------------------------------------------------------

void TBelAufteilung::gridRowChanged(int row)
{
    m_actions.rowChosen(*m_model, row);
}

// ---- field events --------------------------------------------------------------------

// A changed amount counts in the sums at once.
bool TBelAufteilung::commit(QLineEdit *edit)
{
    // Without a line, or when the panel refuses the value, nothing is committed. Only an amount
    // change recomputes the sums here.
    if (!m_logic.hasLine() || !m_panel.commit(edit))
        return false;
    if (edit == m_line.brutto)
        m_logic.UpdateSalden();
    return true;
}

FocusMove TBelAufteilung::leave(QLineEdit *edit, LeftWith key)
{
    // A disabled field or no line gives a default move and changes nothing. Otherwise the field is
    // committed, the editor picks the next focus from the key and the states of new and save, and
    // the sums and screen are redrawn.
    if (!m_logic.hasLine() || !edit->isEnabled())
        return {};
    commit(edit);
    const FocusMove move = m_editor.leave(m_panel.fieldOf(edit), key, m_neu->isEnabled(), m_speichern->isEnabled());
    m_logic.UpdateSalden();
    showLine();
    return move;
}

FocusMove TBelAufteilung::f9(QLineEdit *edit)
{
    // Focus stays on the field when F9 cannot apply.
    if (!edit->isEnabled() || !m_logic.hasLine())
        return {FocusTarget::Stay, false};
    commit(edit);
    const FocusMove move = m_editor.f9(m_panel.fieldOf(edit));
    showLine();
    return move;
}

bool TBelAufteilung::eventFilter(QObject *watched, QEvent *event)
{
    // The panel handles the fields' and bar buttons' events first; anything it leaves goes to
    // QDialog.
    return m_panel.filter(watched, event) || QDialog::eventFilter(watched, event);
}

void TBelAufteilung::keyPressEvent(QKeyEvent *event)
{
    // F10 opens the additional data of the split line.
    if (event->key() == Qt::Key_F10) {
        ZusatzdatenKey();
        return;
    }
    // Enter never reaches QDialog, so no default button fires. It applies the default focus move
    // from the focused field only when that is one of the panel's fields.
    if (isEnter(event)) {
        QWidget *focus = focusWidget();
        m_panel.apply({}, focus && m_panel.order().contains(focus) ? focus : nullptr);
        return;
    }
    QDialog::keyPressEvent(event);
}

// Escape and the window manager cannot end the split; only its buttons can.
void TBelAufteilung::reject() {}

// ---- buttons -------------------------------------------------------------------------

void TBelAufteilung::NeueZeileBtnClick()
{
    // A pending line is posted first; if that is refused, no new line starts.
    if (!m_actions.postBeforeNewLine())
        return;
    const EventResult result = m_logic.newLine();
    m_actions.redraw();
    // A refusal whose focus target is Default leaves focus where it is.
    if (result.ok || result.focus.target != FocusTarget::Default)
        m_panel.apply(result.focus, nullptr);
}

void TBelAufteilung::SpeichernBtnClick()
{
    m_actions.save();
}

void TBelAufteilung::LoeschenBtnClick()
{
    m_actions.remove();
}

void TBelAufteilung::QuittungBtnClick()
{
    if (!m_receipt)
        return;
    // The line is posted before the hook runs, so the receipt prints stored values; the hook runs
    // only if a line is still current.
    const EventResult posted = m_logic.postLine();
    m_actions.redraw();
    if (!posted.ok) {
        m_panel.apply(posted.focus, nullptr);
        return;
    }
    if (m_logic.hasLine())
        m_receipt(m_logic.lines(), m_logic.source());
}

void TBelAufteilung::SpeichernAufteilungBtnClick()
{
    m_logic.storeTemplate();
    m_actions.redraw();
}

void TBelAufteilung::LadenAufteilungBtnClick()
{
    m_logic.loadTemplate();
    m_actions.redraw();
}

void TBelAufteilung::ZusatzdatenKey()
{
    // The logic may decline, and then no dialog opens.
    if (!m_logic.prepareAdditionalData())
        return;
    dialogs::editVoucherData(m_logic.lines(), dialogs::VoucherData::splitCaption(), m_logic.source().belegdatum,
                             m_dialogs);
    showLine();
}

void TBelAufteilung::OKBtnClick()
{
    // The dialog closes only when the logic accepts. Otherwise the screen redraws and, if a line
    // is still in edit, focus goes to the amount.
    if (m_logic.ok()) {
        QDialog::accept();
        return;
    }
    m_actions.redraw();
    if (m_logic.hasLine() && m_logic.lines().state() != store::DataSetState::Browse)
        m_line.brutto->setFocus();
}

void TBelAufteilung::AbbruchBtnClick()
{
    // When the logic declines to cancel, the dialog stays open and shows the logic's current
    // state.
    if (m_logic.cancel()) {
        QDialog::done(QDialog::Rejected);
        return;
    }
    m_actions.redraw();
}

} // namespace quendo::entry::ui
