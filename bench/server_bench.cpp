// The store on a PostgreSQL server against hand-written libpq code doing the
// same work on the same table in one transaction: opening a 10,000-line
// register, saving 10,000 changed lines, opening it with a filter.
//
// Needs a server: QUENDO_BENCH_PG="host=... dbname=..." (for example one
// started with tools/pg-test-server.sh). Without it every case is skipped.

#include "store/database.h"
#include "store/server/pgconnection.h"
#include "store/store.h"
#include "store/tables.h"

#include <QCoreApplication>
#include <QDate>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <libpq-fe.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <vector>

using namespace quendo::store;

namespace {

constexpr int kLines = 10000;
const QString kTable = QStringLiteral("Kasse_Bu2403150001.DB");

// The folder and its register, made once per process.
struct Register
{
    // Owns the folder; qualified holds the table name the libpq queries use, derived from the
    // folder and the table name.
    QTemporaryDir tmp;
    QString dir() const { return tmp.path(); }
    QByteArray qualified;
};

// Returns null while the connection-string environment variable is unset or empty, and tries again
// on every call because nothing is cached then; once it is set, the database is chosen, the table
// created and 10,000 lines written in one transaction, and later calls return the same register.
Register *theRegister()
{
    static std::unique_ptr<Register> r;
    if (r)
        return r.get();
    const char *pg = std::getenv("QUENDO_BENCH_PG");
    if (!pg || !*pg)
        return nullptr;
    setDatabase(QString::fromUtf8(pg));
    r = std::make_unique<Register>();
    createTable(r->dir(), kTable, tables::buchungen());
    r->qualified = server::qualifiedName(r->dir(), kTable).toUtf8();
    Table t;
    t.setDirectory(r->dir());
    t.setTableName(kTable);
    t.setWriteOnly(true);
    t.open();
    Transaction tx{&t};
    BulkWrite bulk(t, QStringLiteral("belegt"));
    QVector<Value> values(t.fieldCount());
    for (int i = 0; i < kLines; ++i) {
        // Reset so that fields not set below stay empty instead of keeping the previous line's
        // values.
        values.fill(Value{});
        values[t.fieldPosition("Zeile")] = Value{qint64(i + 1)};
        values[t.fieldPosition("EA")] = Value{QString(i % 3 ? "A" : "E")};
        values[t.fieldPosition("BuchungsText")] = Value{QStringLiteral("Büromaterial Beleg %1").arg(i)};
        values[t.fieldPosition("Brutto")] = Value{10.0 + (i % 97) * 1.25};
        values[t.fieldPosition("Datum")] = Value{QDate(2024, 1, 1).addDays(i % 365).toString(Qt::ISODate)};
        bulk.write(values);
    }
    tx.commit();
    return r.get();
}

// One connection for the process, opened on the first call and reused by every later call.
PGconn *rawConnection()
{
    static PGconn *conn = PQconnectdb(std::getenv("QUENDO_BENCH_PG"));
    return conn;
}

// What the store makes of a row: texts, whole numbers and doubles.
std::vector<std::vector<Value>> readRaw(PGresult *res, const QVector<FieldDef> &fields)
{
    std::vector<std::vector<Value>> rows;
    rows.reserve(PQntuples(res));
    // Column 0 of every query here is INTNR, so field f is read from result column f + 1; NULL
    // columns keep an empty Value.
    for (int r = 0; r < PQntuples(res); ++r) {
        std::vector<Value> row(fields.size());
        for (int f = 0; f < fields.size(); ++f) {
            if (PQgetisnull(res, r, f + 1))
                continue;
            const char *v = PQgetvalue(res, r, f + 1);
            switch (fields.at(f).type) {
            case FieldType::Integer:
            case FieldType::SmallInt:
            case FieldType::Logical:
            case FieldType::AutoInc:
                // Integer-like types, Logical included, are parsed as base-10 whole numbers; text
                // that holds no number gives 0 through strtoll.
                row[f] = Value{qint64(std::strtoll(v, nullptr, 10))};
                break;
            case FieldType::Number:
            case FieldType::Currency:
                row[f] = Value{std::strtod(v, nullptr)};
                break;
            default:
                // Other types keep the text, using the length libpq reports.
                row[f] = Value{QString::fromUtf8(v, PQgetlength(res, r, f + 1))};
            }
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

// Quoted field names joined by commas in field order, so result columns line up with the field
// list readRaw walks.
QByteArray columnList(const QVector<FieldDef> &fields)
{
    QStringList cols;
    for (const FieldDef &f : fields)
        cols.append(server::quoted(f.name));
    return cols.join(QLatin1Char(',')).toUtf8();
}

void BM_Server_OpenRegister(benchmark::State &state)
{
    Register *r = theRegister();
    // Every benchmark is skipped with an error when there is no server to use.
    if (!r)
        return state.SkipWithError("QUENDO_BENCH_PG ist nicht gesetzt");
    // Each iteration opens a new table, so the whole open is timed; the rows counter keeps the
    // last count.
    for (auto _ : state) {
        Table t;
        t.setDirectory(r->dir());
        t.setTableName(kTable);
        t.open();
        state.counters["rows"] = t.recordCount();
    }
}

void BM_Libpq_OpenRegister(benchmark::State &state)
{
    Register *r = theRegister();
    if (!r)
        return state.SkipWithError("QUENDO_BENCH_PG ist nicht gesetzt");
    const QVector<FieldDef> fields = tables::buchungen().fields;
    const QByteArray sql = "SELECT \"INTNR\"," + columnList(fields) + " FROM " + r->qualified + " ORDER BY \"INTNR\"";
    for (auto _ : state) {
        // Each pass is one transaction: BEGIN, the ordered SELECT, conversion with readRaw,
        // COMMIT.
        PQclear(PQexec(rawConnection(), "BEGIN"));
        PGresult *res = PQexec(rawConnection(), sql.constData());
        state.counters["rows"] = double(readRaw(res, fields).size());
        PQclear(res);
        PQclear(PQexec(rawConnection(), "COMMIT"));
    }
}

void BM_Server_SaveChangedLines(benchmark::State &state)
{
    Register *r = theRegister();
    if (!r)
        return state.SkipWithError("QUENDO_BENCH_PG ist nicht gesetzt");
    // Every line is read once, outside the timed loop, into rows that keep the table's field
    // positions.
    Table t;
    t.setDirectory(r->dir());
    t.setTableName(kTable);
    t.open();
    std::vector<QVector<Value>> rows;
    for (t.first(); !t.eof(); t.next()) {
        QVector<Value> values;
        for (int i = 0; i < t.fieldCount(); ++i)
            values.append(t.value(i));
        rows.push_back(values);
    }
    const int brutto = t.fieldPosition("Brutto");
    double delta = 0.5;
    for (auto _ : state) {
        // Changing Brutto is untimed; the sign flips each pass, so the lines go up, down, up, and
        // after the five iterations end 0.5 above where they started.
        state.PauseTiming();
        for (QVector<Value> &row : rows)
            row[brutto] = Value{std::get<double>(row[brutto]) + delta};
        delta = -delta;
        state.ResumeTiming();
        // One transaction and one bulk writer per pass; writeChanged receives every line of the
        // register.
        Transaction tx{&t};
        BulkWrite bulk(t, QStringLiteral("belegt"));
        for (const QVector<Value> &row : rows)
            bulk.writeChanged(row);
        tx.commit();
    }
}

void BM_Libpq_SaveChangedLines(benchmark::State &state)
{
    Register *r = theRegister();
    if (!r)
        return state.SkipWithError("QUENDO_BENCH_PG ist nicht gesetzt");
    const QVector<FieldDef> fields = tables::buchungen().fields;
    // Loaded once and untimed; each row keeps the raw text of INTNR at index 0 and of field f at f
    // + 1, with a null QByteArray for NULL.
    PGresult *all = PQexec(rawConnection(), ("SELECT \"INTNR\"," + columnList(fields) + " FROM " + r->qualified).constData());
    std::vector<std::vector<QByteArray>> rows;
    for (int i = 0; i < PQntuples(all); ++i) {
        std::vector<QByteArray> row;
        for (int f = 0; f <= fields.size(); ++f)
            row.push_back(PQgetisnull(all, i, f) ? QByteArray() : QByteArray(PQgetvalue(all, i, f)));
        rows.push_back(row);
    }
    PQclear(all);
    int bruttoColumn = 0;
    QStringList sets;
    // Builds one SET entry per field that is not AutoInc, numbering the parameters in order, and
    // records Brutto's position in the row layout (field index + 1).
    for (int f = 0; f < fields.size(); ++f) {
        if (fields.at(f).name == QLatin1String("Brutto"))
            bruttoColumn = f + 1;
        if (fields.at(f).type != FieldType::AutoInc)
            sets.append(server::quoted(fields.at(f).name) + QStringLiteral("=$%1").arg(sets.size() + 1));
    }
    // The last parameter is the key: with 12 SET entries params is 13 and the statement ends WHERE
    // "INTNR"=$13.
    const int params = int(sets.size()) + 1;
    const QByteArray update = "UPDATE " + r->qualified + " SET " + sets.join(',').toUtf8() + " WHERE \"INTNR\"=$"
                              + QByteArray::number(params);
    // Prepared once as "upd" on the shared connection, so each line costs one PQexecPrepared.
    PQclear(PQprepare(rawConnection(), "upd", update.constData(), params, nullptr));
    double delta = 0.5;
    for (auto _ : state) {
        state.PauseTiming();
        for (auto &row : rows)
            row[bruttoColumn] = QByteArray::number(row[bruttoColumn].toDouble() + delta, 'g', 17);
        delta = -delta;
        state.ResumeTiming();
        PQclear(PQexec(rawConnection(), "BEGIN"));
        std::vector<const char *> values(params);
        for (const auto &row : rows) {
            int k = 0;
            // k walks the parameters in the same order as the SET list, skipping AutoInc fields; a
            // null pointer sends SQL NULL.
            for (int f = 0; f < fields.size(); ++f)
                if (fields.at(f).type != FieldType::AutoInc)
                    values[k++] = row[f + 1].isNull() ? nullptr : row[f + 1].constData();
            // The key goes into the final slot, matching $params.
            values[k] = row[0].constData();
            PQclear(PQexecPrepared(rawConnection(), "upd", params, values.data(), nullptr, nullptr, 0));
        }
        PQclear(PQexec(rawConnection(), "COMMIT"));
    }
}

void BM_Server_OpenFiltered(benchmark::State &state)
{
    Register *r = theRegister();
    if (!r)
        return state.SkipWithError("QUENDO_BENCH_PG ist nicht gesetzt");
    // Each pass opens a new table with the filter set before open.
    for (auto _ : state) {
        Table t;
        t.setDirectory(r->dir());
        t.setTableName(kTable);
        t.setFilter(QStringLiteral("EA = 'E'"));
        t.setFiltered(true);
        t.open();
        benchmark::DoNotOptimize(t.recordCount());
    }
}

void BM_Libpq_OpenFiltered(benchmark::State &state)
{
    Register *r = theRegister();
    if (!r)
        return state.SkipWithError("QUENDO_BENCH_PG ist nicht gesetzt");
    const QVector<FieldDef> fields = tables::buchungen().fields;
    // The same condition written as SQL; EA is "E" only where i is a multiple of 3, which is 3,334
    // of the 10,000 lines.
    const QByteArray sql =
        "SELECT \"INTNR\"," + columnList(fields) + " FROM " + r->qualified + " WHERE \"EA\"='E' ORDER BY \"INTNR\"";
    for (auto _ : state) {
        PGresult *res = PQexec(rawConnection(), sql.constData());
        benchmark::DoNotOptimize(readRaw(res, fields).size());
        PQclear(res);
    }
}

} // namespace

BENCHMARK(BM_Server_OpenRegister)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Libpq_OpenRegister)->Unit(benchmark::kMillisecond);
// Fixed at five iterations since each one rewrites all 10,000 lines.
BENCHMARK(BM_Server_SaveChangedLines)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_Libpq_SaveChangedLines)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_Server_OpenFiltered)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Libpq_OpenFiltered)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
