// The entry screen over registers of 1 000, 10 000 and 100 000 lines: opening
// it until its grid is painted, and moving from line to line in the grid (CPU
// per move, the form filled and the grid painted each time). The memory the
// process holds with the screen open is reported as a counter.

#include "benchregister.h"

#include "app/usersettings.h"
#include "entry/ui/tbuchungen.h"
#include "ui/formlook.h"

#include <QApplication>
#include <QTableView>

#include <benchmark/benchmark.h>

#include <map>
#include <memory>

using namespace quendo;
using namespace quendo::bench;

namespace {

Client &client(int count)
{
    static std::map<int, std::unique_ptr<Client>> clients;
    auto &c = clients[count];
    if (!c)
        c = std::make_unique<Client>(count);
    return *c;
}

ui::FormLook look(Client &c)
{
    ui::FormLook l;
    l.programDir = c.tmp.path();
    l.userSettings = app::userSettingsFile(c.tmp.path() + QStringLiteral("/user.ini"));
    return l;
}

// The screen as the menu command opens it, shown and painted.
struct Screen
{
    entry::CashEntry logic;
    entry::ui::TBuchungen form;

    explicit Screen(Client &c)
        : logic(c.session, c.prompts, c.dialogs, c.log), form(logic, c.session, c.prompts, c.dialogs, look(c))
    {
        form.openRegister(kNummer);
        form.show();
        QApplication::processEvents();
    }
};

void BM_EntryScreen_Open(benchmark::State &state)
{
    Client &c = client(int(state.range(0)));
    long resident = 0;
    for (auto _ : state) {
        Screen screen(c);
        resident = residentKiB();
        benchmark::DoNotOptimize(&screen);
    }
    state.counters["resident_MiB"] = double(resident) / 1024.0;
}

// Steps through lines spread over the register, as clicks and arrow keys do.
void BM_EntryScreen_MoveLine(benchmark::State &state)
{
    const int count = int(state.range(0));
    Screen screen(client(count));
    QTableView *grid = screen.form.linesGrid();
    int row = 0;
    for (auto _ : state) {
        row = (row + 7919) % count;
        grid->setCurrentIndex(grid->model()->index(row, 0));
        QApplication::processEvents();
    }
    state.counters["resident_MiB"] = double(residentKiB()) / 1024.0;
}

} // namespace

BENCHMARK(BM_EntryScreen_Open)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EntryScreen_MoveLine)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
