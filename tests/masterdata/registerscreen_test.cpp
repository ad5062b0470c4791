/*
 * Covers the register master screen through RegisterFixture, its fiscal-year command frame, and
 * the pure rules that turn a row's facts into screen state. masterWithRegister builds a master on
 * one register row with the given field values. putLines and lineMarks write and read the FIBU
 * marks of booking lines straight in the store, so tests can see what the export resets do to
 * lines. Answers are queued in the scripted prompts before each action, and the recording log's
 * protocol lines are compared in order.
 */
#include "registerfixture.h"

#include "app/commandframe.h"
#include "app/printercheck.h"
#include "masterdata/kassencommand.h"
#include "masterdata/registermaster.h"
#include "support/scripteddialogs.h"

#include <QDir>

using namespace quendo;
using masterdata::RegisterScreenState;

namespace {

using RegisterScreenTest = test::RegisterFixture;

// Booking lines of a register with the given FIBU marks, in line order.
void putLines(const QString &clientDir, const QString &nummer, const QList<bool> &exported, int firstZeile = 1)
{
    // Zeile numbering starts at firstZeile, so a later call with 4 continues after three lines
    // without reusing a Zeile value.
    store::Table lines;
    lines.setDirectory(clientDir);
    lines.setTableName(store::tables::bookingTable(nummer));
    lines.open();
    int zeile = firstZeile - 1;
    for (bool fibu : exported) {
        lines.append();
        lines.fieldByName("Zeile").setInteger(++zeile);
        lines.fieldByName("FIBU").setBoolean(fibu);
        lines.post();
    }
}

QList<bool> lineMarks(const QString &clientDir, const QString &nummer)
{
    store::Table lines;
    lines.setDirectory(clientDir);
    lines.setTableName(store::tables::bookingTable(nummer));
    // The index on Zeile returns the marks in line order, whatever order the lines were added in.
    lines.setIndexFieldNames("Zeile");
    lines.open();
    QList<bool> out;
    for (lines.first(); !lines.eof(); lines.next())
        out << lines.fieldByName("FIBU").asBoolean();
    return out;
}

} // namespace

TEST_F(RegisterScreenTest, F11AndF12ResetTheExportsAndCountTheLinesGivenBack)
{
    // A closed, non-current register with both exports marked done by the same user.
    auto master = masterWithRegister({{"Beschreibung", "Filiale"},
                                      {"Abschluss", true},
                                      {"Aktuell", false},
                                      {"Export", true},
                                      {"ExportDat", QDate(2024, 3, 14)},
                                      {"ExportKuerzel", "MUE"},
                                      {"ExportFibu", true},
                                      {"ExportFibuDat", QDate(2024, 3, 13)},
                                      {"ExportFibuKuerzel", "MUE"}});
    const QString nummer = shown(*master, "Nummer");
    ASSERT_TRUE(createBookingTable(nummer));
    // Marks true, false, true: two of the three lines count as exported.
    putLines(session.clientDir, nummer, {true, false, true});
    sysLog.clear();
    EXPECT_EQ(master->exportStatus().quendo.text, "Zuletzt am 14.03.2024 von Benutzer \"MUE\" exportiert.");
    EXPECT_EQ(master->exportStatus().fibu.text, "Zuletzt am 13.03.2024 von Benutzer \"MUE\" exportiert.");
    EXPECT_TRUE(master->exportStatus().fibu.enabled);

    // No returns false and logs the refusal. The question quotes the description.
    prompts.answerNo();
    EXPECT_FALSE(master->resetQuendoExport());
    EXPECT_EQ(prompts.texts(), QStringList{"Sind Sie sicher, dass Sie die Erfassungen der Kasse: \"Filiale\n\r\n\r"
                                           "\" erneut an eine Vornal Quendo' exportieren möchten?"});
    prompts.answerYes();
    // Yes clears every line mark, the export flag, date and user, and the status text. The log
    // reports 2, the lines that were marked.
    EXPECT_TRUE(master->resetQuendoExport());
    EXPECT_EQ(lineMarks(session.clientDir, nummer), QList<bool>({false, false, false}));
    EXPECT_FALSE(master->table().fieldByName("Export").asBoolean());
    EXPECT_FALSE(master->table().fieldByName("ExportDat").asDate().isValid());
    EXPECT_EQ(shown(*master, "ExportKuerzel"), "");
    EXPECT_EQ(master->exportStatus().quendo.text, "Es wurden noch keine Daten exportiert.");
    EXPECT_FALSE(master->exportStatus().quendo.enabled);
    // Nothing left to reset: the key does nothing.
    EXPECT_FALSE(master->resetQuendoExport());

    // A fourth line, Zeile 4, marked after the first reset.
    putLines(session.clientDir, nummer, {true}, 4);
    prompts.answerYes();
    // The register's FIBU export fields are cleared. The test expects the line marks unchanged and
    // a count of 0 in the log.
    EXPECT_TRUE(master->resetFibuExport());
    EXPECT_FALSE(master->table().fieldByName("ExportFibu").asBoolean());
    EXPECT_EQ(shown(*master, "ExportFibuKuerzel"), "");
    EXPECT_EQ(lineMarks(session.clientDir, nummer), QList<bool>({false, false, false, true}));
    // Both resets save the row at once, so no change is left pending.
    EXPECT_FALSE(master->hasPendingChange());

    EXPECT_EQ(sysLog.lines(),
              QStringList({"Erneutes Exportieren von Erfassungen an Vornal Quendo' vom Benutzer abgelehnt.",
                           "Erneutes Exportieren von Erfassungen an Vornal Quendo' vom Benutzer gestartet.",
                           "2 bereits exportierte Erfassungen aus Kasse: \"Filiale\" an Vornal Quendo' vom Benutzer "
                           "zurückgesetzt.",
                           "Erneutes Exportieren von Erfassungen an FIBU vom Benutzer gestartet.",
                           "0 bereits exportierte Erfassungen aus Kasse: \"Filiale\" an FIBU vom Benutzer "
                           "zurückgesetzt."}));
}

TEST_F(RegisterScreenTest, F10SimulatesTheExchangeOnlyInTheTesmoEdition)
{
    auto master = masterWithRegister({{"Abschluss", true}, {"Aktuell", false}});
    // Refused while session.tesmo is false.
    EXPECT_FALSE(master->simulateExchange());
    session.tesmo = true;
    prompts.answerYes();
    EXPECT_TRUE(master->simulateExchange());
    for (const char *flag : {"Export", "Import", "Aktuell"})
        EXPECT_TRUE(master->table().fieldByName(flag).asBoolean()) << flag;
    // ImportDat takes the fixture clock's date.
    EXPECT_EQ(master->table().fieldByName("ImportDat").asDate(), QDate(2024, 3, 15));
    // Refused again because Export is now set.
    EXPECT_FALSE(master->simulateExchange()); // exported now
}

TEST_F(RegisterScreenTest, DeletingARegisterTakesItsLineTablesWithIt)
{
    struct Case
    {
        bool bookingTable;
        bool splitTable;
        bool answer;
        int protocolLines;
    };
    // No line tables and yes gives one log line. Both tables and yes gives three. A booking table
    // and no gives none and keeps the table.
    const Case cases[] = {
        {false, false, true, 1},
        {true, true, true, 3},
        {true, false, false, 0},
    };
    for (const Case &c : cases) {
        // The expected log line count differs between cases, so it names each case in failures.
        SCOPED_TRACE(std::to_string(c.protocolLines));
        // Each case gets a new register, so nummer changes from case to case.
        auto master = masterWithRegister({{"Beschreibung", "Bar"}});
        const QString nummer = shown(*master, "Nummer");
        if (c.bookingTable)
            createBookingTable(nummer);
        if (c.splitTable)
            app::copyBookingTemplate(store::tables::sourceDir(session.programDir), session.clientDir,
                                     store::tables::splitTable(nummer));
        sysLog.clear();
        c.answer ? prompts.answerYes() : prompts.answerNo();
        EXPECT_EQ(master->deleteCurrent(), c.answer);
        EXPECT_EQ(prompts.texts().value(0), "Möchten Sie die Kasse (" + nummer + ") Bar wirklich löschen?");
        EXPECT_EQ(registerNumbers().contains(nummer), !c.answer);
        EXPECT_EQ(store::tableExists(session.clientDir, store::tables::bookingTable(nummer)),
                  c.bookingTable && !c.answer);
        EXPECT_EQ(store::tableExists(session.clientDir, store::tables::splitTable(nummer)), c.splitTable && !c.answer);
        ASSERT_EQ(sysLog.lines().size(), c.protocolLines);
        if (c.answer) {
            EXPECT_EQ(sysLog.lines().first(), "Kasse " + nummer + " Bar von Benutzer ADMIN aus Kassenstamm gelöscht!");
        }
        if (c.protocolLines == 3) {
            EXPECT_EQ(sysLog.lines().last(),
                      "Belegaufteilung der Kasse " + nummer + " Bar von Benutzer ADMIN gelöscht!");
        }
        // Cleared so the next case's value(0) is its own question.
        prompts.clear();
    }
}

TEST(RegisterScreenStateTest, StateAndOptionRulesFollowTheRow)
{
    using K = RegisterScreenState::Kind;
    struct Case
    {
        const char *name;
        masterdata::RegisterFacts facts;
        K kind;
        bool anfang, ende, vortrag, kto, fibu, costUnits, kasKtoNr, kstNr;
    };
    // facts: exists, abschluss, bebucht, import, exportFibu, kto, kst
    const Case cases[] = {
        {"empty", {}, K::Empty, false, false, false, false, false, false, false, false},
        {"open, no accounts",
         {true, false, 0, false, false, false, false},
         K::OpenNoMovements,
         true,
         false,
         true,
         true,
         false,
         false,
         false,
         false},
        {"open, accounts",
         {true, false, 0, false, false, true, false},
         K::OpenNoMovements,
         true,
         false,
         true,
         true,
         true,
         true,
         true,
         false},
        {"moved, cost centres",
         {true, false, 2024, false, false, true, true},
         K::OpenWithMovements,
         false,
         true,
         true,
         true,
         true,
         true,
         true,
         true},
        {"closed",
         {true, true, 2024, false, false, true, true},
         K::Closed,
         false,
         false,
         false,
         false,
         false,
         false,
         false,
         false},
        {"closed import",
         {true, true, 2024, true, false, true, false},
         K::Closed,
         false,
         true,
         false,
         true,
         true,
         false,
         true,
         false},
        {"closed import exported",
         {true, true, 2024, true, true, true, true},
         K::Closed,
         false,
         false,
         false,
         false,
         false,
         false,
         false,
         false},
    };
    // Bebucht 0 means a register with no movements, and 2024 one with movements. In every case
    // canDelete follows exists, belegNr follows anfang and kst follows fibu. A closed, imported
    // register keeps ende, kto, fibu and kasKtoNr editable until exportFibu is set, after which
    // none are.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const RegisterScreenState s = masterdata::registerScreenState(c.facts);
        EXPECT_EQ(s.kind, c.kind);
        EXPECT_EQ(s.canDelete, c.facts.exists);
        EXPECT_EQ(s.anfang, c.anfang);
        EXPECT_EQ(s.belegNr, c.anfang);
        EXPECT_EQ(s.ende, c.ende);
        EXPECT_EQ(s.vortrag, c.vortrag);
        EXPECT_EQ(s.kto, c.kto);
        EXPECT_EQ(s.fibu, c.fibu);
        EXPECT_EQ(s.kst, c.fibu);
        EXPECT_EQ(s.costUnits, c.costUnits);
        EXPECT_EQ(s.kasKtoNr, c.kasKtoNr);
        EXPECT_EQ(s.kstNr, c.kstNr);
    }
}

TEST_F(RegisterScreenTest, UntickingAccountsClearsTheDependentOptionsAndTheSession)
{
    // All four options start on, and the session's current register mirrors them.
    auto master = masterWithRegister({{"KTO", true}, {"KST", true}, {"L1", true}, {"FIBU", true}});
    EXPECT_TRUE(session.currentRegister.fibu);
    EXPECT_EQ(master->state().statusText, "Die Kasse weist keine Bewegungen auf...");
    // Turning accounts off clears all four options on the row and the session's kst.
    master->setArbeitMitKonten(false);
    for (const char *flag : {"KTO", "KST", "L1", "FIBU"})
        EXPECT_FALSE(master->table().fieldByName(flag).asBoolean()) << flag;
    EXPECT_FALSE(session.currentRegister.kst);
    master->setArbeitMitFibu(true); // disabled while accounts are off
    EXPECT_FALSE(master->table().fieldByName("FIBU").asBoolean());
    // The cost centre number shows 0 once the options are off.
    EXPECT_EQ(master->shownText("KSTNR"), "0");
}

TEST_F(RegisterScreenTest, AnImportedRegisterIsClosedWithoutSuccessorQuestion)
{
    // An imported register with movements.
    auto master = masterWithRegister({{"Import", true}, {"Bebucht", 2024}});
    // Leaving the closing field with 31 March closes the register directly. No successor question
    // is asked, so there is still one register.
    EXPECT_EQ(master->leaveEnde(QDate(2024, 3, 31)), masterdata::ClosingOutcome::Closed);
    EXPECT_TRUE(prompts.texts().isEmpty());
    EXPECT_TRUE(master->ok());
    EXPECT_EQ(registerNumbers().size(), 1);
    EXPECT_TRUE(master->table().fieldByName("Abschluss").asBoolean());
    // Not yet exported to the accounting program: the closing date stays editable.
    EXPECT_TRUE(master->state().ende);
}

namespace {

// Fails the test if the command frame asks for a printer.
class NoPrinterNeeded : public app::PrinterCheck
{
public:
    bool GetPrinter() override
    {
        ADD_FAILURE() << "the register master needs no printer";
        return false;
    }
};

} // namespace

TEST_F(RegisterScreenTest, KassenCommandNeedsAFiscalYearAndRefreshesItAfterTheScreen)
{
    // The frame writes its protocol only if the event log folder exists.
    QDir().mkpath(session.eventLogDir);
    test::ScriptedDialogs dialogs;
    NoPrinterNeeded printer;
    app::CommandFrame frame(session, prompts, sysLog, dialogs, printer);
    int refreshed = 0;
    // Counts status bar refreshes; one run must give exactly one.
    frame.onStatusBarRefresh = [&refreshed] { ++refreshed; };
    // A closing on 31 December inside the screen made 2025 the current year.
    const auto screen = [this] {
        // Goes through all fiscal years and sets AKTUELL only on 2025.
        addYear("2025", false);
        store::Table gesch;
        gesch.setDirectory(session.clientDir);
        gesch.setTableName(store::tables::kGesch);
        gesch.setIndexFieldNames("Jahr");
        gesch.open();
        for (gesch.first(); !gesch.eof(); gesch.next()) {
            gesch.edit();
            gesch.fieldByName("AKTUELL").setBoolean(gesch.fieldByName("Jahr").asString() == "2025");
            gesch.post();
        }
        return app::ScreenOutcome::Shown;
    };
    // The run logs start and end, rereads the current year as 2025 and refreshes the status bar
    // once.
    EXPECT_TRUE(frame.run(masterdata::kassenStammCommand(), screen));
    EXPECT_EQ(sysLog.lines(), QStringList({"Programmstart : Kassen-Stamm", "Programmende : Kassen-Stamm"}));
    EXPECT_EQ(session.fiscalYear, "2025");
    EXPECT_EQ(refreshed, 1);

    store::deleteTable(session.clientDir, store::tables::kGesch);
    // The fiscal-year files are replaced with the program's template copies. The next run is
    // expected to refuse with the no-fiscal-year message.
    store::copyTables(store::tables::sourceDir(session.programDir), session.clientDir, "Kasse_Gesch.*");
    sysLog.clear();
    prompts.clear();
    // Refused before the screen runs, so not even the start line is logged.
    EXPECT_FALSE(frame.run(masterdata::kassenStammCommand(), [] { return app::ScreenOutcome::Shown; }));
    EXPECT_EQ(prompts.texts(), QStringList{"Es wurde noch kein Geschäftsjahr angelegt."});
    EXPECT_TRUE(sysLog.lines().isEmpty());
}
