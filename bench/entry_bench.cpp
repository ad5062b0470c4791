// The cash entry against hand-written SQLite C API code doing the same reads
// and writes, at 1 000, 10 000 and 100 000 lines so that growth shows in one
// run: opening a register, the balances over it, saving every line changed
// (with and without the change journal), importing lines from a file. The
// memory an opened entry holds is measured in a fresh process.

#include "benchregister.h"

#include "app/dialogs.h"
#include "app/prompts.h"
#include "app/sessioncontext.h"
#include "app/syslog.h"
#include "common/dates.h"
#include "common/money.h"
#include "entry/cashentry.h"
#include "entry/linesaver.h"
#include "entry/linesscript.h"
#include "store/changejournal.h"
#include "store/store.h"
#include "store/tables.h"

#include <QCoreApplication>
#include <QDate>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include "rawsqlite.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <unistd.h>

#include <cstdio>
#include <map>
#include <memory>
#include <vector>

using namespace quendo;
using namespace quendo::store;
using namespace quendo::bench;

namespace {

// One client per line count and journal flag, built on first request and kept for the run; each
// benchmark asks before its timed loop, so building is untimed. BM_Entry_Save and BM_Raw_Save
// share the unjournaled client of each size, so their changes accumulate on the same files.
Client &client(int lines, bool journaled = false)
{
    static std::map<std::pair<int, bool>, std::unique_ptr<Client>> clients;
    std::unique_ptr<Client> &c = clients[{lines, journaled}];
    if (!c)
        c = std::make_unique<Client>(lines, journaled);
    return *c;
}

using Row = std::vector<Value>;

// The raw side of an opening: every line in line order into memory, then the balance.
std::vector<Row> rawLoad(sqlite3 *db, double &saldo)
{
    // Positions 8 and 22 below are where this code reads EA and Brutto; std::get throws if those
    // cells hold another alternative.
    std::vector<Row> rows;
    sqlite3_stmt *s = nullptr;
    sqlite3_prepare_v2(db, "SELECT * FROM data ORDER BY \"Zeile\"", -1, &s, nullptr);
    while (sqlite3_step(s) == SQLITE_ROW)
        rows.push_back(readRow(s));
    sqlite3_finalize(s);
    // Ten-thousandths starting at 1000.0 × 10 000, the Client's Vortrag; each Brutto rounds half
    // up, 11.25 → 112 500, added for "E" and subtracted otherwise.
    qint64 units = 10000000;
    const int ea = 8;
    const int brutto = 22;
    for (const Row &r : rows) {
        const qint64 u = qint64(std::get<double>(r[brutto]) * 10000.0 + 0.5);
        units += std::get<QString>(r[ea]) == QLatin1String("E") ? u : -u;
    }
    saldo = double(units) / 10000.0;
    return rows;
}

// ---- open: load + first balances -----------------------------------------------

void BM_Entry_Open(benchmark::State &state)
{
    // Creating, asking and destroying the entry all fall inside each iteration.
    Client &c = client(int(state.range(0)));
    for (auto _ : state) {
        auto e = c.open();
        benchmark::DoNotOptimize(e->balances().saldo.units());
    }
}

void BM_Raw_Open(benchmark::State &state)
{
    Client &c = client(int(state.range(0)));
    for (auto _ : state) {
        // Open, full load and close every iteration, the same scope as the entry side.
        sqlite3 *db = openRaw(c.bookingPath());
        double saldo = 0;
        std::vector<Row> rows = rawLoad(db, saldo);
        benchmark::DoNotOptimize(saldo);
        sqlite3_close(db);
    }
}

// ---- balances ------------------------------------------------------------------

void BM_Entry_UpdateSalden(benchmark::State &state)
{
    // Opened once outside timing; holding the first line in edit makes every UpdateSalden count a
    // live edit, and the cancel after the loop drops it.
    auto e = client(int(state.range(0))).open();
    e->lines().first();
    e->lines().edit(); // the edited line counts live, the dearest case
    for (auto _ : state) {
        e->UpdateSalden();
        benchmark::DoNotOptimize(e->balances().saldo.units());
    }
    e->lines().cancel();
}

// ---- save of N changed lines ---------------------------------------------------

void changeAll(entry::CashEntry &e, int round)
{
    // Every line gets Brutto plus 0.01 and the text "Runde n"; the closing UpdateSalden makes the
    // saldo in the save request match.
    store::MemTable &lines = e.lines();
    for (lines.first(); !lines.eof(); lines.next()) {
        lines.edit();
        lines.fieldByName("Brutto").setFloat(lines.fieldByName("Brutto").asFloat() + 0.01);
        lines.fieldByName("BuchungsText").setString(QStringLiteral("Runde %1").arg(round));
        lines.post();
    }
    e.UpdateSalden();
}

void entrySave(benchmark::State &state, Client &c)
{
    int round = 0;
    for (auto _ : state) {
        // Opening and changing are paused out, so only the save is timed.
        state.PauseTiming();
        auto e = c.open();
        changeAll(*e, ++round);
        state.ResumeTiming();
        // Without reading the lines back, as the raw side does.
        entry::SaveRequest request;
        request.clientDir = c.session.clientDir;
        request.registerTable = tables::registerTable(c.session.fiscalYear);
        request.nummer = kNummer;
        request.lines = &e->lines();
        request.saldo = e->balances().saldo.value();
        request.fiscalYear = 2024;
        request.now = QDateTime::currentDateTime();
        // A new saver per iteration, logging through the client's no-op log.
        entry::LineSaver saver(c.log, {});
        saver.run(request);
    }
}

void BM_Entry_Save(benchmark::State &state)
{
    entrySave(state, client(int(state.range(0))));
}

void BM_Entry_SaveJournaled(benchmark::State &state)
{
    entrySave(state, client(int(state.range(0)), true));
}

void BM_Raw_Save(benchmark::State &state)
{
    Client &c = client(int(state.range(0)));
    int round = 0;
    for (auto _ : state) {
        // Load and change are untimed as on the entry side; the timed part attaches the register,
        // builds the UPDATE from the table's own columns and writes every row and the register row
        // in one transaction.
        state.PauseTiming();
        sqlite3 *db = openRaw(c.bookingPath());
        double saldo = 0;
        std::vector<Row> rows = rawLoad(db, saldo);
        ++round;
        for (Row &r : rows) {
            // The two changes changeAll makes, at fixed positions: the amount at 22, as in
            // rawLoad, and the round text at 13.
            r[22] = std::get<double>(r[22]) + 0.01;
            r[13] = QStringLiteral("Runde %1").arg(round);
        }
        state.ResumeTiming();
        // Attaching the register as k lets line and register updates commit together.
        const QByteArray attach = "ATTACH DATABASE '" + c.registerPath().toUtf8() + "' AS k";
        sqlite3_exec(db, attach.constData(), nullptr, nullptr, nullptr);
        sqlite3_stmt *count = nullptr;
        sqlite3_prepare_v2(db, "SELECT count(*) FROM pragma_table_info('data')", -1, &count, nullptr);
        sqlite3_step(count);
        const int columns = sqlite3_column_int(count, 0);
        sqlite3_finalize(count);
        QString sql = QStringLiteral("UPDATE data SET ");
        sqlite3_stmt *names = nullptr;
        sqlite3_prepare_v2(db, "SELECT name FROM pragma_table_info('data')", -1, &names, nullptr);
        QStringList sets;
        while (sqlite3_step(names) == SQLITE_ROW)
            sets << QStringLiteral("\"%1\"=?")
                        .arg(QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(names, 0))));
        sqlite3_finalize(names);
        // The first column is the key: it leaves the SET list and is bound in the WHERE.
        sets.removeFirst(); // INTNR
        sql += sets.join(',') + QStringLiteral(" WHERE \"INTNR\"=?");
        sqlite3_stmt *upd = nullptr;
        sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &upd, nullptr);
        // IMMEDIATE takes the write lock at once instead of at the first UPDATE.
        sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        for (const Row &r : rows) {
            // With 25 columns the SET list has 24 placeholders: parameters 1–24 take r[1]–r[24] by
            // variant type, other alternatives as NULL, and parameter 25 the key from r[0].
            for (int i = 1; i < columns; ++i) {
                const Value &v = r[i];
                if (const auto *n = std::get_if<qint64>(&v))
                    sqlite3_bind_int64(upd, i, *n);
                else if (const auto *d = std::get_if<double>(&v))
                    sqlite3_bind_double(upd, i, *d);
                else if (const auto *t = std::get_if<QString>(&v)) {
                    const QByteArray b = t->toUtf8();
                    sqlite3_bind_text(upd, i, b.constData(), int(b.size()), SQLITE_TRANSIENT);
                } else
                    sqlite3_bind_null(upd, i);
            }
            sqlite3_bind_int64(upd, columns, std::get<qint64>(r[0]));
            sqlite3_step(upd);
            sqlite3_reset(upd);
        }
        sqlite3_stmt *reg = nullptr;
        sqlite3_prepare_v2(db, "UPDATE k.data SET \"Bestand\"=?, \"BelegNr\"=? WHERE \"Nummer\"=?", -1, &reg, nullptr);
        sqlite3_bind_double(reg, 1, saldo);
        // The register's BelegNr becomes the number of lines written.
        sqlite3_bind_int64(reg, 2, c.count);
        sqlite3_bind_text(reg, 3, "2403150001", -1, SQLITE_STATIC);
        sqlite3_step(reg);
        sqlite3_finalize(reg);
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_finalize(upd);
        sqlite3_exec(db, "DETACH DATABASE k", nullptr, nullptr, nullptr);
        sqlite3_close(db);
    }
}

// ---- import of N lines from a file ----------------------------------------------

// N rows as `lines import` reads them: receipts and payments alternating,
// ten lines to a voucher number.
QByteArray importFile(int n)
{
    // i = 1 gives "15.03.2024;1;E;10,01;0;8400;0;0;Zeile 1", i = 2
    // "15.03.2024;1;A;9,02;0;4910;0;0;Zeile 2"; the voucher is 1 + i/10, so rows 1–9 carry 1 and
    // rows 10–19 carry 2.
    QByteArray csv = entry::kImportHeader.toUtf8() + '\n';
    for (int i = 1; i <= n; ++i) {
        const bool receipt = i % 2 != 0;
        const int cents = receipt ? 1000 + i % 97 : 900 + i % 89;
        csv += QStringLiteral("15.03.2024;%1;%2;%3,%4;0;%5;0;0;Zeile %6\n")
                   .arg(1 + i / 10)
                   .arg(receipt ? QLatin1Char('E') : QLatin1Char('A'))
                   .arg(cents / 100)
                   .arg(cents % 100, 2, 10, QLatin1Char('0'))
                   .arg(receipt ? QStringLiteral("8400") : QStringLiteral("4910"))
                   .arg(i)
                   .toUtf8();
    }
    return csv;
}

// The whole `lines import`: the rows through the line rules, then the save
// with a journal row per line.
void BM_Entry_Import(benchmark::State &state)
{
    const int n = int(state.range(0));
    const QByteArray csv = importFile(n);
    for (auto _ : state) {
        state.PauseTiming();
        // A fresh empty journaled client per iteration, built and later removed untimed, so each
        // import starts on empty tables and an empty journal.
        auto c = std::make_unique<Client>(0, true);
        state.ResumeTiming();
        entry::CashEntry e(c->session, c->prompts, c->dialogs, c->log);
        e.open(kNummer, false);
        entry::RowPrompts prompts(c->prompts);
        const entry::ImportResult result = entry::importLines(e, prompts, csv);
        // A refused import marks the benchmark failed.
        if (!result.ok || !e.ok())
            state.SkipWithError("import refused");
        state.PauseTiming();
        c.reset();
        state.ResumeTiming();
    }
}

// The same rows with a chained journal row each, parsed and inserted by hand
// in one transaction.
void BM_Raw_Import(benchmark::State &state)
{
    const int n = int(state.range(0));
    const QByteArray csv = importFile(n);
    const QVector<FieldDef> defs = tables::buchungen().fields;
    // Case-insensitive position of a field in the booking table definition, −1 if absent.
    const auto at = [&](const char *name) {
        for (int i = 0; i < defs.size(); ++i)
            if (defs.at(i).name.compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
                return i;
        return -1;
    };
    QStringList names, marks;
    // Field 0 stays out of the column list, so placeholder i matches definition index i, which the
    // binding loop relies on.
    for (int i = 1; i < defs.size(); ++i) {
        names << QLatin1Char('"') + defs.at(i).name + QLatin1Char('"');
        marks << QStringLiteral("?");
    }
    const QByteArray insertLine = (QStringLiteral("INSERT INTO data(") + names.join(',') + QStringLiteral(") VALUES(") +
                                   marks.join(',') + QStringLiteral(")"))
                                      .toUtf8();
    // Sequence number first, then the eleven texts bound in order below.
    const char *insertJournal = "INSERT INTO j.data(\"LFDNR\",\"ZEITUTC\",\"ZEITLOKAL\",\"BENUTZER\",\"TERMINAL\","
                                "\"AKTION\",\"TABELLE\",\"KASSE\",\"SCHLUESSEL\",\"ALT\",\"NEU\",\"KETTE\") "
                                "VALUES(?,?,?,?,?,?,?,?,?,?,?,?)";
    for (auto _ : state) {
        state.PauseTiming();
        auto c = std::make_unique<Client>(0, true);
        state.ResumeTiming();
        sqlite3 *db = openRaw(c->bookingPath());
        // Register as k and journal as j, so lines, journal rows and the register update share one
        // transaction.
        const QByteArray attach = "ATTACH DATABASE '" + c->registerPath().toUtf8() + "' AS k; ATTACH DATABASE '" +
                                  (c->tmp.path() + QLatin1Char('/') + tables::kJournal).toUtf8() + "' AS j";
        sqlite3_exec(db, attach.constData(), nullptr, nullptr, nullptr);
        sqlite3_stmt *line = nullptr;
        sqlite3_prepare_v2(db, insertLine.constData(), -1, &line, nullptr);
        sqlite3_stmt *jrnl = nullptr;
        sqlite3_prepare_v2(db, insertJournal, -1, &jrnl, nullptr);
        sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        // One time stamp for the whole import, UTC and local, to milliseconds.
        const QDateTime now = QDateTime::currentDateTime();
        const QString stampUtc = now.toUTC().toString(QStringLiteral("yyyy-MM-ddThh:mm:ss.zzz"));
        const QString stampLocal = now.toString(QStringLiteral("yyyy-MM-ddThh:mm:ss.zzz"));
        QString chain;
        // Ten-thousandths from 1000.0, as in rawLoad.
        qint64 saldo = 10000000;
        const QList<QByteArray> rows = csv.split('\n');
        for (int r = 1; r < rows.size(); ++r) {
            if (rows.at(r).isEmpty())
                continue;
            const QStringList cells = QString::fromUtf8(rows.at(r)).split(QLatin1Char(';'));
            // Fields not set below keep a default Value and are skipped wherever isNull holds for
            // them.
            QVector<Value> v(defs.size());
            // An amount that does not parse counts as 0.
            const double brutto = common::parseAmount(cells.at(3)).value_or(0.0);
            v[at("Zeile")] = Value{qint64(r)};
            v[at("Belegdatum")] = Value{common::parseDate(cells.at(0)).toString(Qt::ISODate)};
            v[at("BelegNummer")] = Value{cells.at(1).toLongLong()};
            v[at("EA")] = Value{cells.at(2)};
            v[at("Brutto")] = Value{brutto};
            v[at("Netto")] = Value{brutto};
            for (const char *zero : {"MwstSatz", "MwStBetrag", "MwStSatzA", "MwStBetragA"})
                v[at(zero)] = Value{0.0};
            v[at("MwStSchl")] = Value{QStringLiteral("0")};
            v[at("MwStKTO")] = Value{QStringLiteral("0")};
            v[at("KTONR")] = Value{cells.at(5)};
            v[at("KstNr")] = Value{cells.at(6)};
            v[at("I2")] = Value{cells.at(7)};
            v[at("BuchungsText")] = Value{cells.at(8)};
            v[at("GegenKTO")] = Value{QStringLiteral("1000")};
            v[at("Waehrung")] = Value{QStringLiteral("EUR")};
            v[at("Kuerzel")] = Value{QStringLiteral("BENCH")};
            v[at("FIBU")] = Value{qint64(0)};
            v[at("Datum")] = Value{now.date().toString(Qt::ISODate)};
            v[at("Zeit")] = Value{now.time().toString(QStringLiteral("hh:mm:ss.zzz"))};
            const qint64 units = common::toUnits(brutto);
            saldo += cells.at(2) == QLatin1String("E") ? units : -units;
            QString journalNew;
            for (int i = 1; i < defs.size(); ++i) {
                const Value &value = v.at(i);
                if (isNull(value))
                    continue;
                // Strings as UTF-8, doubles with two decimals (10.01 → "10.01"), integers in
                // decimal; this text feeds the text binding and the journal's "Name=value;
                // Name=value" list.
                const QByteArray text = std::holds_alternative<QString>(value) ? std::get<QString>(value).toUtf8()
                                        : std::holds_alternative<double>(value)
                                            ? QByteArray::number(std::get<double>(value), 'f', 2)
                                            : QByteArray::number(std::get<qint64>(value));
                if (const auto *d = std::get_if<double>(&value))
                    sqlite3_bind_double(line, i, *d);
                else if (const auto *k = std::get_if<qint64>(&value))
                    sqlite3_bind_int64(line, i, *k);
                else
                    sqlite3_bind_text(line, i, text.constData(), int(text.size()), SQLITE_TRANSIENT);
                if (!journalNew.isEmpty())
                    journalNew += QStringLiteral("; ");
                journalNew += defs.at(i).name + QLatin1Char('=') + QString::fromUtf8(text);
            }
            sqlite3_step(line);
            sqlite3_reset(line);
            // Reset keeps bindings, so clearing stops a field skipped in this row from reusing the
            // previous row's value.
            sqlite3_clear_bindings(line);
            store::journal::Entry e;
            e.seq = r;
            e.utc = stampUtc;
            e.local = stampLocal;
            e.user = QStringLiteral("BENCH");
            e.terminal = QStringLiteral("bench");
            e.action = QStringLiteral("Neu");
            e.table = QStringLiteral("Kasse_Bu") + kNummer;
            e.kasse = kNummer;
            // Read after the line insert and before the journal insert, which would change the
            // last rowid.
            e.key = kNummer + QLatin1Char('/') + QString::number(sqlite3_last_insert_rowid(db));
            e.newValues = journalNew;
            // Each chain value builds on the previous one, starting empty, so rows must be chained
            // in insertion order.
            chain = store::journal::chainValue(chain, e);
            // Order matches ZEITUTC through KETTE, parameters 2 to 12.
            const QString *texts[] = {&e.utc,   &e.local, &e.user,      &e.terminal,  &e.action, &e.table,
                                      &e.kasse, &e.key,   &e.oldValues, &e.newValues, &chain};
            sqlite3_bind_int64(jrnl, 1, e.seq);
            int k = 2;
            for (const QString *t : texts) {
                const QByteArray b = t->toUtf8();
                sqlite3_bind_text(jrnl, k++, b.constData(), int(b.size()), SQLITE_TRANSIENT);
            }
            sqlite3_step(jrnl);
            sqlite3_reset(jrnl);
        }
        sqlite3_stmt *reg = nullptr;
        sqlite3_prepare_v2(db, "UPDATE k.data SET \"Bestand\"=?, \"BelegNr\"=? WHERE \"Nummer\"=?", -1, &reg, nullptr);
        sqlite3_bind_double(reg, 1, double(saldo) / 10000.0);
        // The last voucher number: n = 1000 gives 101, that of row 1000.
        sqlite3_bind_int64(reg, 2, 1 + n / 10);
        sqlite3_bind_text(reg, 3, "2403150001", -1, SQLITE_STATIC);
        sqlite3_step(reg);
        sqlite3_finalize(reg);
        // A failed commit reports SQLite's message and fails the benchmark.
        if (sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK)
            state.SkipWithError(sqlite3_errmsg(db));
        sqlite3_finalize(line);
        sqlite3_finalize(jrnl);
        sqlite3_close(db);
        state.PauseTiming();
        c.reset();
        state.ResumeTiming();
    }
}

// ---- memory --------------------------------------------------------------------

// What a process's peak resident set grew by while an entry of N lines
// opened, measured in a child of its own: memory freed earlier in this
// process would be reused and hide the cost.
long peakGrowthKiB(const Client &c)
{
    // Runs this program with the child flag and the folder, waits without limit and reads the
    // printed number; output that is not a number reads as 0.
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--held-by-entry"), c.tmp.path()});
    child.waitForFinished(-1);
    return child.readAllStandardOutput().trimmed().toLong();
}

// One /proc/self/status value: "VmHWM:  52340 kB" gives 52340; 0 if the file or key is missing.
long statusKiB(const char *key)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(qstrlen(key)).trimmed().split(' ').value(0).toLong();
    return 0;
}

// In the child: the peak before and after opening the client folder's register.
int heldByEntry(const QString &dir)
{
    app::SessionContext session;
    session.programDir = session.clientDir = dir;
    session.fiscalYear = QStringLiteral("2024");
    session.userKbz = QStringLiteral("BENCH");
    QuietPrompts prompts;
    NoDialogs dialogs;
    NoLog log;
    // VmHWM is the peak resident set, so the difference is how far opening raised the peak,
    // counting memory freed again before the second reading.
    const long before = statusKiB("VmHWM:");
    entry::CashEntry e(session, prompts, dialogs, log);
    e.open(kNummer);
    benchmark::DoNotOptimize(e.balances().saldo.units());
    printf("%ld\n", statusKiB("VmHWM:") - before);
    return 0;
}

void BM_Entry_Memory(benchmark::State &state)
{
    long held = 0;
    // Each iteration spawns a child, so only the last child's figure is kept.
    for (auto _ : state)
        held = peakGrowthKiB(client(int(state.range(0))));
    // Shown in MiB: 51 200 KiB gives 50.
    state.counters["held_MiB"] = double(held) / 1024.0;
}

} // namespace

// Every benchmark runs at 1 000, 10 000 and 100 000 lines.
BENCHMARK(BM_Entry_Open)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Raw_Open)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Entry_UpdateSalden)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Entry_Save)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Entry_SaveJournaled)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Raw_Save)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Entry_Import)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Raw_Import)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
// A single iteration, since each one starts a process.
BENCHMARK(BM_Entry_Memory)->Arg(1000)->Arg(10000)->Arg(100000)->Iterations(1)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    // The application object comes first because applicationFilePath needs it; child mode is
    // handled before benchmark::Initialize, so a child runs no benchmarks.
    QCoreApplication app(argc, argv);
    if (argc == 3 && qstrcmp(argv[1], "--held-by-entry") == 0)
        return heldByEntry(QString::fromLocal8Bit(argv[2]));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
