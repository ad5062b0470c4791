// The table store against hand-written SQLite C API code doing the same work
// on the same files: appending a register's lines in one save, reading a
// register into memory, locating an account, filtering registers.

#include "store/store.h"
#include "store/tables.h"

#include <QCoreApplication>
#include <QDate>
#include <QTemporaryDir>

#include "rawsqlite.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <random>
#include <vector>

using namespace quendo::store;
using quendo::bench::openRaw;
using quendo::bench::readRow;

namespace {

constexpr int kLines = 10000;
constexpr int kAccounts = 10000;
constexpr int kRegisters = 1000;

// Owns a temporary directory; the store and the raw SQLite code both work on the files inside it.
struct Folder
{
    QTemporaryDir tmp;
    QString dir() const { return tmp.path(); }
};

struct LineValues
{
    int zeile;
    double brutto;
    QString text;
    QString date;
};

LineValues lineValues(int i)
{
    return {i + 1, 10.0 + (i % 97) * 1.25, QStringLiteral("Büromaterial Beleg %1").arg(i),
            QDate(2024, 1, 1).addDays(i % 365).toString(Qt::ISODate)};
}

// ---- append 10 000 lines in one save ------------------------------------

void BM_Store_AppendLines(benchmark::State &state)
{
    for (auto _ : state) {
        // Making the folder, creating the table and opening it are untimed, so each pass measures
        // the appends and one commit.
        state.PauseTiming();
        Folder f;
        createTable(f.dir(), "Kasse_Bu2403150001.DB", tables::buchungen());
        Table t;
        t.setDirectory(f.dir());
        t.setTableName("Kasse_Bu2403150001.DB");
        t.open();
        state.ResumeTiming();
        {
            Transaction tx{&t};
            for (int i = 0; i < kLines; ++i) {
                const LineValues v = lineValues(i);
                t.append();
                t.fieldByName("Zeile").setInteger(v.zeile);
                t.fieldByName("BelegNummer").setInteger(v.zeile);
                t.fieldByName("EA").setString(QStringLiteral("A"));
                t.fieldByName("Brutto").setFloat(v.brutto);
                t.fieldByName("Netto").setFloat(v.brutto);
                t.fieldByName("BuchungsText").setString(v.text);
                t.fieldByName("Belegdatum").setString(v.date);
                t.fieldByName("KTONR").setString(QStringLiteral("4930"));
                t.post();
            }
            tx.commit();
        }
        state.PauseTiming();
        t.close();
        state.ResumeTiming();
    }
}

void BM_Raw_AppendLines(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        Folder f;
        createTable(f.dir(), "Kasse_Bu2403150001.DB", tables::buchungen());
        // Opens the file the store just created; the SQL below finds its rows in a table named
        // data.
        sqlite3 *db = openRaw(f.dir() + "/Kasse_Bu2403150001.DB");
        state.ResumeTiming();
        sqlite3_stmt *s = nullptr;
        sqlite3_prepare_v2(db,
                           "INSERT INTO data(\"Zeile\",\"BelegNummer\",\"EA\",\"Brutto\",\"Netto\",\"BuchungsText\","
                           "\"Belegdatum\",\"KTONR\") VALUES(?,?,?,?,?,?,?,?)",
                           -1, &s, nullptr);
        // IMMEDIATE takes the write lock at the start, and all 10,000 inserts share this one
        // transaction.
        sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        for (int i = 0; i < kLines; ++i) {
            const LineValues v = lineValues(i);
            const QByteArray text = v.text.toUtf8();
            const QByteArray date = v.date.toUtf8();
            sqlite3_bind_int64(s, 1, v.zeile);
            sqlite3_bind_int64(s, 2, v.zeile);
            // Literals can be bound with SQLITE_STATIC; text and date use SQLITE_TRANSIENT because
            // their QByteArrays end with each loop pass.
            sqlite3_bind_text(s, 3, "A", 1, SQLITE_STATIC);
            sqlite3_bind_double(s, 4, v.brutto);
            sqlite3_bind_double(s, 5, v.brutto);
            sqlite3_bind_text(s, 6, text.constData(), int(text.size()), SQLITE_TRANSIENT);
            sqlite3_bind_text(s, 7, date.constData(), int(date.size()), SQLITE_TRANSIENT);
            sqlite3_bind_text(s, 8, "4930", 4, SQLITE_STATIC);
            sqlite3_step(s);
            // Reset lets the one prepared statement run again with the next line's bindings.
            sqlite3_reset(s);
        }
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_finalize(s);
        sqlite3_close(db);
    }
}

// ---- read a register of 10 000 lines in line order into memory -------------

Folder *registerFolder()
{
    // Built once per process on the first call and shared by both read benchmarks.
    static Folder *f = [] {
        auto *folder = new Folder;
        createTable(folder->dir(), "Kasse_Bu2403150001.DB", tables::buchungen());
        Table t;
        t.setDirectory(folder->dir());
        t.setTableName("Kasse_Bu2403150001.DB");
        t.open();
        Transaction tx{&t};
        // Entered out of line order so the read has to sort.
        for (int i = 0; i < kLines; ++i) {
            // 7919 shares no factor with 10,000, so i × 7919 mod 10,000 visits every index exactly
            // once: i = 1 takes index 7919, i = 2 takes 5838.
            const LineValues v = lineValues((i * 7919) % kLines);
            t.append();
            // Only these four fields are filled; the rest stay empty.
            t.fieldByName("Zeile").setInteger(v.zeile);
            t.fieldByName("Brutto").setFloat(v.brutto);
            t.fieldByName("BuchungsText").setString(v.text);
            t.fieldByName("Belegdatum").setString(v.date);
            t.post();
        }
        tx.commit();
        return folder;
    }();
    return f;
}

void BM_Store_ReadRegisterIntoMemory(benchmark::State &state)
{
    Folder *f = registerFolder();
    for (auto _ : state) {
        Table t;
        t.setDirectory(f->dir());
        t.setTableName("Kasse_Bu2403150001.DB");
        // Opened on the Zeile index to match the raw side's ORDER BY "Zeile".
        t.setIndexName("Zeile");
        t.open();
        MemTable mem;
        // The whole table is copied into memory; each pass opens and loads anew.
        mem.loadFrom(t);
        benchmark::DoNotOptimize(mem.recordCount());
    }
}

void BM_Raw_ReadRegisterIntoMemory(benchmark::State &state)
{
    Folder *f = registerFolder();
    for (auto _ : state) {
        sqlite3 *db = openRaw(f->dir() + "/Kasse_Bu2403150001.DB");
        sqlite3_stmt *s = nullptr;
        // rowid breaks ties between equal Zeile values, so the order is fixed.
        sqlite3_prepare_v2(db, "SELECT rowid,* FROM data ORDER BY \"Zeile\",rowid", -1, &s, nullptr);
        std::vector<std::vector<Value>> rows;
        while (sqlite3_step(s) == SQLITE_ROW)
            rows.push_back(readRow(s, 1));
        sqlite3_finalize(s);
        sqlite3_close(db);
        benchmark::DoNotOptimize(rows.size());
    }
}

// ---- locate an account among 10 000 ------------------------------------------

Folder *accountFolder()
{
    // Accounts 100000, 100003, 100006 and so on up to 100000 + 9999 × 3 = 129997, built once.
    static Folder *f = [] {
        auto *folder = new Folder;
        createTable(folder->dir(), "Kasse_Konten.DB", tables::konten());
        Table t;
        t.setDirectory(folder->dir());
        t.setTableName("Kasse_Konten.DB");
        t.open();
        Transaction tx{&t};
        for (int i = 0; i < kAccounts; ++i) {
            t.append();
            t.fieldByName("KTONR").setInteger(100000 + i * 3);
            t.fieldByName("LBZ1").setString(QStringLiteral("Konto %1").arg(i));
            t.fieldByName("KTOART").setString(QStringLiteral("00"));
            t.post();
        }
        tx.commit();
        return folder;
    }();
    return f;
}

// Two ways to look an account up, each on both sides: in rows loaded once
// (the store's table with its order, a sorted vector read by raw SQL), and
// with one SQL query per lookup (the store's Query, a prepared statement).

void BM_Store_LocateAccountLoaded(benchmark::State &state)
{
    Folder *f = accountFolder();
    Table t;
    t.setDirectory(f->dir());
    t.setTableName("Kasse_Konten.DB");
    // Opened once with KTONR as the index fields; only locate and reading LBZ1 are timed.
    t.setIndexFieldNames("KTONR");
    t.open();
    // The same seed on every side, so all four lookup benchmarks ask for the same account numbers
    // in the same order.
    std::mt19937 rng(42);
    for (auto _ : state) {
        // rng() % 10,000 picks one of the existing accounts: a draw of 5 gives 100015.
        const qint64 nr = 100000 + qint64(rng() % kAccounts) * 3;
        const bool found = t.locate("KTONR", {nr});
        benchmark::DoNotOptimize(found);
        benchmark::DoNotOptimize(t.fieldByName("LBZ1").asString());
    }
}

void BM_Raw_LocateAccountLoaded(benchmark::State &state)
{
    Folder *f = accountFolder();
    sqlite3 *db = openRaw(f->dir() + "/Kasse_Konten.DB");
    sqlite3_stmt *s = nullptr;
    // Read once, sorted on KTONR, before the timed loop.
    sqlite3_prepare_v2(db, "SELECT * FROM data ORDER BY \"KTONR\"", -1, &s, nullptr);
    std::vector<std::vector<Value>> rows;
    while (sqlite3_step(s) == SQLITE_ROW)
        rows.push_back(readRow(s, 0));
    sqlite3_finalize(s);
    sqlite3_close(db);
    // KTONR is the first field, LBZ1 the third.
    std::mt19937 rng(42);
    for (auto _ : state) {
        const qint64 nr = 100000 + qint64(rng() % kAccounts) * 3;
        // Binary search for the first row whose KTONR is not below nr; the account counts as found
        // only if that row's KTONR equals nr.
        const auto it = std::partition_point(rows.begin(), rows.end(), [nr](const std::vector<Value> &r) {
            return compareValues(r.at(0), Value{nr}, false) < 0;
        });
        const bool found = it != rows.end() && valuesEqual(it->at(0), Value{nr}, false);
        benchmark::DoNotOptimize(found);
        if (found)
            benchmark::DoNotOptimize(QString(std::get<QString>(it->at(2))));
    }
}

void BM_Store_LocateAccountQuery(benchmark::State &state)
{
    Folder *f = accountFolder();
    std::mt19937 rng(42);
    for (auto _ : state) {
        const qint64 nr = 100000 + qint64(rng() % kAccounts) * 3;
        // A new Query per lookup, so setup, parameter binding and open are all timed.
        Query q;
        q.setDirectory(f->dir());
        q.setSql(QStringLiteral("select * from Kasse_Konten.DB where KTONR = ?"));
        q.setParams({nr});
        q.open();
        benchmark::DoNotOptimize(q.isEmpty());
        benchmark::DoNotOptimize(q.fieldByName("LBZ1").asString());
    }
}

void BM_Raw_LocateAccountQuery(benchmark::State &state)
{
    Folder *f = accountFolder();
    std::mt19937 rng(42);
    for (auto _ : state) {
        const qint64 nr = 100000 + qint64(rng() % kAccounts) * 3;
        // Opened, prepared and closed per lookup, as the query is.
        sqlite3 *db = openRaw(f->dir() + "/Kasse_Konten.DB");
        sqlite3_stmt *s = nullptr;
        sqlite3_prepare_v2(db, "SELECT * FROM data WHERE \"KTONR\"=?", -1, &s, nullptr);
        sqlite3_bind_int64(s, 1, nr);
        // Only the first matching row is read; the KTONR values in this table are distinct.
        if (sqlite3_step(s) == SQLITE_ROW) {
            std::vector<Value> row = readRow(s, 0);
            benchmark::DoNotOptimize(row);
            benchmark::DoNotOptimize(QString(std::get<QString>(row.at(2))));
        }
        sqlite3_finalize(s);
        sqlite3_close(db);
    }
}

// ---- filter 1 000 registers ----------------------------------------------------

Folder *registersFolder()
{
    static Folder *f = [] {
        auto *folder = new Folder;
        createTable(folder->dir(), "Kasse_Kassen2024.DB", tables::kassen());
        Table t;
        t.setDirectory(folder->dir());
        t.setTableName("Kasse_Kassen2024.DB");
        t.open();
        Transaction tx{&t};
        for (int i = 0; i < kRegisters; ++i) {
            t.append();
            // Numbers 2403150001 to 2403151000: the counter is padded to four digits with zeros.
            t.fieldByName("Nummer").setString(QStringLiteral("240315%1").arg(i + 1, 4, 10, QLatin1Char('0')));
            t.fieldByName("Beschreibung").setString(QStringLiteral("Kasse %1").arg(i));
            // The flags follow i: FIBU on even i, Abschluss unless i is a multiple of 3,
            // ExportFibu only on multiples of 5, Bebucht unless i is a multiple of 4; unset fields
            // stay empty.
            t.fieldByName("FIBU").setBoolean(i % 2 == 0);
            t.fieldByName("Abschluss").setBoolean(i % 3 != 0);
            if (i % 5 == 0)
                t.fieldByName("ExportFibu").setBoolean(true);
            if (i % 4 != 0)
                t.fieldByName("Bebucht").setInteger(2024);
            t.fieldByName("Bestand").setFloat(i * 1.5);
            t.post();
        }
        tx.commit();
        return folder;
    }();
    return f;
}

// Matches registers with i ≡ 2 (mod 4) that are not multiples of 3 or 5; for example i = 2 passes
// while i = 4 fails on an empty Bebucht, and 134 of the 1,000 qualify.
const QString kFilter = QStringLiteral("FIBU='True' and Abschluss='True' and ExportFIBU<>'True' and BEBUCHT>0");

void BM_Store_FilterRegisters(benchmark::State &state)
{
    Folder *f = registersFolder();
    Table t;
    t.setDirectory(f->dir());
    t.setTableName("Kasse_Kassen2024.DB");
    t.open();
    // The table is opened once; each pass sets the same filter text again and counts the rows, so
    // the timed work is reapplying the filter.
    t.setFiltered(true);
    for (auto _ : state) {
        t.setFilter(kFilter);
        benchmark::DoNotOptimize(t.recordCount());
    }
    state.counters["rows"] = t.recordCount();
}

void BM_Raw_FilterRegisters(benchmark::State &state)
{
    Folder *f = registersFolder();
    sqlite3 *db = openRaw(f->dir() + "/Kasse_Kassen2024.DB");
    sqlite3_stmt *s = nullptr;
    // IFNULL turns empty flags into 0, so a register with no ExportFibu passes the <> 1 test and
    // one with no Bebucht fails > 0.
    sqlite3_prepare_v2(db,
                       "SELECT rowid,* FROM data WHERE IFNULL(\"FIBU\",0)=1 AND IFNULL(\"Abschluss\",0)=1 "
                       "AND IFNULL(\"ExportFibu\",0)<>1 AND IFNULL(\"Bebucht\",0)>0 ORDER BY \"Nummer\",rowid",
                       -1, &s, nullptr);
    size_t count = 0;
    for (auto _ : state) {
        std::vector<std::vector<Value>> rows;
        while (sqlite3_step(s) == SQLITE_ROW)
            rows.push_back(readRow(s, 1));
        // Reset after each full pass so the prepared statement starts over in the next iteration.
        sqlite3_reset(s);
        count = rows.size();
        benchmark::DoNotOptimize(rows.size());
    }
    // Recorded to compare with the store side's rows counter.
    state.counters["rows"] = double(count);
    sqlite3_finalize(s);
    sqlite3_close(db);
}

} // namespace

// Fixed at five iterations since every one builds a new 10,000-line table.
BENCHMARK(BM_Store_AppendLines)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_Raw_AppendLines)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_Store_ReadRegisterIntoMemory)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Raw_ReadRegisterIntoMemory)->Unit(benchmark::kMillisecond);
// Lookups are timed in microseconds, the bulk work above in milliseconds.
BENCHMARK(BM_Store_LocateAccountLoaded)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Raw_LocateAccountLoaded)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Store_LocateAccountQuery)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Raw_LocateAccountQuery)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Store_FilterRegisters)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Raw_FilterRegisters)->Unit(benchmark::kMicrosecond);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
