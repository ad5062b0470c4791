// Backup and restore speed on a client folder of realistic table files,
// against a plain zlib level-1 stream over the same bytes and gzip -1.
// QUENDO_BENCH_MB sets the folder size (default 200).

#include "backup/archivewriter.h"
#include "backup/progress.h"
#include "backup/restorearchive.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <zlib.h>

#include <chrono>
#include <cstdlib>
#include <random>
#include <vector>

namespace {

// Booking tables as SQLite files: voucher numbers, dates, German texts,
// amounts, with the indexes the store keeps.
struct ClientFolder
{
    // Removed with all its contents when the shared folder is destroyed at exit; the archives and
    // the restore target live in it too.
    QTemporaryDir root;
    QString clientDir;
    QStringList files;
    qint64 bytes = 0;

    ClientFolder()
    {
        // qEnvironmentVariableIntValue gives 0 when the variable is unset or not a number, so only
        // a positive value overrides 200 MiB; 50 gives 52 428 800 bytes.
        const qint64 wanted = qEnvironmentVariableIntValue("QUENDO_BENCH_MB") > 0
                                  ? qEnvironmentVariableIntValue("QUENDO_BENCH_MB") * qint64(1 << 20)
                                  : qint64(200) << 20;
        clientDir = root.path() + QStringLiteral("/1000");
        // mkpath creates the client folder and the nested event-log folder in one call.
        QDir().mkpath(clientDir + QStringLiteral("/Kasse/Kasse_EventLog"));
        // A fixed seed gives the same rows every run, so sizes and rates compare between runs.
        std::mt19937 random(42);
        const char *texts[] = {"Bewirtung Geschäftspartner",
                               "Büromaterial",
                               "Porto",
                               "Tankquittung",
                               "Reinigung",
                               "Zeitschriften",
                               "Bareinzahlung Bank",
                               "Trinkgeld",
                               "Reparatur Kasse",
                               "Parkgebühr"};
        // Whole tables are added until the running size reaches the target, so the folder ends at
        // or above it by less than one table.
        for (int table = 0; bytes < wanted; ++table) {
            // Table 7 becomes Kasse_Bu24000007.DB; the Kasse_ prefix is what the gzip command's
            // glob matches.
            const QString path = clientDir + QStringLiteral("/Kasse_Bu24%1.DB").arg(table, 6, 10, QLatin1Char('0'));
            sqlite3 *db = nullptr;
            sqlite3_open(QFile::encodeName(path).constData(), &db);
            // DELETE mode leaves no journal file after the commit, the indexes fill as rows
            // arrive, and the trailing BEGIN makes all 120 000 inserts one transaction instead of
            // one per row.
            sqlite3_exec(db,
                         "PRAGMA journal_mode=DELETE; CREATE TABLE t(id INTEGER PRIMARY KEY, BelegNr TEXT, Datum TEXT, "
                         "Text TEXT, Konto TEXT, KST TEXT, Betrag REAL, Steuer REAL, Benutzer TEXT);"
                         "CREATE INDEX i1 ON t(BelegNr); CREATE INDEX i2 ON t(Datum, Konto); BEGIN;",
                         nullptr, nullptr, nullptr);
            sqlite3_stmt *insert = nullptr;
            sqlite3_prepare_v2(db, "INSERT INTO t VALUES(NULL,?,?,?,?,?,?,?,?)", -1, &insert, nullptr);
            for (int row = 0; row < 120000; ++row) {
                const std::string beleg = std::to_string(100000 + row);
                // Day 1–28 and month digit 1–9 behind a literal zero, e.g. "17.03.2024".
                const std::string datum =
                    std::to_string(1 + random() % 28) + ".0" + std::to_string(1 + random() % 9) + ".2024";
                const std::string konto = std::to_string(4000 + random() % 900);
                // TRANSIENT makes SQLite copy these strings, which die with the row; the literals
                // and the texts entries live for the whole program and can be bound STATIC.
                sqlite3_bind_text(insert, 1, beleg.c_str(), -1, SQLITE_TRANSIENT);
                sqlite3_bind_text(insert, 2, datum.c_str(), -1, SQLITE_TRANSIENT);
                sqlite3_bind_text(insert, 3, texts[random() % 10], -1, SQLITE_STATIC);
                sqlite3_bind_text(insert, 4, konto.c_str(), -1, SQLITE_TRANSIENT);
                sqlite3_bind_text(insert, 5, "100", -1, SQLITE_STATIC);
                sqlite3_bind_double(insert, 6, double(random() % 100000) / 100.0);
                sqlite3_bind_double(insert, 7, 19.0);
                sqlite3_bind_text(insert, 8, "ADMIN", -1, SQLITE_STATIC);
                sqlite3_step(insert);
                sqlite3_reset(insert);
            }
            sqlite3_finalize(insert);
            sqlite3_exec(db, "COMMIT;", nullptr, nullptr, nullptr);
            sqlite3_close(db);
            files << path;
            // Measured after close, so index pages count; this total is what every benchmark
            // reports as bytes processed.
            bytes += QFileInfo(path).size();
        }
    }
};

// Built once on first use and shared by all four benchmarks, each calling it before its timed
// loop, so generation is never timed.
ClientFolder &folder()
{
    static ClientFolder f;
    return f;
}

void BM_Backup(benchmark::State &state)
{
    ClientFolder &f = folder();
    const QString archive = f.root.path() + QStringLiteral("/a.FZH");
    quendo::backup::SilentProgress progress;
    for (auto _ : state) {
        // The removal sits inside the timed loop.
        QFile::remove(archive);
        const auto result = quendo::backup::writeArchive(archive, QStringLiteral("Bench"), f.files, progress);
        // Overwritten each iteration, so the rate shown is the last archive's.
        state.counters["rate%"] = result.compressionRate();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * f.bytes);
}

// The same bytes through one plain zlib level-1 stream, read and written
// with the same buffer sizes.
void BM_PlainZlibStream(benchmark::State &state)
{
    ClientFolder &f = folder();
    std::vector<char> in(1 << 20);
    std::vector<char> out(1 << 20);
    for (auto _ : state) {
        QFile target(f.root.path() + QStringLiteral("/plain.z"));
        target.open(QIODevice::WriteOnly | QIODevice::Truncate);
        // Zero-initialisation leaves zalloc, zfree and opaque null, selecting zlib's default
        // allocator.
        z_stream z{};
        deflateInit(&z, 1);
        for (const QString &path : f.files) {
            QFile source(path);
            source.open(QIODevice::ReadOnly);
            for (qint64 n; (n = source.read(in.data(), qint64(in.size()))) > 0;) {
                z.next_in = reinterpret_cast<Bytef *>(in.data());
                z.avail_in = uInt(n);
                // Deflate can stop with a full output buffer and input left, so it runs again on a
                // fresh buffer until all input is taken; each pass writes only what it produced,
                // possibly nothing.
                while (z.avail_in > 0) {
                    z.next_out = reinterpret_cast<Bytef *>(out.data());
                    z.avail_out = uInt(out.size());
                    deflate(&z, Z_NO_FLUSH);
                    target.write(out.data(), qint64(out.size() - z.avail_out));
                }
            }
        }
        // Z_FINISH repeats until Z_STREAM_END because the remaining output can exceed one 1 MiB
        // buffer.
        int rc = Z_OK;
        while (rc != Z_STREAM_END) {
            z.next_out = reinterpret_cast<Bytef *>(out.data());
            z.avail_out = uInt(out.size());
            rc = deflate(&z, Z_FINISH);
            target.write(out.data(), qint64(out.size() - z.avail_out));
        }
        deflateEnd(&z);
        // Flushing Qt's buffer before the fsync puts the bytes on disk inside the iteration, as
        // sync does for gzip.
        target.flush();
        ::fsync(target.handle());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * f.bytes);
}

void BM_Gzip1(benchmark::State &state)
{
    ClientFolder &f = folder();
    // One shell pipeline per iteration: every table file into a single gzip -1 stream, then
    // synced; shell and process start-up are timed too.
    const QString command = QStringLiteral("cat '%1'/Kasse_* | gzip -1 > '%2/gzip.gz' && sync '%2/gzip.gz'")
                                .arg(f.clientDir, f.root.path());
    for (auto _ : state) {
        if (std::system(command.toLocal8Bit().constData()) != 0)
            state.SkipWithError("gzip failed");
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * f.bytes);
}

void BM_Restore(benchmark::State &state)
{
    ClientFolder &f = folder();
    // Kept apart from BM_Backup's archive, written once outside timing and reused if present.
    const QString archive = f.root.path() + QStringLiteral("/r.FZH");
    quendo::backup::SilentProgress progress;
    if (!QFileInfo::exists(archive))
        quendo::backup::writeArchive(archive, QStringLiteral("Bench"), f.files, progress);
    const QString target = f.root.path() + QStringLiteral("/2000");
    QDir().mkpath(target);
    for (auto _ : state) {
        // Every iteration restores into the same "2000" folder and its event-log subfolder.
        const auto result = quendo::backup::restoreArchive(
            archive, {target, target + QStringLiteral("/Kasse/Kasse_EventLog")}, progress);
        benchmark::DoNotOptimize(result.restored);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * f.bytes);
}

} // namespace

// Real time, since gzip runs in child processes and disk waits would otherwise not count.
BENCHMARK(BM_Backup)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_PlainZlibStream)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_Gzip1)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_Restore)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

BENCHMARK_MAIN();
