// The cash entry against hand-written SQLite C API code doing the same reads
// and writes: opening a register of 10 000 lines, the balances over them, and
// saving them all changed. The memory the entry holds for them is reported
// as a counter.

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

namespace {

constexpr int kLines = 10000;
const QString kNummer = QStringLiteral("2403150001");

class QuietPrompts : public app::Prompts
{
public:
    void information(const QString &, const QString &) override {}
    void warning(const QString &, const QString &) override {}
    void error(const QString &, const QString &) override {}
    bool question(const QString &, const QString &, bool) override { return false; }
};

class NoDialogs : public app::Dialogs
{
public:
    void login(app::LoginLogic &) override {}
    void chooseClient(app::ClientChoiceLogic &) override {}
    void askFiscalYear(app::FiscalYearEntry &) override {}
    void askSortOrder(app::SortOrderChoice &) override {}
    bool chooseRegister(const QString &, app::CurrentRegister &) override { return false; }
};

class NoLog : public app::SysLog
{
public:
    bool WriteSysLogFile(const QString &) override { return true; }
};

// A client folder with one register and its 10 000 lines.
struct Client
{
    QTemporaryDir tmp;
    app::SessionContext session;
    QuietPrompts prompts;
    NoDialogs dialogs;
    NoLog log;

    explicit Client(bool journaled = false)
    {
        // With a journal every line the save changes writes a chained journal row.
        if (journaled)
            store::journal::createIfMissing(tmp.path());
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
        Transaction tx{&lines, &kassen};
        kassen.append();
        kassen.fieldByName("Nummer").setString(kNummer);
        kassen.fieldByName("Vortrag").setFloat(1000.0);
        kassen.post();
        for (int i = 0; i < kLines; ++i) {
            lines.append();
            lines.fieldByName("Zeile").setInteger(i + 1);
            lines.fieldByName("BelegNummer").setInteger(i + 1);
            lines.fieldByName("Belegdatum").setDate(QDate(2024, 3, 15).addDays(i % 200));
            lines.fieldByName("EA").setString(i % 3 == 0 ? QStringLiteral("E") : QStringLiteral("A"));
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

    std::unique_ptr<entry::CashEntry> open()
    {
        auto e = std::make_unique<entry::CashEntry>(session, prompts, dialogs, log);
        e->open(kNummer);
        return e;
    }

    QString bookingPath() const { return tmp.path() + QLatin1Char('/') + tables::bookingTable(kNummer); }
    QString registerPath() const { return tmp.path() + QLatin1Char('/') + tables::registerTable(session.fiscalYear); }
};

Client &client()
{
    static Client c;
    return c;
}

Client &journaledClient()
{
    static Client c(true);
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

long residentKiB()
{
    QFile f(QStringLiteral("/proc/self/statm"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> parts = f.readAll().split(' ');
    return parts.size() > 1 ? parts.at(1).toLong() * (sysconf(_SC_PAGESIZE) / 1024) : 0;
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
