// The account list with 10 000 accounts: paginated only (the display list)
// and written to PDF. Reports pages per second.

#include "reports/engine/exportformats.h"
#include "reports/engine/paginator.h"
#include "reports/lists/masterlists.h"

#include "app/prompts.h"
#include "app/sessioncontext.h"
#include "store/store.h"
#include "store/tables.h"

#include <QGuiApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

using namespace quendo;

constexpr int kAccounts = 10000;

// Answers every message with nothing and every question with false, so opening the list needs no
// user input.
class SilentPrompts : public app::Prompts
{
public:
    void information(const QString &, const QString &) override {}
    void warning(const QString &, const QString &) override {}
    void error(const QString &, const QString &) override {}
    bool question(const QString &, const QString &, bool) override { return false; }
};

// A client folder with 10 000 accounts, built once.
struct AccountClient
{
    QTemporaryDir dir;
    app::SessionContext session;

    // Creates the account table in the temporary folder and fills it inside one transaction; the
    // session fields point the reports at that folder.
    AccountClient()
    {
        session.clientDir = dir.path();
        session.clientNr = QStringLiteral("1000");
        session.clientKbz = QStringLiteral("Müller & Söhne");
        session.userKbz = QStringLiteral("ADMIN");
        store::createTable(dir.path(), store::tables::kKonten, store::tables::konten());
        store::Table t;
        t.setDirectory(dir.path());
        t.setTableName(store::tables::kKonten);
        t.open();
        store::Transaction tx{&t};
        for (int i = 1; i <= kAccounts; ++i) {
            t.append();
            t.fieldByName(QStringLiteral("KTONR")).setInteger(i);
            t.fieldByName(QStringLiteral("LBZ1")).setString(QStringLiteral("Aufwand Größe %1 für Bürobedarf").arg(i));
            t.fieldByName(QStringLiteral("KTOART")).setString(QStringLiteral("00"));
            // True for every third account: 3, 6, 9 and so on.
            t.fieldByName(QStringLiteral("KST")).setBoolean(i % 3 == 0);
            t.post();
        }
        tx.commit();
    }
};

// Built on the first call, which happens in a benchmark's setup before its timed loop, and then
// shared by both benchmarks for the rest of the process.
AccountClient &client()
{
    static AccountClient c;
    return c;
}

void BM_AccountListPaginate(benchmark::State &state)
{
    SilentPrompts prompts;
    // The list is opened once, so only pagination of its report, and export in the PDF case, is
    // timed.
    reports::TPrintKto list(client().session);
    list.open(prompts, reports::TPrintKto::missingText());
    int pages = 0;
    for (auto _ : state) {
        const reports::DisplayList doc = reports::paginate(list.report());
        // Only the last iteration's count is kept, as every pass paginates the same report.
        pages = doc.pageCount();
        benchmark::DoNotOptimize(doc.pages.data());
    }
    state.counters["pages"] = pages;
    // kIsRate divides pages times iterations by the elapsed time: 200 pages over 50 iterations in
    // 2 s reports 5,000 pages per second.
    state.counters["pages_per_s"] =
        benchmark::Counter(double(pages) * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_AccountListPaginate)->Unit(benchmark::kMillisecond);

void BM_AccountListToPdf(benchmark::State &state)
{
    SilentPrompts prompts;
    reports::TPrintKto list(client().session);
    list.open(prompts, reports::TPrintKto::missingText());
    // Every iteration writes to this same path inside the client folder.
    const QString pdf = client().dir.filePath(QStringLiteral("konten.pdf"));
    int pages = 0;
    for (auto _ : state) {
        const reports::DisplayList doc = reports::paginate(list.report());
        reports::exportDocument(doc, reports::ExportFormat::Pdf, pdf);
        pages = doc.pageCount();
    }
    state.counters["pages"] = pages;
    state.counters["pages_per_s"] =
        benchmark::Counter(double(pages) * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_AccountListToPdf)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    // Without a display the offscreen platform lets the GUI application start; a platform already
    // set in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
