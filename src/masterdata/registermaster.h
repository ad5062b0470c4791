#pragma once

#include "registerrules.h"

#include "app/sessioncontext.h"
#include "store/table.h"

#include <QDate>
#include <QDateTime>
#include <QString>

#include <functional>
#include <optional>

namespace quendo::app {
class Dialogs;
class Prompts;
class SysLog;
class TDatamodule1;
struct SessionContext;
} // namespace quendo::app

namespace quendo::store {
class DataSet;
}

namespace quendo::masterdata {

// The facts of a register row the screen rules depend on.
struct RegisterFacts
{
    bool exists = false;
    bool abschluss = false;
    qint64 bebucht = 0;
    bool import = false;
    bool exportFibu = false;
    bool kto = false; // "Arbeit mit Konten"
    bool kst = false; // "Arbeit mit Kostenstellen"

    // The shown row of the table; exists is false for an empty table.
    static RegisterFacts of(store::DataSet &kassen);
};

// What the register screen shows and lets the user change for one row.
struct RegisterScreenState
{
    enum class Kind { Empty, OpenNoMovements, OpenWithMovements, Closed };
    Kind kind = Kind::Empty;
    QString statusText;
    bool canDelete = false; // navigator delete
    bool beschreibung = false;
    bool anfang = false;
    bool belegNr = false;
    bool vortrag = false;
    bool ausKasse = false;
    bool ende = false;
    bool closingButton = false;
    bool kto = false;      // option "Arbeit mit Konten"
    bool kst = false;      // option "Arbeit mit Kostenstellen"
    bool costUnits = false; // option "Arbeit mit Kostenträgern" (L1)
    bool fibu = false;     // option "Arbeit mit FIBU"
    bool kasKtoNr = false; // register account and its search
    bool kstNr = false;    // cost centre and its search

    friend bool operator==(const RegisterScreenState &, const RegisterScreenState &) = default;
};

// The screen state rules and the option rules in one: which state the row
// is in, its status text, and what is editable.
RegisterScreenState registerScreenState(const RegisterFacts &facts);

// One of the three export status lines of the screen.
struct ExportStatusLine
{
    QString text;
    bool enabled = false;
    QString hint;
};

struct ExportStatus
{
    ExportStatusLine fibu;   // " Export an FIBU "
    ExportStatusLine quendo; // " Export an Quendo' "
    ExportStatusLine import; // " Import aus Quendo' "
};

// The status lines of the shown row; all empty when the table is empty.
ExportStatus exportStatus(store::DataSet &kassen);

// How leaving the closing date ended.
enum class ClosingOutcome {
    Aborted,         // no date: nothing closed
    Refused,         // the date lies outside the allowed period: nothing closed
    Closed,          // closed without successor (imported, or the user said No)
    Successor,       // closed, the successor is the shown register
    YearChangedOnly, // closed on 31 December, next year current, its register table missing
};

// Logic of the register master screen TKAS over the current fiscal year's
// register table, with the data module's numbering, defaults and deletion
// attached. The shown register is mirrored into the session's current
// register (the entry reads the option flags from there).
class RegisterMaster
{
public:
    using Now = std::function<QDateTime()>;

    RegisterMaster(app::SessionContext &session, app::Prompts &prompts, app::SysLog &sysLog,
                   app::TDatamodule1 &dataModule, Now now = &QDateTime::currentDateTime);

    // The register, account and cost-centre tables must exist; false (after
    // the warning and protocol line) closes the screen. Positions on the
    // session's current register, else on the last one.
    bool open();
    QString caption() const;
    // "Bestand Bank (sonst Bestand Kasse!)" exists only in the Olvenar edition.
    bool bankOptionVisible() const;
    store::Table &table() { return m_kassen; }

    RegisterScreenState state();
    ExportStatus exportStatus() { return masterdata::exportStatus(m_kassen); }
    // Field text as the screen shows it: amounts "0,00", empty account,
    // cost centre and "aus Kasse" "0", dates dd.mm.yyyy.
    QString shownText(const QString &field);
    // The closing date is editable by the state or after the closing button.
    bool closingDateEnabled();

    // After every move of the navigator: the shown row becomes the reference.
    void shown();
    bool positionOn(const QString &nummer);

    // Navigator insert: numbering and defaults of the data module, then the
    // row in edit with the user's stamp. False when no number was left.
    bool insert();
    // Leaving "Kasseneröffnung". False when the date was refused (the focus
    // goes back to it).
    bool leaveAnfang(const QDate &date);
    // Leaving "Vortrag" with the typed text. False when it is no amount.
    bool leaveVortrag(const QString &typed);
    // "aus Kasse": a register chosen in mode "KASVOR" (empty: cancelled).
    void ausKasseChosen(const QString &nummer);
    bool ausKasseSuchen(app::Dialogs &dialogs);
    // Search button: the save question, then the choice in mode "KAS".
    bool suchen(app::Dialogs &dialogs);

    // Option boxes. Unticking "Arbeit mit Konten" unticks the three that
    // depend on it.
    void setArbeitMitKonten(bool on);
    void setArbeitMitKostenstellen(bool on);
    void setArbeitMitKostentraegern(bool on);
    void setArbeitMitFibu(bool on);

    // Register account and cost centre from their choices (empty: cancelled),
    // and a cost centre typed into its field.
    void accountChosen(const QString &ktoNr);
    void costCentreChosen(const QString &kstNr);
    void leaveKstNr(const QString &typed);

    // "Kassenabschluss": the question; on Yes the proposed closing date (last
    // day of the opening month) is written and returned, the form moves the
    // focus into the closing date.
    std::optional<QDate> closingButton();
    static QDate lastDayOfMonth(const QDate &anfang);
    // Leaving "Kassenabschluss per" on the screen (an invalid date is an
    // empty field): a date typed without the closing button gets the
    // button's question first; No closes nothing.
    ClosingOutcome endeExit(const QDate &date);
    // The closing on that date, confirmed already (by the question, or by
    // the command that asks for it). A date outside the allowed period or
    // before the opening date is refused.
    ClosingOutcome leaveEnde(const QDate &date);

    // F11: lines exported to another installation may be exported again.
    bool resetQuendoExport();
    // F12: the register may be exported to the accounting program again.
    bool resetFibuExport();
    // F10, Tesmo edition only: marks the register as exchanged.
    bool simulateExchange();

    // Navigator delete (question and line tables through the data module).
    bool deleteCurrent();

    bool hasPendingChange() const;
    // "&OK": stamp and post a pending change. True when the screen may close.
    bool ok();
    // "&Abbruch": "Änderungen speichern?" for a pending change.
    void cancel();
    // Search and print: the same question; true when nothing is left in edit.
    bool saveBeforeSearchOrPrint();
    void printStarted();
    void printEnded();

private:
    void ensureEdit();
    void stamp();
    QString nummer();
    QString beschreibung();
    void protocol(const QString &line);
    // The protocol line of a closing, with the journal's point it records.
    void protocolClosing(const QString &nummer, const QString &line);
    // Appends the successor through the data module; false (nothing left in
    // insert) when no number could be drawn.
    bool appendSuccessor(store::Table &kassen);
    bool closeWithSuccessor();
    static QString closingQuestion();
    // Why the closing date is refused; empty when it is allowed.
    QString closingDateRefusal(const QDate &date);
    ClosingOutcome closeIntoNextYear(int closedYear);
    void openRegisterTable(const QString &year);

    app::SessionContext &m_session;
    app::Prompts &m_prompts;
    app::SysLog &m_sysLog;
    app::TDatamodule1 &m_dataModule;
    RegisterRules m_rules;
    Now m_now;
    store::Table m_kassen{m_session.store.get()};
    double m_vortragReference = 0.0;
    bool m_endeOpenedByButton = false;
};

} // namespace quendo::masterdata
