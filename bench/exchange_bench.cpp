// The exchange with another installation: export and import of a register
// with 10 000 lines and 1 000 split vouchers (two split lines each), against
// writing the same bytes with plain stdio (once without and once with the
// fsync the export does before it names the file).

#include "app/bookingtables.h"
#include "app/collectedprotocol.h"
#include "app/installation.h"
#include "app/prompts.h"
#include "app/sessioncontext.h"
#include "app/syslog.h"
#include "exchange/exchangeexport.h"
#include "exchange/exchangeimport.h"
#include "exchange/exchangewriter.h"
#include "store/store.h"
#include "store/tables.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <unistd.h>

using namespace quendo;
namespace tables = store::tables;

namespace {

// With 10 000 lines and 1 000 split vouchers, Source splits every line whose index i is a multiple
// of 10 000 / 1 000 = 10 (i = 0, 10, …, 9990). That gives 1 000 split vouchers and 2 000 split
// lines. The step is an integer quotient, so other values change the count.
constexpr int kLines = 10000;
constexpr int kSplitVouchers = 1000;
constexpr int kSplitLinesPerVoucher = 2;
constexpr int kAccounts = 300;
// Register number under which Source stores the register row and names its booking and split
// tables; the export and exchangeBytes address the register by it.
const QString kNummer = QStringLiteral("2403010001");
// Every Installation, source and import target alike, gets this client number; they stay apart
// only because each has its own temporary folder.
const QString kClient = QStringLiteral("9996");

// Answers every question with false and swallows information and warnings, so no run stops on a
// dialog; only error texts reach stderr, which leaves a trace when an export or import fails.
class QuietPrompts : public app::Prompts
{
public:
    void information(const QString &, const QString &) override {}
    void warning(const QString &, const QString &) override {}
    void error(const QString &text, const QString &) override { std::fprintf(stderr, "%s\n", qPrintable(text)); }
    bool question(const QString &, const QString &, bool) override { return false; }
};

// Claims success for every syslog write without writing anything, so the syslog file stays out of
// the measured times.
class NoLog : public app::SysLog
{
public:
    bool WriteSysLogFile(const QString &) override { return true; }
};

// Opens the table in session.clientDir, so setClientDirectories must already have filled that in;
// the result of open() is not checked.
std::unique_ptr<store::Table> openTable(const app::SessionContext &session, const QString &name)
{
    auto t = std::make_unique<store::Table>();
    t->setDirectory(session.clientDir);
    t->setTableName(name);
    t->open();
    return t;
}

// One installation with a client and its fiscal year 2024.
struct Installation
{
    // Holds the program folder and everything under it; the folder is removed when the
    // Installation is destroyed, which for the function-local statics below is at program exit.
    QTemporaryDir tmp;
    app::SessionContext session;
    QuietPrompts prompts;
    NoLog log;

    // The order matters: initInstallation creates the program folder first, and
    // setClientDirectories runs only after programDir and clientNr are set, because clientDir is
    // read right after it.
    Installation()
    {
        const QString programDir = tmp.path() + QStringLiteral("/prog");
        app::installation::initInstallation(programDir, {QStringLiteral("BENCH"), QStringLiteral("bench-Passwort-1")},
                                            nullptr);
        session.programDir = programDir;
        session.privateDir = programDir + QStringLiteral("/KASTMP");
        session.userKbz = QStringLiteral("BENCH");
        session.clientNr = kClient;
        session.setClientDirectories();
        session.fiscalYear = QStringLiteral("2024");
        // The client folder must exist before the first table file is opened in it.
        QDir().mkpath(session.clientDir);
        // One fiscal-year row, 2024, marked as the current one.
        auto gesch = openTable(session, tables::kGesch);
        gesch->append();
        gesch->fieldByName(QStringLiteral("Jahr")).setString(session.fiscalYear);
        gesch->fieldByName(QStringLiteral("AKTUELL")).setBoolean(true);
        gesch->post();
        // Each Installation gets an empty register table for the fiscal year; Source appends its
        // register row to it, while the import target's stays empty until the first import.
        app::copyTemplateTable(tables::sourceDir(programDir), tables::kKassenTemplate, session.clientDir,
                               tables::registerTable(session.fiscalYear));
    }
};

// The exporting installation: the closed register, its lines spread over
// 300 accounts, every tenth line split in two.
struct Source : Installation
{
    // The accounts are written in their own transaction inside a block, so they are committed and
    // the table closed before the register tables are opened.
    Source()
    {
        {
            auto konten = openTable(session, tables::kKonten);
            store::Transaction tx{konten.get()};
            for (int k = 0; k < kAccounts; ++k) {
                konten->append();
                konten->fieldByName(QStringLiteral("KTONR")).setInteger(80000 + k);
                konten->fieldByName(QStringLiteral("KBZ")).setString(QStringLiteral("Konto %1").arg(k));
                konten->fieldByName(QStringLiteral("LBZ1")).setString(QStringLiteral("Aufwand Nummer %1").arg(k));
                konten->post();
            }
            tx.commit();
        }
        auto kassen = openTable(session, tables::registerTable(session.fiscalYear));
        kassen->append();
        kassen->fieldByName(QStringLiteral("Nummer")).setString(kNummer);
        kassen->fieldByName(QStringLiteral("Beschreibung")).setString(QStringLiteral("Filiale Nord"));
        kassen->fieldByName(QStringLiteral("Abschluss")).setBoolean(true);
        kassen->fieldByName(QStringLiteral("Bebucht")).setInteger(2024);
        kassen->fieldByName(QStringLiteral("Periode")).setInteger(3);
        kassen->post();
        const QString sourceDir = tables::sourceDir(session.programDir);
        // Both the booking and the split table are copied from the template under names derived
        // from kNummer, then filled in one transaction.
        app::copyBookingTemplate(sourceDir, session.clientDir, tables::bookingTable(kNummer));
        app::copyBookingTemplate(sourceDir, session.clientDir, tables::splitTable(kNummer));
        auto lines = openTable(session, tables::bookingTable(kNummer));
        auto splits = openTable(session, tables::splitTable(kNummer));
        store::Transaction tx{lines.get(), splits.get()};
        const char *texts[] = {"Bewirtung Geschäftspartner", "Büromaterial", "Porto", "Tankquittung", "Reinigung"};
        for (int i = 0; i < kLines; ++i) {
            const bool split = i % (kLines / kSplitVouchers) == 0;
            const double brutto = 10.0 + (i % 997) * 1.37;
            lines->append();
            lines->fieldByName(QStringLiteral("Zeile")).setInteger(i + 1);
            // Voucher dates cycle over 1 to 28 March 2024.
            lines->fieldByName(QStringLiteral("Belegdatum")).setDate(QDate(2024, 3, 1 + i % 28));
            lines->fieldByName(QStringLiteral("BelegNummer")).setInteger(i + 1);
            lines->fieldByName(QStringLiteral("BelegNummer2")).setString(QString::number(i + 1));
            lines->fieldByName(QStringLiteral("EA")).setString(QStringLiteral("A"));
            lines->fieldByName(QStringLiteral("Ausgaben")).setFloat(brutto);
            lines->fieldByName(QStringLiteral("Brutto")).setFloat(brutto);
            lines->fieldByName(QStringLiteral("Netto")).setFloat(brutto / 1.19);
            lines->fieldByName(QStringLiteral("MwstSatz")).setFloat(19.0);
            lines->fieldByName(QStringLiteral("KTONR")).setString(QString::number(80000 + i % kAccounts));
            lines->fieldByName(QStringLiteral("BuchungsText")).setString(QString::fromUtf8(texts[i % 5]));
            lines->fieldByName(QStringLiteral("Kuerzel")).setString(QStringLiteral("BEN"));
            // A1 marks the line as a split voucher; its split lines are tied to it through the
            // same BelegNummer2, i + 1 as text.
            if (split)
                lines->fieldByName(QStringLiteral("A1")).setString(QStringLiteral("J"));
            lines->post();
            if (!split)
                continue;
            for (int s = 0; s < kSplitLinesPerVoucher; ++s) {
                splits->append();
                splits->fieldByName(QStringLiteral("Zeile")).setInteger(s + 1);
                splits->fieldByName(QStringLiteral("BelegNummer2")).setString(QString::number(i + 1));
                splits->fieldByName(QStringLiteral("Brutto")).setFloat(brutto / kSplitLinesPerVoucher);
                splits->fieldByName(QStringLiteral("KTONR")).setString(QString::number(80000 + (i + s) % kAccounts));
                splits->fieldByName(QStringLiteral("BuchungsText")).setString(QStringLiteral("Anteil %1").arg(s + 1));
                splits->post();
            }
        }
        tx.commit();
    }
};

// Built on first call and shared by every benchmark here, so the 10 000-line register is written
// once per process.
Source &source()
{
    static Source s;
    return s;
}

// The exchange content of the Source register, built once; it serves as the byte count for the
// export, the input file for the import and the payload of the stdio writes. The date is taken
// when it is first built.
QByteArray exchangeBytes()
{
    static const QByteArray bytes = [] {
        Source &s = source();
        return exchange::buildExchangeFile(exchange::ExchangeSource{s.session.clientDir,
                                                                    tables::registerTable(s.session.fiscalYear),
                                                                    kNummer, QDate::currentDate(), s.session.userKbz})
            .bytes;
    }();
    return bytes;
}

// Only builds the content in memory; no file is written. Bytes processed is the iteration count
// times the size of the last build.
void BM_BuildExchangeFile(benchmark::State &state)
{
    Source &s = source();
    qint64 bytes = 0;
    for (auto _ : state) {
        const auto content = exchange::buildExchangeFile(
            exchange::ExchangeSource{s.session.clientDir, tables::registerTable(s.session.fiscalYear), kNummer,
                                     QDate::currentDate(), s.session.userKbz});
        bytes = content.bytes.size();
        benchmark::DoNotOptimize(content.bytes.constData());
    }
    state.SetBytesProcessed(state.iterations() * bytes);
}
BENCHMARK(BM_BuildExchangeFile)->Unit(benchmark::kMillisecond);

// The whole run: file, copy in the backup folder, flags on the register and
// its 10 000 lines, copy into the target folder.
void BM_Export(benchmark::State &state)
{
    // Every iteration exports the same Source register into the one temporary target folder, which
    // persists across iterations.
    Source &s = source();
    QTemporaryDir folder;
    exchange::ExportTarget target;
    target.folder = folder.path();
    int lines = 0;
    for (auto _ : state) {
        app::CollectedProtocol protocol;
        exchange::InternExport run(s.session, s.prompts, s.log, protocol);
        const auto outcome = run.run(kNummer, target);
        if (!outcome.dispatched)
            state.SkipWithError("export failed");
        // With this Source, all 10 000 lines and 2 000 split lines give 12 000 records.
        lines = outcome.lines + outcome.splitLines;
        // The backup copy is deleted with the clock stopped, so the backup folder does not grow
        // from run to run and the deletion is not measured.
        state.PauseTiming();
        QFile::remove(outcome.backupPath);
        state.ResumeTiming();
    }
    state.counters["records"] = lines;
    // Throughput counts the bytes of exchangeBytes, the content the export writes.
    state.SetBytesProcessed(state.iterations() * exchangeBytes().size());
}
BENCHMARK(BM_Export)->Unit(benchmark::kMillisecond);

// Reading the file into a new register, checked whole first, in one
// transaction; every iteration creates one more register.
void BM_Import(benchmark::State &state)
{
    // Static, so the registers that each iteration creates stay in this one target installation
    // for the whole process.
    static Installation target;
    const QByteArray bytes = exchangeBytes();
    // The file is written and checked by chooseImportFile once, outside the timed loop; if the
    // check refuses it, the benchmark is skipped before any iteration.
    const QString path = target.tmp.path() + QStringLiteral("/Kassenexport.TXT");
    {
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
    }
    const auto file = exchange::chooseImportFile(path, target.prompts);
    if (!file) {
        state.SkipWithError("file refused");
        return;
    }
    int stored = 0;
    for (auto _ : state) {
        app::CollectedProtocol protocol;
        exchange::InternImport run(target.session, target.prompts, target.log, protocol);
        const auto outcome = run.run(*file, false);
        if (!outcome.imported)
            state.SkipWithError("import failed");
        stored = outcome.lines;
    }
    state.counters["records"] = stored;
    state.SetBytesProcessed(state.iterations() * bytes.size());
}
BENCHMARK(BM_Import)->Unit(benchmark::kMillisecond);

// The same bytes with fopen/fwrite/fclose; range(0) = 1 adds fsync.
void BM_StdioWrite(benchmark::State &state)
{
    // Mode "wb" truncates the file on each pass, so every iteration writes the whole content
    // afresh.
    const QByteArray bytes = exchangeBytes();
    QTemporaryDir folder;
    const QByteArray path = QFile::encodeName(folder.path() + QStringLiteral("/stdio.TXT"));
    for (auto _ : state) {
        std::FILE *f = std::fopen(path.constData(), "wb");
        std::fwrite(bytes.constData(), 1, size_t(bytes.size()), f);
        // fflush moves the stdio buffer into the kernel first; without it fsync could run before
        // all bytes have left the process.
        std::fflush(f);
        if (state.range(0))
            ::fsync(fileno(f));
        std::fclose(f);
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
}
BENCHMARK(BM_StdioWrite)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
