// The cash protocol and cash report I of a register with 10 000 lines, 1 000
// of them split into two split lines each: preparing the rows (reading the
// tables included), and the whole run to PDF.

#include "reports/engine/exportformats.h"
#include "reports/engine/paginator.h"
#include "reports/register/kassenbericht.h"
#include "reports/register/kassenprotokoll.h"

#include "app/prompts.h"
#include "app/sessioncontext.h"
#include "benchsession.h"
#include "app/syslog.h"
#include "store/store.h"
#include "store/tables.h"

#include <QDate>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

using namespace quendo;

// i runs from 1 to 10 000 and every i divisible by 10 is split (10, 20, …, 10 000), which gives 1
// 000 vouchers with 2 000 split lines.
constexpr int kLines = 10000;
constexpr int kSplitEvery = 10; // 1 000 split vouchers
// The register whose booking and split tables RegisterClient creates and whose description
// describeClientRegister puts into the session.
const QString kNummer = QStringLiteral("2403150001");

// Swallows every message, errors included, and answers every question with false, so prepare never
// waits on a dialog.
class SilentPrompts : public app::Prompts
{
public:
    void information(const QString &, const QString &) override {}
    void warning(const QString &, const QString &) override {}
    void error(const QString &, const QString &) override {}
    bool question(const QString &, const QString &, bool) override { return false; }
};

// Claims success without writing, keeping the syslog out of the timings.
class NoSysLog : public app::SysLog
{
public:
    bool WriteSysLogFile(const QString &) override { return true; }
};

// Writes the fields that lines and split lines share. For a gross of 10.00: Netto 8.40, MwStBetrag
// 1.60. KstNr cycles 100, 200, 300 by i % 3, and I2 cycles 0 to 6.
void fill(store::Table &t, int i, const QString &ea, double brutto, const QString &kto)
{
    t.fieldByName(QStringLiteral("EA")).setString(ea);
    t.fieldByName(QStringLiteral("KTOSTAMM")).setString(QStringLiteral("S"));
    t.fieldByName(QStringLiteral("KTONR")).setString(kto);
    t.fieldByName(QStringLiteral("Brutto")).setFloat(brutto);
    t.fieldByName(QStringLiteral("Netto")).setFloat(brutto / 1.19);
    t.fieldByName(QStringLiteral("MwStBetrag")).setFloat(brutto - brutto / 1.19);
    t.fieldByName(QStringLiteral("MwstSatz")).setFloat(19.0);
    t.fieldByName(QStringLiteral("BuchungsText")).setString(QStringLiteral("Buchung Nr. %1 für Bürobedarf").arg(i));
    t.fieldByName(QStringLiteral("KstNr")).setString(QString::number(100 + i % 3 * 100));
    t.fieldByName(QStringLiteral("I2")).setString(QString::number(i % 7));
    t.fieldByName(QStringLiteral("Waehrung")).setString(QStringLiteral("EUR"));
}

// A client folder with the register's lines, split lines and 40 accounts, built once.
struct RegisterClient
{
    QTemporaryDir dir;
    app::SessionContext session;

    // Program and client folder are the same temporary folder. The 40 accounts are 4000 to 4390 in
    // steps of 10, exactly the numbers the lines below book to through 4000 + (i % 40) × 10.
    RegisterClient()
    {
        session.programDir = dir.path();
        session.clientDir = dir.path();
        bench::describeClientRegister(session, kNummer);

        store::createTable(dir.path(), store::tables::kKonten, store::tables::konten());
        store::Table konten;
        konten.setDirectory(dir.path());
        konten.setTableName(store::tables::kKonten);
        konten.open();
        for (int k = 0; k < 40; ++k) {
            konten.append();
            konten.fieldByName(QStringLiteral("KTONR")).setInteger(4000 + k * 10);
            konten.fieldByName(QStringLiteral("LBZ1")).setString(QStringLiteral("Konto %1").arg(4000 + k * 10));
            konten.post();
        }

        // Both tables use the buchungen definition, so split lines have the same columns as lines.
        store::createTable(dir.path(), store::tables::bookingTable(kNummer), store::tables::buchungen());
        store::createTable(dir.path(), store::tables::splitTable(kNummer), store::tables::buchungen());
        store::Table lines;
        lines.setDirectory(dir.path());
        lines.setTableName(store::tables::bookingTable(kNummer));
        lines.open();
        store::Table split;
        split.setDirectory(dir.path());
        split.setTableName(store::tables::splitTable(kNummer));
        split.open();
        // All 10 000 lines and 2 000 split lines are written in one transaction.
        store::Transaction tx{&lines, &split};
        const QDate first(2024, 3, 15);
        for (int i = 1; i <= kLines; ++i) {
            // Every fourth line is an income line (E), so 2 500 of 10 000; the rest are expenses
            // (A).
            const QString ea = i % 4 == 0 ? QStringLiteral("E") : QStringLiteral("A");
            const QString kto = QString::number(4000 + (i % 40) * 10);
            lines.append();
            fill(lines, i, ea, 10.0 + i % 97, kto);
            lines.fieldByName(QStringLiteral("Zeile")).setInteger(i);
            lines.fieldByName(QStringLiteral("BelegNummer")).setInteger(kLines - i + 1);
            // Dates start on 15 March 2024 and repeat every 200 lines.
            lines.fieldByName(QStringLiteral("Belegdatum")).setDate(first.addDays(i % 200));
            const bool isSplit = i % kSplitEvery == 0;
            // Unsplit lines carry "0"; a split line carries its own i, which its two split lines
            // also carry.
            lines.fieldByName(QStringLiteral("BelegNummer2"))
                .setString(isSplit ? QString::number(i) : QStringLiteral("0"));
            if (isSplit)
                lines.fieldByName(QStringLiteral("A1")).setString(QStringLiteral("JA"));
            lines.post();
            if (!isSplit)
                continue;
            for (int part = 0; part < 2; ++part) {
                split.append();
                // Split lines have an empty EA, gross amounts 5.00 and 6.00, and accounts for i
                // and i + 1 modulo 40.
                fill(split, i, QString(), 5.0 + part, QString::number(4000 + ((i + part) % 40) * 10));
                split.fieldByName(QStringLiteral("BelegNummer2")).setString(QString::number(i));
                split.post();
            }
        }
        tx.commit();
    }
};

// Built on first call and then shared by all four benchmarks.
RegisterClient &client()
{
    static RegisterClient c;
    return c;
}

// Each iteration builds a new protocol from the shared session; the rows counter comes from the
// last iteration.
void BM_CashProtocolPrepare(benchmark::State &state)
{
    SilentPrompts prompts;
    int rows = 0;
    for (auto _ : state) {
        reports::TKAS_Protokoll protokoll(client().session);
        protokoll.prepare(prompts);
        rows = protokoll.rows().recordCount();
    }
    state.counters["rows"] = rows;
}
BENCHMARK(BM_CashProtocolPrepare)->Unit(benchmark::kMillisecond);

void BM_CashReportIPrepare(benchmark::State &state)
{
    SilentPrompts prompts;
    NoSysLog sysLog;
    int rows = 0;
    for (auto _ : state) {
        reports::TKAS_Bericht bericht(client().session, reports::CashReportLayout::I);
        bericht.prepare(prompts, sysLog, QLatin1Char('A'));
        rows = bericht.rows().recordCount();
    }
    state.counters["rows"] = rows;
}
BENCHMARK(BM_CashReportIPrepare)->Unit(benchmark::kMillisecond);

void BM_CashProtocolToPdf(benchmark::State &state)
{
    SilentPrompts prompts;
    const QString pdf = client().dir.filePath(QStringLiteral("kassenprotokoll.pdf"));
    int pages = 0;
    for (auto _ : state) {
        reports::TKAS_Protokoll protokoll(client().session);
        protokoll.prepare(prompts);
        // Paginates and writes the PDF to the same file every iteration, so each run overwrites
        // the last.
        const reports::DisplayList doc = reports::paginate(protokoll.report());
        reports::exportDocument(doc, reports::ExportFormat::Pdf, pdf);
        pages = doc.pageCount();
    }
    state.counters["pages"] = pages;
}
BENCHMARK(BM_CashProtocolToPdf)->Unit(benchmark::kMillisecond);

void BM_CashReportIToPdf(benchmark::State &state)
{
    SilentPrompts prompts;
    NoSysLog sysLog;
    const QString pdf = client().dir.filePath(QStringLiteral("kassenbericht.pdf"));
    int pages = 0;
    for (auto _ : state) {
        reports::TKAS_Bericht bericht(client().session, reports::CashReportLayout::I);
        bericht.prepare(prompts, sysLog, QLatin1Char('B'));
        const reports::DisplayList doc = reports::paginate(bericht.report());
        reports::exportDocument(doc, reports::ExportFormat::Pdf, pdf);
        pages = doc.pageCount();
    }
    state.counters["pages"] = pages;
}
BENCHMARK(BM_CashReportIToPdf)->Unit(benchmark::kMillisecond);

} // namespace

// Offscreen is set only when no platform is chosen, so a caller can pick another; the
// QGuiApplication must exist before any report is painted to PDF.
int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
