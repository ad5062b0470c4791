/*
 * Tests the menu commands that print the five register reports, with a fake for every outside
 * party. RegisterDialogs records the mode of each register choice and answers with a preset
 * register or cancels; CountingPrinter returns a preset default printer and counts the queries.
 * The fixture's prompts, system log and a recording viewer capture messages, protocol lines and
 * shown reports. The tests fix the order of steps: the tax-option check comes before any printer
 * query, the printer and fiscal-year checks come before the register choice, and the start line,
 * the sort choice of the Kassenbericht reports, preparing, showing and the end line follow in that
 * order.
 */
#include "registerfixture.h"
#include "reportfixtures.h"

#include "reports/printercheck.h"
#include "reports/register/registerreportcommands.h"
#include "reports/reportservices.h"

#include "app/dialogs.h"
#include "app/runcontext.h"

namespace quendo::test {
namespace {

using reports::RegisterReport;
using Kind = ScriptedPrompts::Kind;

// The register choice hands back the register the test set, or is cancelled.
class RegisterDialogs : public app::Dialogs
{
public:
    // Only chooseRegister has behaviour here; the other dialog calls do nothing.
    void login(app::LoginLogic &) override {}
    void chooseClient(app::ClientChoiceLogic &) override {}
    void askFiscalYear(app::FiscalYearEntry &) override {}
    void askSortOrder(app::SortOrderChoice &) override {}
    // The mode is recorded even when the choice is cancelled. An empty answer means cancel: it
    // returns false and leaves chosen untouched.
    bool chooseRegister(const QString &mode, app::CurrentRegister &chosen) override
    {
        modes.append(mode);
        if (!answer)
            return false;
        chosen = *answer;
        return true;
    }
    std::optional<app::CurrentRegister> answer;
    QStringList modes;
};

class CountingPrinter : public reports::PrinterQuery
{
public:
    // Each query is counted, so a test can prove that a command never asked for the printer.
    reports::DefaultPrinter defaultPrinter() override
    {
        ++asked;
        return printer;
    }
    reports::DefaultPrinter printer{true, QStringLiteral("Büro")};
    int asked = 0;
};

class RegisterCommandTest : public RegisterFixture
{
protected:
    void SetUp() override
    {
        RegisterFixture::SetUp();
        createRegisterTable();
        // The choice hands back the fixture's own register, which works with accounts; one account
        // and one receipt line give every report data.
        dialogs.answer = session.currentRegister;
        createAccounts({{8400, "Erlöse"}});
        createLines({{.ea = "E", .zeile = 1, .beleg = 1, .kto = "8400", .brutto = 10.0, .a2 = "U1", .schl = "1"}});
    }

    bool print(RegisterReport report, bool lirvana = false)
    {
        reports::RegisterReportOptions options;
        options.lirvana = lirvana;
        // Snapshots the protocol lines at the moment the sort is asked for and answers 'A'; the
        // snapshot shows where in the step order the question came.
        options.chooseSort = [this] {
            sortAskedAfter = sysLog.lines();
            return QLatin1Char('A');
        };
        return reports::printRegisterReportCommand(report, session, services, dialogs, options);
    }

    RegisterDialogs dialogs;
    CountingPrinter printer;
    RecordingViewer viewer;
    // Declared after printer and viewer, and members are built in declaration order, so both exist
    // before services is built with them; prompts and sysLog come from the base fixture.
    reports::ReportServices services{prompts, sysLog, printer, viewer};
    // Stays nullopt when a command never asks for the sort.
    std::optional<QStringList> sortAskedAfter;
};

const RegisterReport kAll[] = {RegisterReport::Kassenprotokoll, RegisterReport::KassenberichtI,
                               RegisterReport::KassenberichtII, RegisterReport::KassenberichtIII,
                               RegisterReport::Steuerauswertung};

TEST_F(RegisterCommandTest, EachReportRunsItsStepsAndProtocolLines)
{
    // mode is what the register choice is asked with: KASPROT for the protocol, BULIST for the
    // Kassenbericht reports, STSTAT for the tax evaluation. The Lirvana run changes only the
    // protocol title, not the report title.
    const struct
    {
        RegisterReport report;
        bool lirvana;
        QString mode;
        QString title;
        QString reportTitle;
        bool asksSort;
    } cases[] = {
        {RegisterReport::Kassenprotokoll, false, "KASPROT", "Kassenprotokoll",
         "Drucken Kassenprotokoll - Mandant (1000) Muster GmbH", false},
        {RegisterReport::KassenberichtI, false, "BULIST", "Kassenbericht I",
         "Drucken Kassenbericht - Mandant (1000) Muster GmbH", true},
        {RegisterReport::KassenberichtII, false, "BULIST", "Kassenbericht II",
         "Drucken Kassenbericht (detailiert) - Mandant (1000) Muster GmbH", true},
        {RegisterReport::KassenberichtII, true, "BULIST", "Kassenbericht II Lirvana",
         "Drucken Kassenbericht (detailiert) - Mandant (1000) Muster GmbH", true},
        {RegisterReport::KassenberichtIII, false, "BULIST", "Kassenbericht III",
         "Drucken Kassenbericht - Mandant (1000) Muster GmbH", true},
        {RegisterReport::Steuerauswertung, false, "STSTAT", "Steuerauswertung",
         "Drucken Steuerauswertung - Mandant (1000) Muster GmbH", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.title.toStdString());
        // The fixture is shared by every case of the loop, so each recorder is reset first.
        sysLog.clear();
        dialogs.modes.clear();
        viewer.shown.clear();
        sortAskedAfter.reset();
        EXPECT_TRUE(print(c.report, c.lirvana));
        EXPECT_EQ(dialogs.modes, QStringList{c.mode});
        EXPECT_EQ(sysLog.lines(), QStringList({"Programmstart : " + c.title, "Programmende : " + c.title}));
        ASSERT_EQ(viewer.shown.size(), 1);
        EXPECT_EQ(viewer.shown.first().title, c.reportTitle);
        // The sort choice comes after the start line.
        EXPECT_EQ(sortAskedAfter, c.asksSort ? std::optional(QStringList{"Programmstart : " + c.title}) : std::nullopt);
        EXPECT_TRUE(prompts.texts().isEmpty());
    }
}

TEST_F(RegisterCommandTest, TaxEvaluationWithoutTaxOptionIsRefusedBeforeAnythingElse)
{
    // With the tax option off, the tax evaluation is refused with an information prompt before the
    // printer query, the register choice or any protocol line.
    session.options.setTaxKeys(false);
    EXPECT_FALSE(print(RegisterReport::Steuerauswertung));
    EXPECT_EQ(prompts.texts(Kind::Information),
              QStringList{"Diese Auswertung ist nur bei aktiver Option >Kassenzeilen mit Steuer erfassen< verfügbar."});
    EXPECT_EQ(printer.asked, 0);
    EXPECT_TRUE(dialogs.modes.isEmpty());
    EXPECT_TRUE(sysLog.lines().isEmpty());
    // The other reports do not ask for the option.
    EXPECT_TRUE(print(RegisterReport::KassenberichtI));
}

TEST_F(RegisterCommandTest, ChecksEndTheCommandBeforeTheRegisterChoice)
{
    for (const RegisterReport report : kAll) {
        SCOPED_TRACE(int(report));
        prompts.clear();
        dialogs.modes.clear();
        // The first pass has no default printer and must fail with the common warning; the printer
        // is then restored for the second pass.
        printer.printer = {false, {}};
        EXPECT_FALSE(print(report));
        EXPECT_EQ(prompts.texts(Kind::Warning), QStringList{reports::noDefaultPrinterText()});

        prompts.clear();
        printer.printer = {true, "Büro"};
        // An empty fiscal year fails with its own message; it is set back to "2024" so the next
        // report of the loop starts from a valid session.
        session.fiscalYear.clear();
        EXPECT_FALSE(print(report));
        EXPECT_EQ(prompts.texts(), QStringList{"Es wurde noch kein Geschäftsjahr angelegt!"});
        session.fiscalYear = "2024";

        EXPECT_TRUE(dialogs.modes.isEmpty());
        EXPECT_TRUE(sysLog.lines().isEmpty());
        EXPECT_TRUE(viewer.shown.isEmpty());
    }
}

TEST_F(RegisterCommandTest, CancelledChoiceAndRegisterWithoutAccountsEndWithoutProtocolLines)
{
    // A cancelled choice ends the command quietly, with no prompt.
    dialogs.answer.reset();
    EXPECT_FALSE(print(RegisterReport::Kassenprotokoll));
    EXPECT_TRUE(prompts.texts().isEmpty());

    app::CurrentRegister withoutAccounts = session.currentRegister;
    withoutAccounts.kto = false;
    dialogs.answer = withoutAccounts;
    EXPECT_FALSE(print(RegisterReport::Kassenprotokoll));
    // The two sentences are joined with "\n\r\n\r".
    EXPECT_EQ(prompts.texts(Kind::Information), QStringList{"Die gewählte Kasse arbeitet nicht mit Konten.\n\r\n\r"
                                                            "Bitte nutzen Sie den Kassenbericht für Auswertungen."});
    EXPECT_TRUE(sysLog.lines().isEmpty());
    EXPECT_TRUE(viewer.shown.isEmpty());

    // The cash reports serve such registers.
    EXPECT_TRUE(print(RegisterReport::KassenberichtI));
}

TEST_F(RegisterCommandTest, FailedPreparingStillWritesTheEndLine)
{
    // Without the accounts table, preparing fails after the start line; the end line is still
    // written and nothing is shown.
    store::deleteTable(session.clientDir, store::tables::kKonten);
    EXPECT_FALSE(print(RegisterReport::Kassenprotokoll));
    EXPECT_EQ(prompts.texts(Kind::Warning), QStringList{"Der Kontenstamm wurde nicht gefunden. Abbruch."});
    EXPECT_EQ(sysLog.lines(), QStringList({"Programmstart : Kassenprotokoll", "Programmende : Kassenprotokoll"}));
    EXPECT_TRUE(viewer.shown.isEmpty());
}

TEST_F(RegisterCommandTest, TheFiveMenuCommandsAreInstalled)
{
    app::RunContext run;
    run.session = session;
    run.session.options.setTaxKeys(false);
    QMap<app::Command, std::function<void()>> handlers;
    // The callback receives each command with its handler and collects them; QMap keeps its keys
    // sorted, so the expected list follows the order of the app::Command values.
    reports::installRegisterReportCommands(
        [&handlers](app::Command command, std::function<void()> handler) { handlers.insert(command, handler); }, run,
        services, dialogs);
    EXPECT_EQ(handlers.keys(), QList<app::Command>({app::Command::Kassenprotokoll, app::Command::Kassenbericht1,
                                                    app::Command::Kassenbericht2, app::Command::Kassenbericht3,
                                                    app::Command::Steuerauswertung}));
    // The handlers use run's session, where the tax option is off, so the tax evaluation is
    // refused while the protocol runs through the register choice to the viewer.
    handlers.value(app::Command::Steuerauswertung)();
    EXPECT_EQ(prompts.texts(Kind::Information),
              QStringList{"Diese Auswertung ist nur bei aktiver Option >Kassenzeilen mit Steuer erfassen< verfügbar."});
    handlers.value(app::Command::Kassenprotokoll)();
    EXPECT_EQ(dialogs.modes, QStringList{"KASPROT"});
    EXPECT_EQ(viewer.shown.size(), 1);
}

} // namespace
} // namespace quendo::test
