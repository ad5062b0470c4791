/*
 * Builds a throwaway client folder with one register row and a booking table of a chosen number of
 * generated lines, and supplies prompts, dialogs and a system log that do nothing, so a CashEntry
 * can open that register with no user interaction. Client's constructor creates both tables and
 * writes every row under one transaction. open() then builds a fresh entry over the folder for
 * each call. bookingPath and registerPath give the same files to raw SQLite code, and residentKiB
 * reads the process's current resident memory.
 */
#pragma once

// What the entry benchmarks share: a client folder with one register of a
// given number of lines, quiet prompts and dialogs, and the resident memory
// of the process.

#include "app/dialogs.h"
#include "app/prompts.h"
#include "app/sessioncontext.h"
#include "app/syslog.h"
#include "entry/cashentry.h"
#include "store/changejournal.h"
#include "store/store.h"
#include "store/tables.h"

#include <QDate>
#include <QFile>
#include <QTemporaryDir>

#include <unistd.h>

#include <memory>

namespace quendo::bench {

using namespace quendo::store;

// The one register number: it is the key of the register row and names the booking table.
inline const QString kNummer = QStringLiteral("2403150001");

class QuietPrompts : public app::Prompts
{
public:
    void information(const QString &, const QString &) override {}
    void warning(const QString &, const QString &) override {}
    void error(const QString &, const QString &) override {}
    // Every yes/no question is answered no, whatever default is passed.
    bool question(const QString &, const QString &, bool) override { return false; }
};

class NoDialogs : public app::Dialogs
{
public:
    void login(app::LoginLogic &) override {}
    void chooseClient(app::ClientChoiceLogic &) override {}
    void askFiscalYear(app::FiscalYearEntry &) override {}
    void askSortOrder(app::SortOrderChoice &) override {}
    // Choosing a register always reports that none was chosen.
    bool chooseRegister(const QString &, app::CurrentRegister &) override { return false; }
};

class NoLog : public app::SysLog
{
public:
    // Reports success without writing anything.
    bool WriteSysLogFile(const QString &) override { return true; }
};

// A client folder with one open register and its lines.
struct Client
{
    // Declared first, so it is constructed before the constructor body asks for its path and
    // destroyed last, removing the folder after everything else.
    QTemporaryDir tmp;
    app::SessionContext session;
    QuietPrompts prompts;
    NoDialogs dialogs;
    NoLog log;
    // Number of lines written; BM_Raw_Save also stores it as the register's BelegNr.
    int count;

    explicit Client(int lineCount, bool journaled = false) : count(lineCount)
    {
        // With a journal every line the save changes writes a chained journal row.
        if (journaled)
            store::journal::createIfMissing(tmp.path());
        // Program and client folder are the same temporary folder.
        session.programDir = tmp.path();
        session.clientDir = tmp.path();
        session.fiscalYear = QStringLiteral("2024");
        session.userKbz = QStringLiteral("BENCH");
        createTable(tmp.path(), tables::registerTable(session.fiscalYear), tables::kassen());
        createTable(tmp.path(), tables::bookingTable(kNummer), tables::buchungen());
        Table kassen;
        kassen.setDirectory(tmp.path());
        kassen.setTableName(tables::registerTable(session.fiscalYear));
        kassen.open();
        Table lines;
        lines.setDirectory(tmp.path());
        lines.setTableName(tables::bookingTable(kNummer));
        lines.open();
        // Both tables are written under one transaction, committed once after the last line.
        Transaction tx{&lines, &kassen};
        kassen.append();
        kassen.fieldByName("Nummer").setString(kNummer);
        // The opening balance 1000.0; the raw benchmarks start their sums at 10 000 000
        // ten-thousandths to match.
        kassen.fieldByName("Vortrag").setFloat(1000.0);
        kassen.post();
        for (int i = 0; i < count; ++i) {
            lines.append();
            lines.fieldByName("Zeile").setInteger(i + 1);
            lines.fieldByName("BelegNummer").setInteger(i + 1);
            // Dates cycle over 200 days: i = 0 gives 2024-03-15, i = 199 gives 2024-09-30, and i =
            // 200 starts again at 2024-03-15.
            lines.fieldByName("Belegdatum").setDate(QDate(2024, 3, 15).addDays(i % 200));
            lines.fieldByName("EA").setString(i % 3 == 0 ? QStringLiteral("E") : QStringLiteral("A"));
            // Amounts run from 10.00 to 130.00 in steps of 1.25 and repeat every 97 lines; i = 96
            // gives 130.00.
            lines.fieldByName("Brutto").setFloat(10.0 + (i % 97) * 1.25);
            lines.fieldByName("Netto").setFloat(10.0 + (i % 97) * 1.25);
            lines.fieldByName("BuchungsText").setString(QStringLiteral("Büromaterial Beleg %1").arg(i));
            lines.fieldByName("KTONR").setString(QStringLiteral("4930"));
            lines.fieldByName("GegenKTO").setString(QStringLiteral("1000"));
            lines.fieldByName("MwStSchl").setString(QStringLiteral("0"));
            lines.fieldByName("Waehrung").setString(QStringLiteral("EUR"));
            lines.fieldByName("Kuerzel").setString(QStringLiteral("BENCH"));
            lines.post();
        }
        tx.commit();
    }

    // Each call builds a new entry holding references to this client's session, prompts, dialogs
    // and log, so the Client must outlive it.
    std::unique_ptr<entry::CashEntry> open()
    {
        auto e = std::make_unique<entry::CashEntry>(session, prompts, dialogs, log);
        e->open(kNummer);
        return e;
    }

    QString bookingPath() const { return tmp.path() + QLatin1Char('/') + tables::bookingTable(kNummer); }
    QString registerPath() const { return tmp.path() + QLatin1Char('/') + tables::registerTable(session.fiscalYear); }
};

// The second field of statm is the resident page count, converted to KiB: 3000 pages of 4096 bytes
// give 12 000. Returns 0 when the file can't be opened or has fewer than two fields.
inline long residentKiB()
{
    QFile f(QStringLiteral("/proc/self/statm"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> parts = f.readAll().split(' ');
    return parts.size() > 1 ? parts.at(1).toLong() * (sysconf(_SC_PAGESIZE) / 1024) : 0;
}

} // namespace quendo::bench
