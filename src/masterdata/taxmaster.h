#pragma once

#include "recordscreen.h"

#include "app/sessioncontext.h"
#include "store/table.h"

#include <QString>
#include <QStringList>

namespace quendo::app {
class Prompts;
class SysLog;
class TDatamodule1;
struct SessionContext;
} // namespace quendo::app

namespace quendo::masterdata {

// Logic of the tax table screen TSteuer.
class TaxMaster
{
public:
    TaxMaster(app::SessionContext &session, app::Prompts &prompts, app::SysLog &sysLog, app::TDatamodule1 &dataModule);

    // False (after the warning) when the table is missing.
    bool open();
    QString caption() const;
    store::Table &table() { return m_table; }

    // What the rate fields keep of typed text (digits and the comma) and what
    // the account field keeps (digits); other characters up to U+00FF drop.
    static QString filterRateInput(const QString &typed);
    static QString filterAccountInput(const QString &typed);
    // Leaving "Steuersatz" or "Anteilige Steuer": empty or outside 0..100
    // becomes "0,00" (the field keeps the focus). Returns the text to show and
    // whether it was reset.
    static QPair<QString, bool> checkRate(const QString &text);
    // Writes a checked rate into N1 ("Steuersatz") or N2 ("Anteilige Steuer").
    bool leaveRate(const QString &field, const QString &text);

    void insert();
    // Navigator delete: protocol line of the deleted key.
    bool deleteCurrent();
    bool ok();
    void cancel();
    // Print button: save question; true when the current key can be printed.
    bool prepareForPrint();
    void printStarted();
    void printEnded();

    static QStringList kindTitles() { return {QStringLiteral("Umsatzsteuer"), QStringLiteral("Vorsteuer")}; }
    static QString kindCode(int index) { return index == 0 ? QStringLiteral("U") : QStringLiteral("V"); }

private:
    app::SessionContext &m_session;
    app::Prompts &m_prompts;
    app::SysLog &m_sysLog;
    app::TDatamodule1 &m_dataModule;
    store::Table m_table{m_session.store.get()};
    RecordScreen m_record;
};

// Logic of the tax key choice TSelSteuern for one kind ("U" or "V").
class TaxChoice
{
public:
    TaxChoice(app::SessionContext &session, app::Prompts &prompts);

    bool open(const QString &kind);
    static QString caption() { return QStringLiteral("Auswahl des Steuersatzes..."); }
    static QString heading() { return QStringLiteral("Bitte wählen Sie den entsprechenden Steuersatz aus."); }
    static QStringList columnTitles();
    store::Table &table() { return m_table; }
    bool search(const QString &text);
    // Hands the key back into the session; status 1 on success, else -1.
    bool choose();
    void abort();

private:
    app::SessionContext &m_session;
    app::Prompts &m_prompts;
    store::Table m_table;
};

} // namespace quendo::masterdata
