// The cash entry against hand-written SQLite C API code doing the same reads
// and writes: opening a register of 10 000 lines, the balances over them, and
// saving them all changed. The memory the entry holds for them is reported
// as a counter.

#include "benchregister.h"

#include "app/dialogs.h"
#include "app/prompts.h"
#include "app/sessioncontext.h"
#include "app/syslog.h"
#include "entry/cashentry.h"
#include "entry/linesaver.h"
#include "store/changejournal.h"
#include "store/store.h"
#include "store/tables.h"

#include <QDate>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <unistd.h>

#include <memory>
#include <vector>

using namespace quendo;
using namespace quendo::store;
using namespace quendo::bench;

namespace {

constexpr int kLines = 10000;

Client &client()
{
    static Client c(kLines);
    return c;
}

Client &journaledClient()
{
    static Client c(kLines, true);
    return c;
}

sqlite3 *openRaw(const QString &path)
{
    sqlite3 *db = nullptr;
    sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
    sqlite3_busy_timeout(db, 10000);
    sqlite3_exec(db, "PRAGMA journal_mode=DELETE; PRAGMA synchronous=FULL;", nullptr, nullptr, nullptr);
    return db;
}

using Row = std::vector<Value>;

Row readRow(sqlite3_stmt *s)
{
    const int n = sqlite3_column_count(s);
    Row row;
    row.reserve(n);
    for (int c = 0; c < n; ++c) {
        switch (sqlite3_column_type(s, c)) {
        case SQLITE_INTEGER:
            row.emplace_back(qint64(sqlite3_column_int64(s, c)));
            break;
        case SQLITE_FLOAT:
            row.emplace_back(sqlite3_column_double(s, c));
            break;
        case SQLITE_NULL:
            row.emplace_back();
            break;
        default:
            row.emplace_back(QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(s, c)),
                                               sqlite3_column_bytes(s, c)));
        }
    }
    return row;
}

// The raw side of an opening: every line in line order into memory, then the balance.
std::vector<Row> rawLoad(sqlite3 *db, double &saldo)
{
    std::vector<Row> rows;
    sqlite3_stmt *s = nullptr;
    sqlite3_prepare_v2(db, "SELECT * FROM data ORDER BY \"Zeile\"", -1, &s, nullptr);
    while (sqlite3_step(s) == SQLITE_ROW)
        rows.push_back(readRow(s));
    sqlite3_finalize(s);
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
    Client &c = client();
    for (auto _ : state) {
        auto e = c.open();
        benchmark::DoNotOptimize(e->balances().saldo.units());
    }
}

void BM_Raw_Open(benchmark::State &state)
{
    Client &c = client();
    for (auto _ : state) {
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
    auto e = client().open();
    e->lines().first();
    e->lines().edit(); // the edited line counts live, the dearest case
    for (auto _ : state) {
        e->UpdateSalden();
        benchmark::DoNotOptimize(e->balances().saldo.units());
    }
    e->lines().cancel();
}

// ---- save of 10 000 changed lines ------------------------------------------------

void changeAll(entry::CashEntry &e, int round)
{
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
        entry::LineSaver saver(c.log, {});
        saver.run(request);
    }
}

void BM_Entry_Save(benchmark::State &state)
{
    entrySave(state, client());
}

void BM_Entry_SaveJournaled(benchmark::State &state)
{
    entrySave(state, journaledClient());
}

void BM_Raw_Save(benchmark::State &state)
{
    Client &c = client();
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        sqlite3 *db = openRaw(c.bookingPath());
        double saldo = 0;
        std::vector<Row> rows = rawLoad(db, saldo);
        ++round;
        for (Row &r : rows) {
            r[22] = std::get<double>(r[22]) + 0.01;
            r[13] = QStringLiteral("Runde %1").arg(round);
        }
        state.ResumeTiming();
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
        sets.removeFirst(); // INTNR
        sql += sets.join(',') + QStringLiteral(" WHERE \"INTNR\"=?");
        sqlite3_stmt *upd = nullptr;
        sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &upd, nullptr);
        sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        for (const Row &r : rows) {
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
        sqlite3_bind_int64(reg, 2, kLines);
        sqlite3_bind_text(reg, 3, "2403150001", -1, SQLITE_STATIC);
        sqlite3_step(reg);
        sqlite3_finalize(reg);
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_finalize(upd);
        sqlite3_exec(db, "DETACH DATABASE k", nullptr, nullptr, nullptr);
        sqlite3_close(db);
    }
}

// ---- memory --------------------------------------------------------------------

void BM_Entry_Memory(benchmark::State &state)
{
    Client &c = client();
    long held = 0;
    for (auto _ : state) {
        const long before = residentKiB();
        auto e = c.open();
        held = residentKiB() - before;
        benchmark::DoNotOptimize(e.get());
    }
    state.counters["held_MiB"] = double(held) / 1024.0;
    state.counters["resident_MiB"] = double(residentKiB()) / 1024.0;
}

} // namespace

BENCHMARK(BM_Entry_Open)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Raw_Open)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Entry_UpdateSalden)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Entry_Save)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Entry_SaveJournaled)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Raw_Save)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Entry_Memory)->Iterations(1)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
