#pragma once

#include "lineswitches.h"

#include <QChar>
#include <QString>

#include <functional>
#include <optional>

namespace quendo::app {
class Dialogs;
class Prompts;
} // namespace quendo::app

namespace quendo::store {
class DataSet;
}

namespace quendo::entry {

class ReferenceLists;

// Where the screen puts the focus after an event. Default: wherever the key
// that left the field takes it.
enum class FocusTarget {
    Default,
    Stay,
    VoucherDate,
    VoucherNumber,
    Kind,
    Gross,
    TaxKey,
    Account,
    CostCentre,
    CostUnit,
    Text,
    NewLineButton,
    SaveLineButton,
};

struct FocusMove
{
    FocusTarget target = FocusTarget::Default;
    bool selectText = false;
    friend bool operator==(const FocusMove &, const FocusMove &) = default;
};

// Fields whose typed characters are filtered.
enum class InputField { VoucherNumber, Account, CostCentre, CostUnit, ReferenceVoucher, Gross, Reconciliation, TaxKey };

enum class LeftWith { Other, EnterOrTab };

// The two screens that edit cash lines; they differ in a few focus moves.
enum class LineScreen { Entry, Split };

// Values of the line as they were when the user came onto it, so that leaving
// a field can tell whether it changed.
struct LineMemory
{
    std::optional<double> amount; // gross amount
    QString kind;                 // last kind begun with or left in the choice
    QString account;              // account of the line current when the last new line was begun
};

// The rules that apply field by field to the cash line in edit in a line
// table (any data set with the booking table's fields): what leaving a field
// does, the F9 choices, the tax arithmetic and the checks before a post.
// Nothing here writes to a stored table. The screen calls one method per
// event and applies the focus move it gets back.
class LineRules
{
public:
    LineRules(store::DataSet &lines, const ReferenceLists &lists, const LineSwitches &switches, app::Prompts &prompts,
              app::Dialogs &dialogs, LineScreen screen = LineScreen::Entry);

    // Brings the screen's balances up to date (after a change of amount or kind).
    std::function<void()> onBalancesChanged;
    // Opens the additional voucher data of the current line.
    std::function<void()> onAdditionalData;

    LineMemory &memory() { return m_memory; }
    // The split screen computes tax with the kind of the line being split.
    void setFixedKind(const QString &ea) { m_fixedKind = ea; }

    bool acceptsCharacter(InputField field, QChar c) const;

    // An amount beyond the limit is refused: the line gets back the amount it
    // had when the user came onto it and the focus stays in the field.
    FocusMove leaveGross();
    // Entry screen only.
    void leaveKind();
    FocusMove leaveTaxKey();
    FocusMove taxKeyF9();
    void CalcTax();

    FocusMove leaveAccount(LeftWith key);
    FocusMove accountF9();
    FocusMove leaveCostCentre();
    FocusMove costCentreF9();
    FocusMove leaveCostUnit();
    FocusMove costUnitF9();
    // newLineEnabled / saveLineEnabled: the buttons as the screen has them now.
    FocusMove leaveText(LeftWith key, bool newLineEnabled, bool saveLineEnabled);

    void SetKostState();
    void SetKtrState();
    bool WithKost(const QString &ktoNr) const;
    bool WithKtr(const QString &ktoNr) const;
    bool costCentreEnabled() const { return m_costCentreEnabled; }
    bool costUnitEnabled() const { return m_costUnitEnabled; }

    // Hints of the account, cost centre and cost unit fields; empty when unknown.
    QString accountHint() const;
    QString costCentreHint() const;
    QString costUnitHint() const;

    // The checks before a post, in their order; the first failure shows its
    // message and tells where the focus goes. Passing marks the line locked
    // in the edition that locks posted lines.
    std::optional<FocusMove> checkBeforePost();
    std::optional<FocusMove> checkSplitLineBeforePost();

    // Tax kind of the line: "U" for a receipt, "V" otherwise.
    QString taxKind() const;

private:
    bool editing() const;
    void ensureEditing();
    QString text(const QString &field) const;
    void setText(const QString &field, const QString &value);
    void clearTax(bool clearA2);
    void applyTax(const QString &intNr, const QString &nummer, double rate, double share, const QString &account,
                  const QString &code);
    FocusMove afterAccountChosen();
    FocusMove fail(const QString &message, FocusTarget target, bool select);

    store::DataSet &m_lines;
    const ReferenceLists &m_lists;
    const LineSwitches &m_switches;
    app::Prompts &m_prompts;
    app::Dialogs &m_dialogs;
    LineScreen m_screen;
    LineMemory m_memory;
    QString m_fixedKind;
    bool m_costCentreEnabled = false;
    bool m_costUnitEnabled = false;
};

} // namespace quendo::entry
