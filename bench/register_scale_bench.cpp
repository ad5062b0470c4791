// A register of 1 000, 10 000 and 100 000 lines (every tenth split in two
// split lines, 40 accounts): listing its lines, the cash protocol to PDF,
// the exchange export and the backup of the client folder, the last against
// one plain zlib level-1 stream over the same files in the same process. Besides the time, "peakMB" is the peak
// resident size (VmHWM) of a fresh process of this program that runs the job once on the same folder, so nothing the
// benchmark itself holds is counted.
//
//   register_scale_bench --fill CLIENTDIR NUMMER LINES
// writes LINES lines into the register NUMMER of a client folder (its
// tables made when missing), in one transaction, for measuring quendo-admin
// on a large register.
//   register_scale_bench --client ROOT LINES
// builds the benchmark's client folder under ROOT, kept, so that one job can
// be run again and again (and profiled) with
//   register_scale_bench --peak JOB ROOT

#include "app/collectedprotocol.h"
#include "app/prompts.h"
#include "app/sessioncontext.h"
#include "benchsession.h"
#include "app/syslog.h"
#include "backup/archivewriter.h"
#include "backup/progress.h"
#include "entry/linesscript.h"
#include "exchange/exchangeexport.h"
#include "reports/engine/exportformats.h"
#include "reports/register/kassenprotokoll.h"
#include "store/store.h"
#include "store/tables.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstdio>
#include <map>
#include <memory>
#include <unistd.h>
#include <vector>

namespace {

using namespace quendo;
namespace tables = store::tables;

// The register number for every client this program builds, and the one the --peak child assumes
// when it rebuilds the session from a root folder.
const QString kNummer = QStringLiteral("2403150001");
constexpr int kAccounts = 40;
constexpr int kSplitEvery = 10;

// Swallows information and warnings and answers every question with false; error texts go to
// stderr so a failing job stays visible.
class SilentPrompts : public app::Prompts
{
public:
    void information(const QString &, const QString &) override {}
    void warning(const QString &, const QString &) override {}
    void error(const QString &text, const QString &) override { std::fprintf(stderr, "%s\n", qPrintable(text)); }
    bool question(const QString &, const QString &, bool) override { return false; }
};

class NoSysLog : public app::SysLog
{
public:
    bool WriteSysLogFile(const QString &) override { return true; }
};

// Opens the table in write-only mode, because fillRegister only writes rows through BulkWrite.
std::unique_ptr<store::Table> writeOnly(const QString &dir, const QString &name)
{
    auto t = std::make_unique<store::Table>();
    t->setDirectory(dir);
    t->setTableName(name);
    t->setWriteOnly(true);
    t->open();
    return t;
}

// count lines (and their split lines) into the register's tables, which must exist.
void fillRegister(const QString &clientDir, const QString &nummer, int count)
{
    auto lines = writeOnly(clientDir, tables::bookingTable(nummer));
    auto splits = writeOnly(clientDir, tables::splitTable(nummer));
    store::Transaction tx{lines.get(), splits.get()};
    store::BulkWrite lineWriter(*lines, QStringLiteral("belegt"));
    store::BulkWrite splitWriter(*splits, QStringLiteral("belegt"));
    // Looks up the column position by name on every use, in the table passed in, so the same names
    // work for lines and split lines.
    const auto at = [](const store::Table &t, const char *name) { return t.fieldPosition(QLatin1String(name)); };
    const auto text = [](const QString &s) { return store::Value{s}; };
    const auto number = [](double d) { return store::Value{d}; };
    const QDate first(2024, 3, 15);
    for (int i = 1; i <= count; ++i) {
        const bool split = i % kSplitEvery == 0;
        // Gross repeats every 97 lines, from 10 to 106; a split line gets half of it.
        const double brutto = 10.0 + i % 97;
        // Sized to the line table's columns; entries not set below keep a default-constructed
        // value.
        QVector<store::Value> row(lines->fieldCount());
        // Account numbers follow 4000 + (account % 40) × 10, so account 57 gives 4170; the line
        // passes i, its split parts pass i and i + 1.
        const auto common = [&](QVector<store::Value> &r, const store::Table &t, double amount, int account) {
            r[at(t, "KTOSTAMM")] = text(QStringLiteral("S"));
            r[at(t, "KTONR")] = text(QString::number(4000 + account % kAccounts * 10));
            r[at(t, "Brutto")] = number(amount);
            r[at(t, "Netto")] = number(amount / 1.19);
            r[at(t, "MwStBetrag")] = number(amount - amount / 1.19);
            r[at(t, "MwstSatz")] = number(19.0);
            r[at(t, "BuchungsText")] = text(QStringLiteral("Buchung Nr. %1 für Bürobedarf").arg(i));
            r[at(t, "KstNr")] = text(QString::number(100 + i % 3 * 100));
            r[at(t, "Waehrung")] = text(QStringLiteral("EUR"));
            r[at(t, "BelegNummer2")] = text(split ? QString::number(i) : QStringLiteral("0"));
        };
        common(row, *lines, brutto, i);
        row[at(*lines, "EA")] = text(i % 4 == 0 ? QStringLiteral("E") : QStringLiteral("A"));
        row[at(*lines, "Zeile")] = store::Value{qint64(i)};
        row[at(*lines, "BelegNummer")] = store::Value{qint64(count - i + 1)};
        // The date goes in as ISO text, since the row holds values and not a date field.
        row[at(*lines, "Belegdatum")] = text(first.addDays(i % 200).toString(Qt::ISODate));
        if (split)
            row[at(*lines, "A1")] = text(QStringLiteral("JA"));
        lineWriter.write(row);
        if (!split)
            continue;
        for (int part = 0; part < 2; ++part) {
            // Positions come from the split table, whose row has its own column count; split lines
            // get Zeile 1 and 2 and no EA.
            QVector<store::Value> splitRow(splits->fieldCount());
            common(splitRow, *splits, brutto / 2, i + part);
            splitRow[at(*splits, "Zeile")] = store::Value{qint64(part + 1)};
            splitWriter.write(splitRow);
        }
    }
    tx.commit();
}

// Creates the table and appends count rows one by one through append, set and post, with no
// transaction, unlike fillRegister; set receives the row index from 0.
void addRows(const QString &dir, const QString &name, const store::TableDef &def,
             const std::function<void(store::Table &, int)> &set, int count)
{
    store::createTable(dir, name, def);
    store::Table t;
    t.setDirectory(dir);
    t.setTableName(name);
    t.open();
    for (int i = 0; i < count; ++i) {
        t.append();
        set(t, i);
        t.post();
    }
}

// The same root always yields the same session, so a --peak child can rebuild it from the root
// path alone.
app::SessionContext sessionFor(const QString &root)
{
    app::SessionContext session;
    session.programDir = root;
    session.clientDir = root + QStringLiteral("/client");
    session.backupDir = root + QStringLiteral("/backup");
    session.privateDir = root + QStringLiteral("/private");
    bench::describeClientRegister(session, kNummer);
    return session;
}

// A client folder under root with the register (closed, so it may be
// exported), its lines and split lines, and the accounts they use.
void makeClient(const app::SessionContext &session, int count)
{
    QDir().mkpath(session.clientDir);
    const QString dir = session.clientDir;
    addRows(
        dir, tables::kKonten, tables::konten(),
        [](store::Table &t, int k) {
            t.fieldByName(QStringLiteral("KTONR")).setInteger(4000 + k * 10);
            t.fieldByName(QStringLiteral("LBZ1")).setString(QStringLiteral("Konto %1").arg(4000 + k * 10));
        },
        kAccounts);
    addRows(
        dir, tables::registerTable(session.fiscalYear), tables::kassen(),
        [&session](store::Table &t, int) {
            t.fieldByName(QStringLiteral("Nummer")).setString(kNummer);
            t.fieldByName(QStringLiteral("Beschreibung")).setString(QStringLiteral("Hauptkasse"));
            t.fieldByName(QStringLiteral("Vortrag")).setFloat(session.currentRegister.vortrag);
            t.fieldByName(QStringLiteral("Abschluss")).setBoolean(true);
        },
        1);
    store::createTable(dir, tables::bookingTable(kNummer), tables::buchungen());
    store::createTable(dir, tables::splitTable(kNummer), tables::buchungen());
    fillRegister(dir, kNummer, count);
}

// Such a client in a temporary folder, built once per size.
struct ScaleClient
{
    QTemporaryDir root;
    app::SessionContext session;

    // root is declared before session, so it is built first and root.path() is valid when
    // sessionFor runs.
    explicit ScaleClient(int count) : session(sessionFor(root.path())) { makeClient(session, count); }
};

// One client per size, built on first request and kept until exit, so the 100 000-line folder is
// written once.
ScaleClient &client(int count)
{
    static std::map<int, std::unique_ptr<ScaleClient>> clients;
    auto &c = clients[count];
    if (!c)
        c = std::make_unique<ScaleClient>(count);
    return *c;
}

// The jobs, each run once on the folder of a ScaleClient.
int listLines(const app::SessionContext &session)
{
    SilentPrompts prompts;
    int lines = 0;
    entry::listLines(session, kNummer, prompts, [&lines](const QString &) { ++lines; });
    return lines;
}

// Returns 0 when prepare fails and 1 once the PDF has been written to the program folder,
// overwriting the previous one.
int cashProtocolToPdf(const app::SessionContext &session)
{
    SilentPrompts prompts;
    reports::TKAS_Protokoll protokoll(session);
    if (!protokoll.prepare(prompts))
        return 0;
    reports::exportReport(protokoll.report(), reports::ExportFormat::Pdf,
                          session.programDir + QStringLiteral("/kassenprotokoll.pdf"));
    return 1;
}

// InternExport works on a copy of the session, so changes made to it do not reach the
// ScaleClient's session used by later iterations. The backup copy is deleted inside the timed job.
int exchangeExport(const app::SessionContext &session)
{
    SilentPrompts prompts;
    NoSysLog sysLog;
    app::CollectedProtocol protocol;
    app::SessionContext copy = session;
    exchange::InternExport run(copy, prompts, sysLog, protocol);
    exchange::ExportTarget target;
    target.folder = session.programDir;
    const auto outcome = run.run(kNummer, target);
    QFile::remove(outcome.backupPath);
    return outcome.lines;
}

// Only the plain files of the client folder, sorted by name and as absolute paths; subfolders are
// not included.
QStringList clientFiles(const app::SessionContext &session)
{
    QStringList files;
    for (const QFileInfo &file : QDir(session.clientDir).entryInfoList(QDir::Files, QDir::Name))
        files << file.absoluteFilePath();
    return files;
}

// The previous archive is deleted first, so every run writes a new one.
int backupClient(const app::SessionContext &session)
{
    backup::SilentProgress progress;
    const QString archive = session.programDir + QStringLiteral("/sicherung.FZH");
    QFile::remove(archive);
    return backup::writeArchive(archive, QStringLiteral("Bench"), clientFiles(session), progress).fileCount;
}

// The same files through one zlib stream at level 1, read and written in
// pieces of the archive writer's size, flushed to the disk at the end.
int plainZlib(const app::SessionContext &session)
{
    std::vector<char> in(1 << 20);
    std::vector<char> out(1 << 20);
    QFile target(session.programDir + QStringLiteral("/plain.z"));
    target.open(QIODevice::WriteOnly | QIODevice::Truncate);
    z_stream z{};
    deflateInit(&z, 1);
    // Drains deflate into the 1 MiB buffer. It loops while the buffer comes back full, since more
    // output may be waiting, and at Z_FINISH until deflate reports Z_STREAM_END.
    const auto pump = [&](int flush) {
        int rc = Z_OK;
        do {
            z.next_out = reinterpret_cast<Bytef *>(out.data());
            z.avail_out = uInt(out.size());
            rc = deflate(&z, flush);
            target.write(out.data(), qint64(out.size() - z.avail_out));
        } while (z.avail_out == 0 || (flush == Z_FINISH && rc != Z_STREAM_END));
    };
    const QStringList files = clientFiles(session);
    for (const QString &path : files) {
        QFile source(path);
        source.open(QIODevice::ReadOnly);
        // read returns 0 at end of file and -1 on error; both end the loop for that file.
        for (qint64 n; (n = source.read(in.data(), qint64(in.size()))) > 0;) {
            z.next_in = reinterpret_cast<Bytef *>(in.data());
            z.avail_in = uInt(n);
            pump(Z_NO_FLUSH);
        }
    }
    pump(Z_FINISH);
    deflateEnd(&z);
    // QFile buffers writes, so it is flushed into the kernel before fsync forces the data to disk.
    target.flush();
    ::fsync(target.handle());
    return int(files.size());
}

// The names here are the JOB values that --peak accepts and runJob passes; at() throws
// std::out_of_range for any other name.
const std::map<QString, int (*)(const app::SessionContext &)> &jobs()
{
    static const std::map<QString, int (*)(const app::SessionContext &)> all = {
        {QStringLiteral("lines"), listLines},
        {QStringLiteral("protocol"), cashProtocolToPdf},
        {QStringLiteral("export"), exchangeExport},
        {QStringLiteral("backup"), backupClient},
        {QStringLiteral("zlib"), plainZlib}};
    return all;
}

// Peak resident size in MB of a fresh process running the job once.
double peakMegabytes(const QString &job, const QString &root)
{
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--peak"), job, root});
    if (!child.waitForFinished(-1) || child.exitCode() != 0)
        return -1;
    return QString::fromLatin1(child.readAllStandardOutput()).trimmed().toDouble() / 1024.0;
}

// Linux only: reads VmHWM from /proc/self/status. A line "VmHWM:   123456 kB" gives 123456; -1 if
// the line is missing.
qint64 ownPeakKilobytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    status.open(QIODevice::ReadOnly);
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    return -1;
}

// Times the job in this process, then measures peak memory once in a child. Items are iterations
// times lines, and bytes are iterations times the total size of the client files, taken after the
// loop.
void runJob(benchmark::State &state, const QString &job)
{
    ScaleClient &c = client(int(state.range(0)));
    int result = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(result = jobs().at(job)(c.session));
    state.counters["peakMB"] = peakMegabytes(job, c.root.path());
    state.SetItemsProcessed(state.iterations() * state.range(0));
    qint64 bytes = 0;
    for (const QString &file : clientFiles(c.session))
        bytes += QFileInfo(file).size();
    state.SetBytesProcessed(state.iterations() * bytes);
}

void BM_LinesList(benchmark::State &state)
{
    runJob(state, QStringLiteral("lines"));
}
void BM_CashProtocolToPdf(benchmark::State &state)
{
    runJob(state, QStringLiteral("protocol"));
}
void BM_ExchangeExport(benchmark::State &state)
{
    runJob(state, QStringLiteral("export"));
}

void BM_Backup(benchmark::State &state)
{
    runJob(state, QStringLiteral("backup"));
}
void BM_PlainZlibStream(benchmark::State &state)
{
    runJob(state, QStringLiteral("zlib"));
}

// Real time instead of CPU time, so the time spent waiting on file writes and fsync is counted.
BENCHMARK(BM_LinesList)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CashProtocolToPdf)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ExchangeExport)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Backup)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PlainZlibStream)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

// Chooses the mode from the arguments before benchmark::Initialize sees them; size 4 means the
// program name plus three arguments.
int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.value(1) == QLatin1String("--peak") && args.size() == 4) {
        jobs().at(args.at(2))(sessionFor(args.at(3)));
        // Prints the peak in KiB on stdout alone, which is what peakMegabytes reads.
        std::printf("%lld\n", ownPeakKilobytes());
        return 0;
    }
    if (args.value(1) == QLatin1String("--client") && args.size() == 4) {
        makeClient(sessionFor(args.at(2)), args.at(3).toInt());
        return 0;
    }
    // Creates whichever of the two register tables is missing, then fills them.
    if (args.value(1) == QLatin1String("--fill") && args.size() == 5) {
        for (const QString &name : {tables::bookingTable(args.at(3)), tables::splitTable(args.at(3))})
            if (!store::tableExists(args.at(2), name))
                store::createTable(args.at(2), name, tables::buchungen());
        fillRegister(args.at(2), args.at(3), args.at(4).toInt());
        return 0;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
