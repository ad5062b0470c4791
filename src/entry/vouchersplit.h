#pragma once

#include "cashentry.h"
#include "linerules.h"
#include "linetable.h"

#include "common/money.h"

#include <QDate>
#include <QDateTime>
#include <QString>

#include <functional>
#include <optional>

namespace quendo::app {
class Dialogs;
class Prompts;
class SysLog;
struct SessionContext;
} // namespace quendo::app

namespace quendo::entry {

class PendingSplits;
class ReferenceLists;

// The line being split, as the entry hands it over.
struct SplitSource
{
    QString key; // the line's Belegnummer2
    double brutto = 0.0;
    QString text;
    QString ea;
    QDate belegdatum;
    qint64 belegnummer = 0;
};

// Values of the previous split line that a new split line starts with.
struct SplitRemembered
{
    QString ktoNr, kstNr, mwstSchl, mwstKto, i1, a2;
    double mwstSatz = 0.0;
    double mwstSatzA = 0.0;
};

// The two dialogs of the split templates.
class SplitDialogs
{
public:
    virtual ~SplitDialogs() = default;
    // "Belegaufteilung": the name to store under; nothing when cancelled.
    virtual std::optional<QString> askTemplateName() = 0;
    // "Auswahl einer Belegaufteilung ...": the chosen name, empty when the
    // list was empty; nothing when cancelled.
    virtual std::optional<QString> chooseTemplate() = 0;
};

// Where the split works: the entry's session, register, lists, switches,
// boxes and the split lines it has not saved yet.
struct SplitContext
{
    const app::SessionContext &session;
    QString registerNummer;
    PendingSplits &pending;
    const ReferenceLists &lists;
    const LineSwitches &switches;
    app::Prompts &prompts;
    app::Dialogs &dialogs;
    app::SysLog &sysLog;
};

SplitContext splitContextOf(CashEntry &entry);

struct SplitSums
{
    common::Total beleg;
    common::Total ist;
    common::Total fehlbetrag;
    bool matches = true;
};

// The split of one cash line over split lines, without widgets: its own line
// table of the line's split lines, the line rules for them, the sums, the
// handing over of the split lines to the entry's save and the writing of
// split templates.
class VoucherSplit
{
public:
    using Clock = std::function<QDateTime()>;

    VoucherSplit(const SplitContext &context, SplitDialogs &splitDialogs, SplitRemembered &remembered,
                 Clock clock = {});

    // Loads the split lines of the source's key, those not saved yet when
    // there are any; a line of amount 0 loads nothing and leaves the split
    // inert.
    void open(const SplitSource &source);
    bool inert() const { return m_inert; }
    const SplitSource &source() const { return m_source; }

    QString windowCaption() const;
    QString headerCaption() const { return QStringLiteral("Beleg: ") + m_source.text; }
    QString lineCountPane() const;
    int visibleLineCount() const;
    bool hasLine() const;

    LineTable &lines() { return m_lines; }
    LineRules &rules() { return m_rules; }
    const app::SessionContext &session() const { return m_context.session; }
    const LineSwitches &switches() const { return m_context.switches; }

    void lineBecameCurrent();
    // "neue Zeile ...": post, then begin a split line; focus to the account.
    EventResult newLine();
    // "Zeile speichern ...", and the post before every action that needs one.
    EventResult postLine();
    // "Zeile löschen ...": asks, then marks the line deleted or drops a new one.
    void deleteLine();
    bool CheckDataSave(bool ask);

    // Recomputes the split's sums: the parts booked so far against the
    // voucher's gross amount.
    void UpdateSalden();
    const SplitSums &sums() const { return m_sums; }
    bool modified() const { return m_modified; }

    // "&OK" and "Abb&ruch": true when the screen may close.
    bool ok();
    bool cancel();
    // Hands the visible split lines over as the key's split lines; the
    // entry's save writes them with the lines.
    void SaveMT1();

    // "Belegauft. speichern" and "Belegauft. laden"; true when something was done.
    bool storeTemplate();
    bool loadTemplate();

    // F10: the split line's additional data; the period starts as the
    // voucher date of the line being split.
    bool prepareAdditionalData();

    // Told when a long step begins (true) and ends (false), for the wait cursor.
    std::function<void(bool)> busy;

    static QString sumMismatchMessage()
    {
        return QStringLiteral("Die Summe der Belegaufteilung entspricht nicht dem Kassenbetrag.");
    }
    static QString cancelQuestion();

private:
    void beginNewLine();
    void removeDeletedLines();
    void appendLinesTo(store::DataSet &target);
    bool saveReportingErrors();
    void setBusy(bool on);
    QDateTime now() const;

    SplitContext m_context;
    SplitDialogs &m_splitDialogs;
    SplitRemembered &m_remembered;
    Clock m_clock;
    SplitSource m_source;
    LineTable m_lines{QStringLiteral("MT1")};
    LineRules m_rules;
    SplitSums m_sums;
    bool m_inert = true;
    bool m_modified = false;
};

// The entry's side of the split. Before: posts the current line and settles
// its key; nothing when there is no line or it cannot be posted. After: the
// line of the key (found by its key, wherever the cursor stands) takes over
// whether split lines exist for it.
std::optional<SplitSource> beginSplit(CashEntry &entry);
void endSplit(CashEntry &entry, const QString &key);
// Whether the register's split table holds lines of key.
bool hasStoredSplitLines(const QString &clientDir, const QString &registerNummer, const QString &key);
// Whether key has split lines: the pending ones when there are, else the stored ones.
bool hasSplitLines(CashEntry &entry, const QString &key);

} // namespace quendo::entry
