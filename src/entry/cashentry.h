#pragma once

#include "balances.h"
#include "linerules.h"
#include "lineswitches.h"
#include "linetable.h"
#include "pendingsplits.h"
#include "referencelists.h"
#include "templatelist.h"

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

// What the current line allows.
enum class LineStatus { NoLine, Locked, Exported, Split, Ordinary };

struct LineControls
{
    bool voucherDate = false;
    bool voucherNumber = false;
    bool kind = false;
    bool text = false;
    bool gross = false;
    bool taxKey = false;
    bool account = false;
    bool costCentre = false;
    bool costUnit = false;
    bool newLine = false;
    bool saveLine = false;
    bool deleteLine = false;
    bool duplicate = false;
    bool split = false;
    bool receipt = false;
};

// Items of the "Optionen" menu that change what the balance panel shows.
struct BalanceDisplay
{
    bool sessionTotals = false;  // "Einnahmen/Ausgaben der Sitzung anzeigen"
    bool voucherBalance = false; // "Saldo pro Belegnummer anzeigen"
    bool reconciliation = false; // "Abstimmungsbetrag anzeigen"
    bool negativeNotice = false; // "Hinweis anzeigen falls Saldo negativ"
};

// The register as the entry reads it when it opens.
struct EntryRegister
{
    QString nummer;
    QString beschreibung;
    QString waehrung;
    double vortrag = 0.0;
    QString kasKtoNr;
    QString kstNr;
    qint64 belegNr = 0;
    bool kto = false;
    bool kst = false;
    bool l1 = false;
};

// Outcome of an event that may be refused: ok, or where the focus goes.
struct EventResult
{
    bool ok = true;
    FocusMove focus;
};

// Reports the progress of a save: total steps once, then each step.
using SaveProgress = std::function<void(int done, int total)>;

// The entry of the cash lines of one register, without widgets: it holds
// every line in memory from opening to closing, runs the line rules, keeps
// the balances and writes everything back at once when asked to.
class CashEntry
{
public:
    using Clock = std::function<QDateTime()>;

    CashEntry(app::SessionContext &session, app::Prompts &prompts, app::Dialogs &dialogs, app::SysLog &sysLog,
              Clock clock = {});
    ~CashEntry();

    // Check items and editions; the screen sets them before open().
    LineSwitches &switches() { return m_switches; }
    BalanceDisplay &display() { return m_display; }

    // Opening steps from reading the register to loading the templates.
    // False after "Der Kassenstamm wurde nicht gefunden. Abbruch." when the
    // register table is missing; the screen is then not shown. A missing
    // booking table is created, unless createBookingTable is false (a reader
    // then sees no lines).
    bool open(const QString &registerNummer, bool createBookingTable = true);
    bool isOpen() const { return m_open; }

    // Captions and status panes.
    QString windowCaption() const;
    QString headerCaption() const;
    QString lineCountPane() const;

    const EntryRegister &registerData() const { return m_register; }
    LineTable &lines() { return m_lines; }
    LineRules &rules() { return m_rules; }
    const ReferenceLists &lists() const { return m_lists; }
    // What the screens that work beside the entry (the voucher split) share.
    const app::SessionContext &session() const { return m_session; }
    app::Prompts &prompts() { return m_prompts; }
    app::Dialogs &dialogs() { return m_dialogs; }
    app::SysLog &sysLog() { return m_sysLog; }
    TemplateList &templates() { return m_templates; }
    // Split lines confirmed in the split, written by the next save.
    PendingSplits &pendingSplits() { return m_pendingSplits; }

    LineStatus status() const;
    LineControls controls() const;

    // The cursor moved to another line (grid navigation): remembers the
    // line's values for change detection and recomputes the balances.
    void lineBecameCurrent();

    // "neue Zeile ...": post, then begin a line with every default; focus to the date.
    EventResult newLine();
    // "Zeile speichern ...", and the post before split, receipt and duplicate.
    EventResult postLine();
    // "Zeile löschen ..." after its question.
    void deleteLine();
    // "Beleg duplizieren...": posts the line; false when refused or no line.
    // Then the copy-count dialog asks, and duplicate(n) makes the copies.
    bool prepareDuplicate();
    void duplicate(int copies);

    // Field events that belong to the entry rather than to the line rules.
    // Leaving the voucher date: a date outside the fiscal year or before the
    // register's opening asks whether to keep it (No: back to the date); a
    // date once kept is not asked about again.
    FocusMove leaveVoucherDate();
    // Empty when the date suits the register, else why not (for the
    // question and for refusing a line from a file).
    QString implausibleDateMessage(const QDate &date) const;
    // The typed voucher number before it goes into the line: false after
    // "Die Belegnummer ist zu groß." when the number field cannot hold it.
    bool acceptsVoucherNumber(const QString &typed);
    void leaveVoucherNumber();
    void leaveKind();
    // The reconciliation amount as typed (nothing: empty, which means 0);
    // with KZ1 a changed value is taken in cents.
    FocusMove leaveReconciliation(std::optional<double> typed);
    double reconciliation() const { return m_reconciliation; }

    // F10, or leaving the text with KZ8: the additional voucher data of the
    // current line, when the table has them; the statistical period starts
    // as the voucher date. Then onAdditionalData opens the dialog.
    bool prepareAdditionalData();
    std::function<void()> onAdditionalData;

    // Recomputes the balances shown under the lines (carried forward,
    // receipts, payments, cash in hand) and notices a negative balance once.
    void UpdateSalden();
    const Balances &balances() const { return m_balances; }

    // Templates (with KZ3): type-ahead in the text, F5 / double-click, F6,
    // context-menu delete.
    bool templatesEnabled() const;
    bool typeAheadTemplate(const QString &typed);
    bool takeOverTemplate();
    bool storeTemplate();
    bool deleteTemplate();

    // Posts the line in edit; with ask, first asks whether to keep it (No
    // cancels the edit and returns false). True when nothing is in edit.
    bool CheckDataSave(bool ask);

    // "&OK" and "Abb&ruch": true when the screen may close. A failed save
    // keeps it open with every line in memory.
    bool ok();
    bool cancel();

    // Writes lines, pending split lines, split-line removals, the register
    // row and new templates in one transaction. False after the error was shown and written, or
    // when the user declined to save lines that leave the cash balance below
    // zero on some day (a cash book must never show a negative balance);
    // nothing is written then and every line stays in memory.
    bool save(bool withLines, bool withTemplates);

    bool linesModified() const { return m_linesModified || !m_pendingSplits.isEmpty(); }
    bool templatesModified() const { return m_templatesModified; }
    qint64 lineCounter() const { return m_lineCounter; }
    qint64 voucherCounter() const { return m_voucherCounter; }
    QDate defaultVoucherDate() const { return m_defaultDate; }
    int visibleLineCount() const { return m_lines.isOpen() ? m_lines.recordCount() : 0; }

    // Shown while a save runs; the screen sets it for its progress display.
    SaveProgress progress;
    // Posts made on behalf of the program (loading, import) skip the checks.
    void setChecksSkipped(bool skipped) { m_skipChecks = skipped; }
    // Saves without anyone to answer (lines from a file) do not ask about a
    // negative balance: they show the warning and write it to the protocol.
    void setNegativeBalanceAsked(bool asked) { m_askNegativeBalance = asked; }

    static QString cancelQuestion();

private:
    struct Remembered
    {
        QString ea, ktoNr, kstNr, mwstSchl, mwstKto, i1, a2, text;
        double mwstSatz = 0.0;
        double mwstSatzA = 0.0;
    };

    bool readRegister(const QString &nummer);
    void loadLines(bool create = true);
    void linesSaved();
    QDate openingDate() const;
    void rememberFrom(store::DataSet &line);
    void beginNewLine();
    bool postQuietly();
    void renumber();
    void afterPost(bool byUser);
    bool negativeBalanceAccepted();
    QDateTime now() const;

    app::SessionContext &m_session;
    app::Prompts &m_prompts;
    app::Dialogs &m_dialogs;
    app::SysLog &m_sysLog;
    Clock m_clock;

    LineSwitches m_switches;
    BalanceDisplay m_display;
    EntryRegister m_register;
    ReferenceLists m_lists;
    LineTable m_lines;
    PendingSplits m_pendingSplits;
    LineRules m_rules;
    TemplateList m_templates;
    Balances m_balances;
    Remembered m_remembered;

    bool m_open = false;
    bool m_linesModified = false;
    bool m_templatesModified = false;
    bool m_skipChecks = false;
    bool m_askNegativeBalance = true;
    qint64 m_lineCounter = 0;
    qint64 m_voucherCounter = 0;
    QDate m_defaultDate;
    double m_reconciliation = 0.0;
    std::optional<qint64> m_numberOnEntry;
    QDate m_keptImplausibleDate;
    // The negative balance last noticed, so that one change warns once.
    std::optional<qint64> m_noticedNegative;
};

} // namespace quendo::entry
