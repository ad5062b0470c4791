/*
 * Applies the rules of a cash or split line while it is being edited. It filters input characters,
 * handles the gross amount with its scaling and limit, looks up tax keys and computes tax, and
 * checks accounts, cost centres and cost units with their choice dialogs. It also runs the checks
 * before a line is posted. Handlers read and write the current row of m_lines, putting it into
 * edit first, and return a FocusMove that tells the screen where focus goes next. m_switches turns
 * whole rules on or off, and m_memory keeps the last gross amount, kind and account so a handler
 * can tell whether a value changed.
 */
#include "linerules.h"

#include "linefields.h"
#include "referencelists.h"

#include "app/dialogs.h"
#include "app/prompts.h"
#include "app/sessioncontext.h"
#include "common/money.h"
#include "store/dataset.h"

namespace quendo::entry {

namespace f = fields;

namespace {

bool isZeroNumber(const QString &text)
{
    // True for any text that parses as the integer 0, such as "000" or " 0 ". Empty or non-numeric
    // text fails to parse and gives false.
    bool ok = false;
    const qint64 n = text.trimmed().toLongLong(&ok);
    return ok && n == 0;
}

bool emptyOrZero(const QString &text)
{
    // Unlike isZeroNumber, only a literal "0" counts, so "00" is neither empty nor zero here.
    return text.trimmed().isEmpty() || text.trimmed() == QLatin1String("0");
}

// Account class from the account type; other types leave it as it is.
std::optional<QString> accountClass(const QString &ktoArt)
{
    if (ktoArt == QLatin1String("00"))
        return QStringLiteral("S");
    if (ktoArt == QLatin1String("01"))
        return QStringLiteral("D");
    if (ktoArt == QLatin1String("02"))
        return QStringLiteral("K");
    return std::nullopt;
}

bool isTesmoTextAccount(const QString &ktoNr)
{
    // For example "91234567" qualifies, but "9123" and "81234567" do not.
    return ktoNr.size() == 8 && ktoNr.startsWith(QLatin1Char('9'));
}

} // namespace

LineRules::LineRules(store::DataSet &lines, const ReferenceLists &lists, const LineSwitches &switches,
                     app::Prompts &prompts, app::Dialogs &dialogs, LineScreen screen)
    : m_lines(lines), m_lists(lists), m_switches(switches), m_prompts(prompts), m_dialogs(dialogs), m_screen(screen)
{
}

bool LineRules::acceptsCharacter(InputField field, QChar c) const
{
    // Control characters below space, and DEL, always pass, so editing keys such as backspace keep
    // working in every field.
    if (c.unicode() < 0x20 || c.unicode() == 0x7f)
        return true;
    switch (field) {
    case InputField::TaxKey:
        // The tax key field takes any printable character; leaveTaxKey judges the text later.
        return true;
    case InputField::Gross:
    case InputField::Reconciliation:
        if (c == QLatin1Char('-'))
            return true;
        // A comma is allowed only while the kz1 switch is off.
        if (c == QLatin1Char(','))
            return !m_switches.kz1;
        return c >= QLatin1Char('0') && c <= QLatin1Char('9');
    default:
        return c >= QLatin1Char('0') && c <= QLatin1Char('9');
    }
}

bool LineRules::editing() const
{
    const auto s = m_lines.state();
    return s == store::DataSetState::Edit || s == store::DataSetState::Insert;
}

void LineRules::ensureEditing()
{
    if (!editing())
        m_lines.edit();
}

QString LineRules::text(const QString &field) const
{
    // fieldByName is non-const, so this const reader casts the const away and only calls asString.
    return const_cast<store::DataSet &>(m_lines).fieldByName(field).asString();
}

void LineRules::setText(const QString &field, const QString &value)
{
    ensureEditing();
    m_lines.fieldByName(field).setString(value);
}

QString LineRules::taxKind() const
{
    const QString kind = m_fixedKind.isEmpty() ? text(f::kEa) : m_fixedKind;
    // A fixed kind, when set, overrides the row's EA field. "E" maps to "U", and anything else,
    // including empty, maps to "V".
    return kind == QLatin1String("E") ? QStringLiteral("U") : QStringLiteral("V");
}

FocusMove LineRules::fail(const QString &message, FocusTarget target, bool select)
{
    m_prompts.information(message);
    return {target, select};
}

// ---- amount, kind, tax ----------------------------------------------------------

FocusMove LineRules::leaveGross()
{
    store::Field brutto = m_lines.fieldByName(f::kBrutto);
    // An empty gross field is left untouched and nothing is recalculated.
    if (brutto.isNull())
        return {};
    double value = brutto.asFloat();
    // A value counts as changed when none is remembered or it differs from memory. With kz1 on, a
    // changed value is divided by 100 (typed 1250 becomes 12.50), while a remembered value is
    // never divided twice.
    const bool changed = !m_memory.amount || value != *m_memory.amount;
    if (m_switches.kz1 && changed)
        value /= 100.0;
    value = common::roundR(value);
    ensureEditing();
    // An amount over the limit restores the remembered value (0 when none), reports the balances
    // as changed, and keeps focus on the field with its text selected.
    if (!common::amountWithinLimit(value)) {
        m_lines.fieldByName(f::kBrutto).setFloat(m_memory.amount.value_or(0.0));
        if (onBalancesChanged)
            onBalancesChanged();
        return fail(common::amountTooLargeMessage(), FocusTarget::Stay, true);
    }
    m_lines.fieldByName(f::kBrutto).setFloat(value);
    // Balances are recomputed only when the rounded value differs from memory.
    if ((!m_memory.amount || value != *m_memory.amount) && onBalancesChanged)
        onBalancesChanged();
    m_memory.amount = value;
    // Memory is updated before the tax is recomputed from the new gross.
    CalcTax();
    return {};
}

void LineRules::leaveKind()
{
    const QString kind = text(f::kEa);
    if (kind != m_memory.kind) {
        // The old key belongs to the other kind; its code goes with it.
        clearTax(true);
        CalcTax();
    }
    m_memory.kind = kind;
    // Balance listeners are told after every leave, whether or not the kind changed.
    if (onBalancesChanged)
        onBalancesChanged();
}

void LineRules::clearTax(bool clearA2)
{
    ensureEditing();
    m_lines.fieldByName(f::kI1).clear();
    for (const QString &name : {f::kMwstSatz, f::kMwstBetrag, f::kMwstSatzA, f::kMwstBetragA})
        m_lines.fieldByName(name).setFloat(0.0);
    // Key fields get "0" rather than empty text, keeping orZero's rule.
    m_lines.fieldByName(f::kMwstSchl).setString(QStringLiteral("0"));
    m_lines.fieldByName(f::kMwstKto).setString(QStringLiteral("0"));
    if (clearA2)
        m_lines.fieldByName(f::kA2).clear();
}

void LineRules::applyTax(const QString &intNr, const QString &nummer, double rate, double share, const QString &account,
                         const QString &code)
{
    ensureEditing();
    m_lines.fieldByName(f::kI1).setString(intNr);
    m_lines.fieldByName(f::kMwstSchl).setString(orZero(nummer));
    m_lines.fieldByName(f::kMwstSatz).setFloat(rate);
    m_lines.fieldByName(f::kMwstSatzA).setFloat(share);
    m_lines.fieldByName(f::kMwstKto).setString(orZero(account));
    m_lines.fieldByName(f::kA2).setString(code);
    // The newly applied rate and share take effect at once on net and tax.
    CalcTax();
}

FocusMove LineRules::leaveTaxKey()
{
    // Without kz4, leaving the tax key runs no rule at all.
    if (!m_switches.kz4)
        return {};
    const QString typed = text(f::kMwstSchl).trimmed();
    // An empty key keeps focus on the field, with its text selected.
    if (typed.isEmpty())
        return {FocusTarget::Stay, true};
    bool ok = false;
    const qint64 key = typed.toLongLong(&ok);
    if (!ok) {
        // Non-numeric text such as "7a" is reported as an error, and focus stays on the field.
        m_prompts.error(QStringLiteral("'%1' ist keine gültige ganze Zahl.").arg(typed));
        return {FocusTarget::Stay, true};
    }
    if (key != 0) {
        // The key is looked up as its normalised number among the current kind's entries, so a
        // typed "007" is looked up as "7".
        if (const TaxEntry *tax = m_lists.taxByNumber(QString::number(key), taxKind())) {
            applyTax(tax->intNr, tax->nummer, tax->n1, tax->n2, tax->stKtoNr, tax->a1);
            return {};
        }
        m_prompts.information(QStringLiteral("Der eingegebene Steuerschlüssel ist ungültig ..."));
    }
    // Key 0, or an unknown key after its message, removes the tax. Net then equals gross, and the
    // row is already in edit through clearTax.
    clearTax(true);
    m_lines.fieldByName(f::kNetto).setFloat(m_lines.fieldByName(f::kBrutto).asFloat());
    return {};
}

FocusMove LineRules::taxKeyF9()
{
    if (!m_switches.kz4)
        return {};
    if (m_screen == LineScreen::Entry) {
        const QString kind = text(f::kEa);
        // On the entry screen the kind must be E or A first, because taxKind decides which list is
        // offered; otherwise focus goes to the kind field.
        if (kind != QLatin1String("E") && kind != QLatin1String("A"))
            return fail(QStringLiteral("Die Erfassungsart ist undefiniert ..."), FocusTarget::Kind, false);
    }
    app::ChosenTax chosen;
    if (m_dialogs.chooseTaxKey(taxKind(), text(f::kMwstSchl), chosen))
        applyTax(chosen.intNr, chosen.nummer, chosen.n1, chosen.n2, chosen.stKtoNr, chosen.a1);
    // Focus returns to the tax key whether or not a choice was made.
    return {FocusTarget::TaxKey, false};
}

void LineRules::CalcTax()
{
    const auto noTax = [this] {
        m_lines.fieldByName(f::kNetto).setFloat(m_lines.fieldByName(f::kBrutto).asFloat());
        m_lines.fieldByName(f::kMwstSchl).setString(QStringLiteral("0"));
        for (const QString &name : {f::kMwstSatz, f::kMwstBetrag, f::kMwstSatzA, f::kMwstBetragA})
            m_lines.fieldByName(name).setFloat(0.0);
    };
    // Without kz4 every line is tax-free: net equals gross and the tax fields are zero.
    if (!m_switches.kz4) {
        ensureEditing();
        noTax();
        return;
    }
    const QString i1 = text(f::kI1);
    if (i1.isEmpty()) {
        // With no I1, the tax is cleared only while the row is in edit; a browsed row is not
        // touched.
        if (editing())
            noTax();
        return;
    }
    // Nothing is recalculated when I1 has no entry for the current kind or the row is not in edit.
    // A zero gross also leaves the fields as they are.
    if (!m_lists.taxByIntNr(i1, taxKind()) || !editing())
        return;
    const double b = m_lines.fieldByName(f::kBrutto).asFloat();
    if (b == 0.0)
        return;
    const double p = m_lines.fieldByName(f::kMwstSatz).asFloat();
    const double a = m_lines.fieldByName(f::kMwstSatzA).asFloat();
    using common::roundR;
    // Example: gross 119 at rate 19 gives net 100 and tax 19. With share 50 the tax becomes 9.50
    // and net is taken again as 119 - 9.50 = 109.50, so net is always gross minus the final tax.
    double netto = roundR(b / (1.0 + p / 100.0));
    double tax = roundR(b - netto);
    if (a != 0.0)
        tax = roundR(tax * a / 100.0);
    netto = roundR(b - tax);
    m_lines.fieldByName(f::kNetto).setFloat(netto);
    m_lines.fieldByName(f::kMwstBetrag).setFloat(tax);
}

// ---- account, cost centre, cost unit ------------------------------------------

bool LineRules::WithKost(const QString &ktoNr) const
{
    const AccountEntry *a = m_lists.account(ktoNr);
    // An unknown account gives false; otherwise the result is the account's kst flag.
    return a && a->kst;
}

bool LineRules::WithKtr(const QString &ktoNr) const
{
    const AccountEntry *a = m_lists.account(ktoNr);
    return a && a->l1;
}

void LineRules::SetKostState()
{
    const QString account = text(f::kKtoNr).trimmed();
    // Enabled only when the kto and kst switches are both on and the account is non-empty and
    // flagged kst. On the entry screen a filled A1 field also disables it.
    bool enabled = m_switches.kto && m_switches.kst && !account.isEmpty() && WithKost(account);
    if (m_screen == LineScreen::Entry && !text(f::kA1).isEmpty())
        enabled = false;
    // The stored flag is what afterAccountChosen and accountF9 read.
    m_costCentreEnabled = enabled;
}

void LineRules::SetKtrState()
{
    const QString account = text(f::kKtoNr).trimmed();
    bool enabled = m_switches.kto && m_switches.l1 && !account.isEmpty() && WithKtr(account);
    if (m_screen == LineScreen::Entry && !text(f::kA1).isEmpty())
        enabled = false;
    m_costUnitEnabled = enabled;
}

FocusMove LineRules::afterAccountChosen()
{
    if (m_costCentreEnabled)
        return {FocusTarget::CostCentre, false};
    // With the cost centre disabled, focus goes to the text on the entry screen and to the gross
    // amount otherwise.
    return {m_screen == LineScreen::Entry ? FocusTarget::Text : FocusTarget::Gross, false};
}

FocusMove LineRules::leaveAccount(LeftWith key)
{
    if (!m_switches.kto)
        return {};
    const QString account = text(f::kKtoNr).trimmed();
    // An empty account is reported and reset to "0", along with its cost centre and KTOSTAMM.
    // Unlike the other refusals, it then goes on to the state updates and focus move below.
    if (account.isEmpty()) {
        m_prompts.information(QStringLiteral("Das eingegebene Konto ist ungültig."));
        setText(f::kKtoNr, QStringLiteral("0"));
        setText(f::kKstNr, QStringLiteral("0"));
        m_lines.fieldByName(f::kKtoStamm).clear();
        m_costCentreEnabled = false;
    } else if (isZeroNumber(account)) {
        if (m_switches.kst) {
            setText(f::kKstNr, QStringLiteral("0"));
            m_costCentreEnabled = false;
        }
        return {};
    } else if (m_switches.accountCheck() && m_lists.hasAccounts()) {
        const AccountEntry *found = m_lists.account(account);
        if (!found) {
            m_prompts.information(QStringLiteral("Das eingegebene Konto ist ungültig."));
            setText(f::kKtoNr, QStringLiteral("0"));
            if (m_switches.kst) {
                setText(f::kKstNr, QStringLiteral("0"));
                m_costCentreEnabled = false;
            }
            return {};
        }
        if (const auto cls = accountClass(found->ktoArt))
            setText(f::kKtoStamm, *cls);
        // An account without cost centres forces the cost centre to "0".
        if (!found->kst)
            setText(f::kKstNr, QStringLiteral("0"));
    } else if (!m_switches.accountCheck() && m_switches.kst && account != m_memory.account) {
        // The cost centre carried over into a new line belongs to the old account.
        setText(f::kKstNr, QStringLiteral("0"));
    }
    SetKostState();
    SetKtrState();
    // With tesmo, an 8-digit account starting with 9 copies its lbz1 into the booking text.
    if (m_switches.tesmo) {
        const QString nr = text(f::kKtoNr).trimmed();
        if (isTesmoTextAccount(nr))
            if (const AccountEntry *found = m_lists.account(nr))
                setText(f::kText, found->lbz1);
    }
    // Only Enter or Tab moves focus on; any other way of leaving keeps the screen's default.
    if (key == LeftWith::EnterOrTab)
        return afterAccountChosen();
    return {};
}

FocusMove LineRules::accountF9()
{
    app::ChosenAccount chosen;
    // A cancelled choice leaves the fields unchanged and focus on the account.
    if (!m_dialogs.chooseAccount(text(f::kKtoNr), chosen))
        return {FocusTarget::Account, false};
    setText(f::kKtoNr, chosen.ktoNr);
    if (const auto cls = accountClass(chosen.ktoArt))
        setText(f::kKtoStamm, *cls);
    if (m_switches.tesmo && isTesmoTextAccount(chosen.ktoNr))
        setText(f::kText, chosen.kbz);
    SetKostState();
    // A cost centre, or below a cost unit, that no longer applies to the chosen account is reset
    // to "0"; an empty or "0" value is left alone.
    if (m_switches.kst && !m_costCentreEnabled && !emptyOrZero(text(f::kKstNr)))
        setText(f::kKstNr, QStringLiteral("0"));
    SetKtrState();
    if (m_switches.l1 && !m_costUnitEnabled && !emptyOrZero(text(f::kI2)))
        setText(f::kI2, QStringLiteral("0"));
    return afterAccountChosen();
}

FocusMove LineRules::leaveCostCentre()
{
    if (!m_switches.costCentreCheck())
        return {};
    const QString nr = text(f::kKstNr).trimmed();
    const QString message = QStringLiteral("Die eingegebene Kostenstelle ist ungültig.");
    // An empty number is refused, while a zero number is accepted.
    if (nr.isEmpty())
        return fail(message, FocusTarget::Stay, true);
    // With no cost centres loaded, any number is accepted.
    if (isZeroNumber(nr) || !m_lists.hasCostCentres() || m_lists.costCentre(nr))
        return {};
    return fail(message, FocusTarget::Stay, true);
}

FocusMove LineRules::leaveCostUnit()
{
    if (!m_switches.costUnitCheck())
        return {};
    const QString nr = text(f::kI2).trimmed();
    const QString message = QStringLiteral("Der eingegebene Kostenträger ist ungültig.");
    // Same rule as leaveCostCentre, applied to the cost-unit list.
    if (nr.isEmpty())
        return fail(message, FocusTarget::Stay, true);
    if (isZeroNumber(nr) || !m_lists.hasCostUnits() || m_lists.costUnit(nr))
        return {};
    return fail(message, FocusTarget::Stay, true);
}

FocusMove LineRules::costCentreF9()
{
    app::ChosenEntry chosen;
    if (m_dialogs.chooseCostCentre(text(f::kKstNr), chosen))
        setText(f::kKstNr, chosen.ktoNr);
    return {FocusTarget::CostCentre, false};
}

FocusMove LineRules::costUnitF9()
{
    app::ChosenEntry chosen;
    if (m_dialogs.chooseCostUnit(text(f::kI2), chosen))
        setText(f::kI2, chosen.ktoNr);
    return {FocusTarget::CostUnit, false};
}

QString LineRules::accountHint() const
{
    const QString nr = text(f::kKtoNr).trimmed();
    const AccountEntry *a = m_lists.account(nr);
    // Gives e.g. "Konto (4711) " followed by the account's lbz1, or an empty string for an unknown
    // account.
    return a ? QStringLiteral("Konto (") + nr + QStringLiteral(") ") + a->lbz1 : QString();
}

QString LineRules::costCentreHint() const
{
    const QString nr = text(f::kKstNr).trimmed();
    const LedgerEntry *e = m_lists.costCentre(nr);
    return e ? QStringLiteral("Kostenstelle (") + nr + QStringLiteral(") ") + e->lbz1 : QString();
}

QString LineRules::costUnitHint() const
{
    const QString nr = text(f::kI2).trimmed();
    const LedgerEntry *e = m_lists.costUnit(nr);
    return e ? QStringLiteral("Kostenträger (") + nr + QStringLiteral(") ") + e->lbz1 : QString();
}

// ---- text and checks ----------------------------------------------------------

FocusMove LineRules::leaveText(LeftWith key, bool newLineEnabled, bool saveLineEnabled)
{
    // With kz8, leaving the text opens the additional data by any key, before focus is decided.
    if (m_switches.kz8 && onAdditionalData)
        onAdditionalData();
    if (key != LeftWith::EnterOrTab)
        return {};
    // On Enter or Tab focus goes to the new-line button if it is enabled, else to save-line, else
    // to the default.
    if (newLineEnabled)
        return {FocusTarget::NewLineButton, false};
    if (saveLineEnabled)
        return {FocusTarget::SaveLineButton, false};
    return {};
}

std::optional<FocusMove> LineRules::checkBeforePost()
{
    // The checks run in a fixed order and stop at the first failure, sending focus to that field;
    // nullopt means the line may be posted.
    if (m_switches.kto && text(f::kKtoNr).trimmed().isEmpty())
        return fail(QStringLiteral("Es wurde kein Konto zugeordnet ..."), FocusTarget::Account, true);
    if (m_lines.fieldByName(f::kBelegdatum).isNull())
        return fail(QStringLiteral("Es wurde kein Belegdatum zugeordnet ..."), FocusTarget::VoucherDate, true);
    store::Field number = m_lines.fieldByName(f::kBelegnummer);
    // A null or non-positive voucher number such as 0 or -3 is refused.
    if (number.isNull() || number.asInteger() <= 0)
        return fail(QStringLiteral("Die Belegnummer ist unzulässig ..."), FocusTarget::VoucherNumber, true);
    store::Field brutto = m_lines.fieldByName(f::kBrutto);
    if (brutto.isNull())
        return fail(QStringLiteral("Sie haben noch keinen Betrag eingegeben ..."), FocusTarget::Gross, true);
    if (brutto.asFloat() == 0.0)
        return fail(QStringLiteral("Der Betrag NULL ist unzulässig ..."), FocusTarget::Gross, true);
    // This catches amounts that passed leaveGross but were set some other way.
    if (!common::amountWithinLimit(brutto.asFloat()))
        return fail(common::amountTooLargeMessage(), FocusTarget::Gross, true);
    const QString kind = text(f::kEa);
    if (kind != QLatin1String("E") && kind != QLatin1String("A"))
        return fail(QStringLiteral("Die Erfassungsart ist undefiniert ..."), FocusTarget::Kind, false);
    if (text(f::kText).trimmed().isEmpty())
        return fail(QStringLiteral("Sie haben noch keinen Belegtext erfasst ..."), FocusTarget::Text, true);
    // With sunnek, a line that passes gets L2 set to true, which puts the row into edit.
    if (m_switches.sunnek) {
        ensureEditing();
        m_lines.fieldByName(f::kL2).setBoolean(true);
    }
    return std::nullopt;
}

std::optional<FocusMove> LineRules::checkSplitLineBeforePost()
{
    // Same order as checkBeforePost, but without the voucher date, number and kind checks and
    // without the sunnek step.
    if (m_switches.kto && text(f::kKtoNr).trimmed().isEmpty())
        return fail(QStringLiteral("Es wurde kein Konto zugeordnet ..."), FocusTarget::Account, true);
    store::Field brutto = m_lines.fieldByName(f::kBrutto);
    if (brutto.isNull())
        return fail(QStringLiteral("Sie haben noch keinen Betrag eingegeben ..."), FocusTarget::Gross, true);
    if (brutto.asFloat() == 0.0)
        return fail(QStringLiteral("Der Betrag NULL ist unzulässig ..."), FocusTarget::Gross, true);
    if (!common::amountWithinLimit(brutto.asFloat()))
        return fail(common::amountTooLargeMessage(), FocusTarget::Gross, true);
    if (text(f::kText).trimmed().isEmpty())
        return fail(QStringLiteral("Sie haben noch keinen Belegtext erfasst ..."), FocusTarget::Text, true);
    return std::nullopt;
}

} // namespace quendo::entry
