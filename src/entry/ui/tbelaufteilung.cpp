#include "tbelaufteilung.h"

#include "busyscope.h"
#include "splitlinesmodel.h"

#include "amounttext.h"
#include "app/dialogs.h"
#include "app/helpandsupport.h"
#include "app/sessioncontext.h"
#include "app/ui/enterkey.h"
#include "app/ui/helpbutton.h"
#include "common/money.h"
#include "entry/dialogs/ui/entrydialogs.h"
#include "entry/dialogs/voucherdata.h"
#include "entry/fieldlimits.h"
#include "entry/linefields.h"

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
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, c);
    label->setPalette(p);
}

} // namespace

std::optional<QString> ScreenSplitDialogs::askTemplateName()
{
    return dialogs::ui::askSplitTemplateName(m_session, m_prompts, m_look, m_parent);
}

std::optional<QString> ScreenSplitDialogs::chooseTemplate()
{
    return dialogs::ui::chooseSplitTemplate(m_session, m_prompts, m_sysLog, m_look, m_parent);
}

TBelAufteilung::TBelAufteilung(VoucherSplit &logic, app::Dialogs &dialogs, const quendo::ui::FormLook &look,
                               QWidget *parent)
    : QDialog(parent), m_logic(logic), m_dialogs(dialogs)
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

    m_grid = new QTableView(this);
    m_grid->setObjectName(QStringLiteral("AufteilungGrid"));
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->verticalHeader()->hide();
    m_grid->verticalHeader()->setDefaultSectionSize(20);
    m_model = new SplitLinesModel(m_logic.lines(), m_logic.source().ea == QLatin1String("E"), this);
    m_grid->setModel(m_model);
    m_grid->horizontalHeader()->setSectionResizeMode(SplitLinesModel::Text, QHeaderView::Stretch);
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
    m_abbruch->parentWidget()->layout()->addWidget(help);

    m_logic.busy = [](bool on) {
        if (on)
            QApplication::setOverrideCursor(Qt::WaitCursor);
        else
            QApplication::restoreOverrideCursor();
    };
    refreshGrid();
    showLine();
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

QLineEdit *TBelAufteilung::addEdit(const QString &objectName, InputField filter, bool hasFilter)
{
    auto *edit = new QLineEdit(this);
    edit->setObjectName(objectName);
    if (hasFilter)
        m_filters.insert(edit, filter);
    edit->installEventFilter(this);
    return edit;
}

QWidget *TBelAufteilung::buildEditors()
{
    auto *box = new QGroupBox(QStringLiteral("Aufteilungszeile"), this);
    m_konto = addEdit(QStringLiteral("KontoEdit"), InputField::Account);
    m_kst = addEdit(QStringLiteral("KstEdit"), InputField::CostCentre);
    m_ktr = addEdit(QStringLiteral("KtrEdit"), InputField::CostUnit);
    m_brutto = addEdit(QStringLiteral("BruttoDBEdit"), InputField::Gross);
    m_steuer = addEdit(QStringLiteral("MwstSchlEdit"), InputField::TaxKey);
    m_text = addEdit(QStringLiteral("BuchungstextEdit"), InputField::VoucherNumber, false);
    m_text->setMaxLength(lineTextWidth());
    m_netto = new QLineEdit(this);
    m_satz = new QLineEdit(this);
    m_betrag = new QLineEdit(this);
    for (QLineEdit *shown : {m_netto, m_satz, m_betrag}) {
        shown->setReadOnly(true);
        shown->setFocusPolicy(Qt::NoFocus);
    }
    for (QLineEdit *amount : {m_brutto, m_netto, m_satz, m_betrag})
        amount->setAlignment(Qt::AlignRight);
    m_kontoHint = new QLabel(this);
    m_kstHint = new QLabel(this);
    m_ktrHint = new QLabel(this);
    m_fieldOf = {{m_brutto, f::kBrutto}, {m_steuer, f::kMwstSchl}, {m_konto, f::kKtoNr},
                 {m_kst, f::kKstNr},     {m_ktr, f::kI2},          {m_text, f::kText},
                 {m_netto, f::kNetto},   {m_satz, f::kMwstSatz},   {m_betrag, f::kMwstBetrag}};
    m_order = {m_konto, m_kst, m_ktr, m_brutto, m_steuer, m_text};

    auto *grid = new QGridLayout(box);
    auto label = [this](const QString &text, QWidget *buddy) {
        auto *l = new QLabel(text, this);
        l->setBuddy(buddy);
        return l;
    };
    grid->addWidget(label(QStringLiteral("&Konto"), m_konto), 0, 0);
    grid->addWidget(m_konto, 0, 1);
    grid->addWidget(m_kontoHint, 0, 2, 1, 3);
    grid->addWidget(label(QStringLiteral("Kost&enstelle"), m_kst), 1, 0);
    grid->addWidget(m_kst, 1, 1);
    grid->addWidget(m_kstHint, 1, 2, 1, 3);
    grid->addWidget(label(QStringLiteral("Kostentr&äger"), m_ktr), 2, 0);
    grid->addWidget(m_ktr, 2, 1);
    grid->addWidget(m_ktrHint, 2, 2, 1, 3);
    grid->addWidget(label(QStringLiteral("&Betrag"), m_brutto), 3, 0);
    grid->addWidget(m_brutto, 3, 1);
    grid->addWidget(label(QStringLiteral("&St. Schl."), m_steuer), 3, 2);
    grid->addWidget(m_steuer, 3, 3);
    auto *tax = new QHBoxLayout;
    tax->addWidget(new QLabel(QStringLiteral("%"), this));
    tax->addWidget(m_satz);
    tax->addWidget(new QLabel(QStringLiteral("Netto"), this));
    tax->addWidget(m_netto);
    tax->addWidget(new QLabel(QStringLiteral("MwSt."), this));
    tax->addWidget(m_betrag);
    grid->addLayout(tax, 4, 0, 1, 5);
    grid->addWidget(label(QStringLiteral("Beleg&text"), m_text), 5, 0);
    grid->addWidget(m_text, 5, 1, 1, 4);
    return box;
}

QWidget *TBelAufteilung::buildSums()
{
    auto *box = new QGroupBox(QStringLiteral("Summen dieser Belegaufteilung"), this);
    auto *grid = new QGridLayout(box);
    auto amount = [this](const QString &name) {
        auto *l = new QLabel(QStringLiteral("0,00"), this);
        l->setObjectName(name);
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        l->setFrameShape(QFrame::StyledPanel);
        l->setMinimumWidth(100);
        return l;
    };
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
        auto *b = new QPushButton(text, bar);
        b->setObjectName(name);
        b->setAutoDefault(false);
        b->installEventFilter(this);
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
    return bar;
}

// ---- showing -------------------------------------------------------------------------

void TBelAufteilung::refreshGrid()
{
    {
        const BusyScope busy(m_busy);
        m_model->refresh();
        const int row = m_model->currentRow();
        if (row >= 0) {
            m_grid->selectRow(row);
            m_grid->scrollTo(m_model->index(row, 0));
        } else {
            m_grid->clearSelection();
        }
    }
    m_countPane->setText(m_logic.lineCountPane());
}

void TBelAufteilung::showLine()
{
    store::DataSet &lines = m_logic.lines();
    const bool any = m_logic.hasLine();
    for (auto it = m_fieldOf.cbegin(); it != m_fieldOf.cend(); ++it) {
        QLineEdit *edit = it.key();
        if (!any) {
            edit->clear();
            continue;
        }
        store::Field field = lines.fieldByName(it.value());
        if (edit == m_brutto || edit == m_netto || edit == m_satz || edit == m_betrag)
            edit->setText(field.isNull() ? QString() : amountText(field.asFloat()));
        else
            edit->setText(field.asString());
    }
    LineRules &rules = m_logic.rules();
    m_kontoHint->setText(any ? rules.accountHint() : QString());
    m_kstHint->setText(any ? rules.costCentreHint() : QString());
    m_ktrHint->setText(any ? rules.costUnitHint() : QString());
    m_model->refresh();
    showControls();
    showSums();
}

void TBelAufteilung::showControls()
{
    const bool any = m_logic.hasLine() && !m_logic.inert();
    const LineSwitches &s = m_logic.switches();
    m_brutto->setEnabled(any);
    m_text->setEnabled(any);
    m_steuer->setEnabled(any && s.kz4);
    m_konto->setEnabled(any && s.kto);
    m_kst->setEnabled(any && m_logic.rules().costCentreEnabled());
    m_ktr->setEnabled(any && m_logic.rules().costUnitEnabled());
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
    const QColor c = s.matches ? QColor(Qt::black) : QColor(Qt::red);
    colour(m_fehlbetrag, c);
    colour(m_fehlbetragTitle, c);
}

// ---- moving between lines ------------------------------------------------------------

void TBelAufteilung::gridRowChanged(int row)
{
    if (m_busy || row < 0)
        return;
    store::DataSet &lines = m_logic.lines();
    if (lines.state() != store::DataSetState::Browse) {
        if (m_model->currentRow() == row)
            return;
        const EventResult posted = m_logic.postLine();
        if (!posted.ok) {
            refreshGrid();
            apply(posted.focus, nullptr);
            return;
        }
        m_model->refresh();
    }
    m_model->moveTo(row);
    m_logic.lineBecameCurrent();
    showLine();
}

// ---- field events --------------------------------------------------------------------

void TBelAufteilung::ensureEditing()
{
    store::DataSet &lines = m_logic.lines();
    if (lines.state() == store::DataSetState::Browse && !lines.isEmpty())
        lines.edit();
}

bool TBelAufteilung::commit(QLineEdit *edit)
{
    const QString field = m_fieldOf.value(edit);
    if (field.isEmpty() || !edit->isEnabled() || !m_logic.hasLine())
        return false;
    store::DataSet &lines = m_logic.lines();
    store::Field current = lines.fieldByName(field);
    const QString text = edit->text().trimmed();
    if (edit == m_brutto) {
        const std::optional<double> typed = text.isEmpty() ? std::nullopt : common::parseAmount(text);
        if (!text.isEmpty() && !typed)
            return false;
        if (typed ? (!current.isNull() && current.asFloat() == *typed) : current.isNull())
            return false;
        ensureEditing();
        if (typed)
            lines.fieldByName(field).setFloat(*typed);
        else
            lines.fieldByName(field).setString(QString());
        // A changed amount counts in the sums at once.
        m_logic.UpdateSalden();
        return true;
    }
    if (current.asString() == text)
        return false;
    ensureEditing();
    lines.fieldByName(field).setString(text);
    return true;
}

FocusMove TBelAufteilung::leave(QLineEdit *edit, LeftWith key)
{
    if (!m_logic.hasLine() || !edit->isEnabled())
        return {};
    commit(edit);
    LineRules &rules = m_logic.rules();
    FocusMove move;
    if (edit == m_brutto)
        move = rules.leaveGross();
    else if (edit == m_steuer)
        move = rules.leaveTaxKey();
    else if (edit == m_konto)
        move = rules.leaveAccount(key);
    else if (edit == m_kst)
        move = rules.leaveCostCentre();
    else if (edit == m_ktr)
        move = rules.leaveCostUnit();
    else if (edit == m_text)
        move = rules.leaveText(key, m_neu->isEnabled(), m_speichern->isEnabled());
    m_logic.UpdateSalden();
    showLine();
    return move;
}

FocusMove TBelAufteilung::f9(QLineEdit *edit)
{
    if (!edit->isEnabled() || !m_logic.hasLine())
        return {FocusTarget::Stay, false};
    commit(edit);
    LineRules &rules = m_logic.rules();
    FocusMove move{FocusTarget::Stay, false};
    if (edit == m_steuer)
        move = rules.taxKeyF9();
    else if (edit == m_konto)
        move = rules.accountF9();
    else if (edit == m_kst)
        move = rules.costCentreF9();
    else if (edit == m_ktr)
        move = rules.costUnitF9();
    showLine();
    return move;
}

QWidget *TBelAufteilung::target(FocusTarget t) const
{
    switch (t) {
    case FocusTarget::Gross:
        return m_brutto;
    case FocusTarget::TaxKey:
        return m_steuer;
    case FocusTarget::Account:
        return m_konto;
    case FocusTarget::CostCentre:
        return m_kst;
    case FocusTarget::CostUnit:
        return m_ktr;
    case FocusTarget::Text:
        return m_text;
    case FocusTarget::NewLineButton:
        return m_neu;
    case FocusTarget::SaveLineButton:
        return m_speichern;
    default:
        break;
    }
    return nullptr;
}

QWidget *TBelAufteilung::nextInOrder(QWidget *from) const
{
    const int at = static_cast<int>(m_order.indexOf(from));
    for (int i = at + 1; i < m_order.size(); ++i)
        if (m_order.at(i)->isEnabled())
            return m_order.at(i);
    if (m_neu->isEnabled())
        return m_neu;
    return m_speichern->isEnabled() ? m_speichern : m_ok;
}

void TBelAufteilung::apply(const FocusMove &move, QWidget *from)
{
    QWidget *to = nullptr;
    if (move.target == FocusTarget::Stay)
        to = from;
    else if (move.target == FocusTarget::Default)
        to = from ? nextInOrder(from) : nullptr;
    else
        to = target(move.target);
    if (!to || !to->isEnabled())
        to = from && from->isEnabled() ? nextInOrder(from) : (m_neu->isEnabled() ? m_neu : m_ok);
    to->setFocus(Qt::TabFocusReason);
    if (auto *edit = qobject_cast<QLineEdit *>(to))
        if (move.selectText || move.target == FocusTarget::Default)
            edit->selectAll();
}

bool TBelAufteilung::eventFilter(QObject *watched, QEvent *event)
{
    auto *edit = qobject_cast<QLineEdit *>(watched);
    if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (auto *button = qobject_cast<QPushButton *>(watched)) {
            if (isEnter(key)) {
                button->click();
                return true;
            }
            return false;
        }
        if (!edit)
            return QDialog::eventFilter(watched, event);
        const bool forward = (isEnter(key) || key->key() == Qt::Key_Tab) && key->modifiers() == Qt::NoModifier;
        if (forward && !m_busy) {
            const BusyScope busy(m_busy);
            apply(leave(edit, LeftWith::EnterOrTab), edit);
            return true;
        }
        if (key->key() == Qt::Key_F9) {
            const BusyScope busy(m_busy);
            apply(f9(edit), edit);
            return true;
        }
        if (m_filters.contains(edit) && !key->text().isEmpty() && key->text().at(0).isPrint()) {
            for (const QChar c : key->text())
                if (!m_logic.rules().acceptsCharacter(m_filters.value(edit), c))
                    return true;
        }
    } else if (event->type() == QEvent::FocusOut && edit && !m_busy) {
        auto *focus = static_cast<QFocusEvent *>(event);
        if (focus->reason() != Qt::PopupFocusReason && focus->reason() != Qt::ActiveWindowFocusReason) {
            const BusyScope busy(m_busy);
            const FocusMove move = leave(edit, LeftWith::Other);
            if (move.target != FocusTarget::Default)
                apply(move, edit);
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TBelAufteilung::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_F10) {
        ZusatzdatenKey();
        return;
    }
    if (isEnter(event)) {
        QWidget *focus = focusWidget();
        apply({}, focus && m_order.contains(focus) ? focus : nullptr);
        return;
    }
    QDialog::keyPressEvent(event);
}

// Escape and the window manager cannot end the split; only its buttons can.
void TBelAufteilung::reject() {}

// ---- buttons -------------------------------------------------------------------------

void TBelAufteilung::NeueZeileBtnClick()
{
    if (m_logic.lines().state() != store::DataSetState::Browse) {
        const EventResult posted = m_logic.postLine();
        if (!posted.ok) {
            showLine();
            apply(posted.focus, nullptr);
            return;
        }
        refreshGrid();
    }
    const EventResult result = m_logic.newLine();
    refreshGrid();
    showLine();
    if (result.ok || result.focus.target != FocusTarget::Default)
        apply(result.focus, nullptr);
}

void TBelAufteilung::SpeichernBtnClick()
{
    const EventResult result = m_logic.postLine();
    refreshGrid();
    showLine();
    if (!result.ok)
        apply(result.focus, nullptr);
}

void TBelAufteilung::LoeschenBtnClick()
{
    m_logic.deleteLine();
    refreshGrid();
    showLine();
}

void TBelAufteilung::QuittungBtnClick()
{
    if (!m_receipt)
        return;
    const EventResult posted = m_logic.postLine();
    refreshGrid();
    showLine();
    if (!posted.ok) {
        apply(posted.focus, nullptr);
        return;
    }
    if (m_logic.hasLine())
        m_receipt(m_logic.lines(), m_logic.source());
}

void TBelAufteilung::SpeichernAufteilungBtnClick()
{
    m_logic.storeTemplate();
    refreshGrid();
    showLine();
}

void TBelAufteilung::LadenAufteilungBtnClick()
{
    m_logic.loadTemplate();
    refreshGrid();
    showLine();
}

void TBelAufteilung::ZusatzdatenKey()
{
    if (!m_logic.prepareAdditionalData())
        return;
    dialogs::editVoucherData(m_logic.lines(), dialogs::VoucherData::splitCaption(), m_logic.source().belegdatum,
                             m_dialogs);
    showLine();
}

void TBelAufteilung::OKBtnClick()
{
    if (m_logic.ok()) {
        QDialog::accept();
        return;
    }
    refreshGrid();
    showLine();
    if (m_logic.hasLine() && m_logic.lines().state() != store::DataSetState::Browse)
        m_brutto->setFocus();
}

void TBelAufteilung::AbbruchBtnClick()
{
    if (m_logic.cancel()) {
        QDialog::done(QDialog::Rejected);
        return;
    }
    refreshGrid();
    showLine();
}

} // namespace quendo::entry::ui
