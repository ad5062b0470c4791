/*
 * Tests RegisterMaster, the edit screen for one fiscal year's registers, against the fixture's
 * tables. insert draws a number from the year row's counters. The expected numbers begin with the
 * opening date's two-digit year, month and day, followed by a four-digit running number, and
 * changing the opening date renumbers the row. The leave handlers for Anfang, Vortrag and Ende
 * check and recompute fields of the row in edit, while closingButton and endeExit ask for
 * confirmation before a closing. A closing may create a successor that takes over the balance, in
 * the same year or, at year end, in the next year, which also switches the session's fiscal year.
 */
#include "registerfixture.h"

#include "masterdata/registermaster.h"

using namespace quendo;
using masterdata::ClosingOutcome;
using masterdata::RegisterScreenState;
using test::ScriptedPrompts;

namespace {

// The closing's protocol line ends with the point of the journal it recorded.
void expectClosingLine(const QStringList &lines, const QString &line)
{
    // Exactly one log line is allowed, and the join prints every line if the count differs. Only
    // the start is compared because the test does not fix the journal number after "Nr. ".
    ASSERT_EQ(lines.size(), 1) << lines.join('|').toStdString();
    EXPECT_TRUE(lines.first().startsWith(line + " Journal: Nr. ")) << lines.first().toStdString();
}

using RegisterMasterTest = test::RegisterFixture;

// The refusal expected whenever the next running number would lie above I2.
const QString kNoNumbersLeft = QStringLiteral("Es stehen keine Kassennummern mehr zur Vergabe bereit. Abbruch.");

} // namespace

TEST_F(RegisterMasterTest, NewRegistersAreNumberedFromTheYearsCounterWithinItsRange)
{
    struct Case
    {
        std::optional<qint64> journalseite;
        qint64 i1, i2;
        int inserts;
        QStringList numbers;
        qint64 journalseiteAfter;
        QStringList messages;
    };
    // The next number is the larger of Journalseite + 1 (with an empty value counting as 0) and
    // I1: 3 and 50 give 0050, and 0 and 5 give 0005. When that number exceeds I2 the insert fails
    // but Journalseite is still raised, so 999 becomes 1000 and 3 becomes 4.
    const Case cases[] = {
        {std::nullopt, 0, 999, 2, {"2403150001", "2403150002"}, 2, {}},
        {3, 50, 999, 1, {"2403150050"}, 50, {}},
        {0, 5, 999, 1, {"2403150005"}, 5, {}},
        {999, 0, 999, 1, {}, 1000, {kNoNumbersLeft}},
        {3, 0, 3, 1, {}, 4, {kNoNumbersLeft}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.numbers.join(',').toStdString() + " / " + std::to_string(c.journalseiteAfter));
        {
            store::Table kassen;
            kassen.setDirectory(session.clientDir);
            kassen.setTableName(store::tables::registerTable("2024"));
            kassen.open();
            // Each case starts from an empty register table; this handle goes out of scope before
            // the master opens the table.
            kassen.emptyTable();
        }
        setCounters("2024", c.journalseite, c.i1, c.i2);
        // The current register is reset so that the check below sees only what this case's inserts
        // put there.
        session.currentRegister = {};
        prompts.clear();
        auto master = openMaster();
        for (int i = 0; i < c.inserts; ++i)
            EXPECT_EQ(master->insert(), !c.numbers.isEmpty());
        if (!c.numbers.isEmpty()) {
            // The new row stays in edit with the user's stamp until OK.
            EXPECT_TRUE(master->hasPendingChange());
            EXPECT_EQ(shown(*master, "Kuerzel"), "ADMIN");
            EXPECT_EQ(session.currentRegister.nummer, c.numbers.last());
            EXPECT_EQ(master->state().kind, RegisterScreenState::Kind::OpenNoMovements);
        } else {
            EXPECT_EQ(master->state().kind, RegisterScreenState::Kind::Empty);
        }
        // ok must succeed even when nothing was inserted.
        EXPECT_TRUE(master->ok());
        EXPECT_EQ(registerNumbers(), c.numbers);
        EXPECT_EQ(yearRow("2024").value("Journalseite").toLongLong(), c.journalseiteAfter);
        EXPECT_EQ(prompts.texts(), c.messages);
    }
}

TEST_F(RegisterMasterTest, OpeningDateRenumbersTheRegisterWithinTheFiscalYear)
{
    // Journalseite 6 makes the next running number 7.
    setCounters("2024", 6, 0, 999);
    auto master = masterWithRegister();
    ASSERT_EQ(shown(*master, "Nummer"), "2403150007");

    // A date outside 2024 is refused with a message, and the refusal leaves no pending change
    // behind.
    EXPECT_FALSE(master->leaveAnfang(QDate(2025, 4, 1)));
    EXPECT_EQ(prompts.texts(), QStringList{"Das Datum liegt nicht im aktuellen Geschäftsjahr! Abbruch ..."});
    EXPECT_FALSE(master->hasPendingChange());

    // Moving the opening date to 01.04.2024 swaps the date part of the number from 240315 to
    // 240401 but keeps the running number 0007. Periode and the default description follow the new
    // date.
    EXPECT_TRUE(master->leaveAnfang(QDate(2024, 4, 1)));
    EXPECT_EQ(shown(*master, "Nummer"), "2404010007");
    EXPECT_EQ(shown(*master, "Periode"), "4");
    EXPECT_EQ(shown(*master, "Beschreibung"), "Kasse 2404010007");
    EXPECT_EQ(session.currentRegister.nummer, "2404010007");
    EXPECT_TRUE(master->ok());
    EXPECT_EQ(registerNumbers(), QStringList{"2404010007"});
}

TEST_F(RegisterMasterTest, VortragMovesBestandByTheDifferenceAndCountsCentsWithKz1)
{
    struct Case
    {
        bool kz1;
        QString typed;
        double vortrag;
        double bestand;
    };
    // The register was brought forward 10,00 and has moved by 15,00 since.
    const Case cases[] = {
        {true, "12345", 123.45, 138.45}, {false, "12345", 12345.0, 12360.0}, {false, "-5,5", -5.5, 9.5},
        {true, "", 0.0, 15.0},           {true, "10,00", 10.0, 25.0}, // left unchanged
    };
    // Bestand moves by the new Vortrag minus the old one: 25 + (123,45 - 10) = 138,45. With KZ1,
    // digits typed without a comma count as cents, so 12345 means 123,45, while without KZ1 it
    // stays 12345. An empty text counts as 0, which gives 25 - 10 = 15.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed.toStdString() + (c.kz1 ? " KZ1" : ""));
        session.options.setAmountsWithoutComma(c.kz1);
        // Each case needs a fresh register, because each one changes Vortrag and Bestand.
        auto master = masterWithRegister({{"Vortrag", 10.0}, {"Bestand", 25.0}});
        EXPECT_TRUE(master->leaveVortrag(c.typed));
        // Leaving the field again with the same text must not shift twice.
        EXPECT_TRUE(master->leaveVortrag(c.typed));
        EXPECT_DOUBLE_EQ(master->table().fieldByName("Vortrag").asFloat(), c.vortrag);
        EXPECT_DOUBLE_EQ(master->table().fieldByName("Bestand").asFloat(), c.bestand);
    }
}

TEST_F(RegisterMasterTest, ClosingButtonProposesTheLastDayOfTheOpeningMonth)
{
    // Only the opening date is set. The proposal is the last day of its month, and 2024 is a leap
    // year, so February gives the 29th.
    auto master = masterWithRegister({{"Anfang", QDate(2024, 2, 10)}});
    const QString nummer = shown(*master, "Nummer");
    // With No the button gives no date but still logs its use, and the closing date stays
    // disabled.
    prompts.answerNo();
    EXPECT_FALSE(master->closingButton());
    EXPECT_EQ(sysLog.lines(), QStringList{"Kasse " + nummer + " Abschluss-Button betätigt!"});
    EXPECT_FALSE(master->closingDateEnabled());

    prompts.answerYes();
    EXPECT_EQ(master->closingButton(), QDate(2024, 2, 29));
    EXPECT_EQ(master->table().fieldByName("Ende").asDate(), QDate(2024, 2, 29));
    EXPECT_TRUE(master->closingDateEnabled());
    EXPECT_EQ(prompts.texts().last(), "Möchten Sie diese Kasse wirklich abschließen?\n\r\n\r"
                                      "Sie können danach für diese Kasse keine Bewegungen mehr erfassen!");

    // Leaving Ende with an empty date after the button aborts the closing and logs the abort.
    EXPECT_EQ(master->leaveEnde(QDate()), ClosingOutcome::Aborted);
    EXPECT_EQ(sysLog.lines().last(), "Kassenabschluss für Kasse " + nummer + " durch Benutzer abgebrochen!");
    EXPECT_FALSE(master->table().fieldByName("Abschluss").asBoolean());
}

TEST_F(RegisterMasterTest, Kz7DecidesWhetherTheClosingDateMayLeaveTheOpeningMonth)
{
    const QString otherPeriod = "Eröffnungsdatum und Abschlussdatum liegen nicht in der selben Periode! Abbruch ...";
    const QString otherYear = "Das Abschlussdatum liegt nicht im aktuellen Geschäftsjahr! Abbruch ...";
    // The successor would open before its predecessor.
    const QString beforeOpening = "Das Abschlussdatum liegt vor dem Eröffnungsdatum 15.03.2024! Abbruch ...";
    struct Case
    {
        bool kz7;
        QDate ende;
        QString refusal;
    };
    const Case cases[] = {
        {false, QDate(2024, 4, 1), otherPeriod},    {false, QDate(2024, 2, 29), otherPeriod},
        {false, QDate(2024, 3, 31), {}},            {true, QDate(2024, 4, 1), {}},
        {true, QDate(2025, 1, 1), otherYear},       {false, QDate(2024, 3, 14), beforeOpening},
        {true, QDate(2024, 3, 1), beforeOpening},   {true, QDate(2024, 2, 29), beforeOpening},
        {false, QDate(2024, 3, 15), {}},
    };
    // The opening date is 15.03.2024, taken from now. Without KZ7 the same-month check comes
    // first, so 29.02.2024 is reported as another period. With KZ7 the month may differ but not
    // the fiscal year, and any date before 15.03 is refused as lying before the opening. The
    // opening day itself may close.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.ende.toString().toStdString() + (c.kz7 ? " KZ7" : ""));
        session.options.setAllowsOtherPeriodClosing(c.kz7);
        auto master = masterWithRegister();
        const QString nummer = shown(*master, "Nummer");
        if (c.refusal.isEmpty())
            prompts.answerNo(); // no successor
        const ClosingOutcome outcome = master->leaveEnde(c.ende);
        EXPECT_EQ(outcome, c.refusal.isEmpty() ? ClosingOutcome::Closed : ClosingOutcome::Refused);
        EXPECT_EQ(master->table().fieldByName("Abschluss").asBoolean(), c.refusal.isEmpty());
        EXPECT_EQ(master->table().fieldByName("Aktuell").asBoolean(), !c.refusal.isEmpty());
        EXPECT_EQ(master->table().fieldByName("Ende").asDate(), c.refusal.isEmpty() ? c.ende : QDate());
        if (c.refusal.isEmpty()) {
            // leaveEnde asks no closing confirmation here, only whether to create a successor, and
            // the No queued above declines it.
            EXPECT_EQ(prompts.texts(),
                      QStringList{"Möchten Sie aus der aktuellen Kasse >" + nummer + "< eine neue Kasse generieren?"});
            expectClosingLine(sysLog.lines(), "Kasse " + nummer + " durch Benutzer abgeschlossen!");
            EXPECT_TRUE(master->ok());
            EXPECT_EQ(master->state().kind, RegisterScreenState::Kind::Closed);
        } else {
            EXPECT_EQ(prompts.texts(), QStringList{c.refusal});
        }
    }
}

TEST_F(RegisterMasterTest, ATypedClosingDateIsConfirmedAsTheButtonConfirmsIt)
{
    const QString question = "Möchten Sie diese Kasse wirklich abschließen?\n\r\n\r"
                             "Sie können danach für diese Kasse keine Bewegungen mehr erfassen!";
    auto master = masterWithRegister({{"Bebucht", 2024}}); // the closing date is editable
    const QString nummer = shown(*master, "Nummer");
    const QString successorQuestion = "Möchten Sie aus der aktuellen Kasse >" + nummer + "< eine neue Kasse generieren?";
    ASSERT_TRUE(master->closingDateEnabled());

    // No: nothing is closed and nothing is left in edit.
    prompts.answerNo();
    EXPECT_EQ(master->endeExit(QDate(2024, 3, 31)), ClosingOutcome::Aborted);
    EXPECT_EQ(prompts.texts(), QStringList{question});
    EXPECT_EQ(sysLog.lines(), QStringList{"Kassenabschluss für Kasse " + nummer + " durch Benutzer abgebrochen!"});
    EXPECT_FALSE(master->table().fieldByName("Abschluss").asBoolean());
    EXPECT_FALSE(master->hasPendingChange());

    // A date the closing refuses is refused without the question.
    prompts.clear();
    // 30.04.2024 lies in another month than the opening date 15.03.2024, so without KZ7 it is
    // refused before any question is asked; cancel then drops the refused edit.
    EXPECT_EQ(master->endeExit(QDate(2024, 4, 30)), ClosingOutcome::Refused);
    EXPECT_EQ(prompts.texts(ScriptedPrompts::Kind::Question), QStringList());
    master->table().cancel();

    // The date proposed by the button was confirmed there.
    prompts.clear();
    prompts.answerYes();
    // A Yes at the button counts as the confirmation for 31.03.2024, so endeExit with that same
    // date asks only the successor question.
    ASSERT_TRUE(master->closingButton());
    prompts.answerNo(); // no successor
    EXPECT_EQ(master->endeExit(QDate(2024, 3, 31)), ClosingOutcome::Closed);
    EXPECT_EQ(prompts.texts(), (QStringList{question, successorQuestion}));
    master->table().cancel();

    // Yes to a typed date closes.
    prompts.clear();
    // For a date the button did not propose, endeExit asks for confirmation again: the first Yes
    // answers it and the No declines the successor.
    prompts.answerYes();
    prompts.answerNo(); // no successor
    EXPECT_EQ(master->endeExit(QDate(2024, 3, 20)), ClosingOutcome::Closed);
    EXPECT_EQ(prompts.texts(), (QStringList{question, successorQuestion}));
    EXPECT_TRUE(master->table().fieldByName("Abschluss").asBoolean());
    EXPECT_EQ(master->table().fieldByName("Ende").asDate(), QDate(2024, 3, 20));
}

TEST_F(RegisterMasterTest, ANewRegisterOpensInTheFiscalYearTheUserWorksIn)
{
    // "Today" is 15.03.2024.
    struct Case
    {
        QString year;
        QDate anfang;
        QString nummer;
    };
    const Case cases[] = {
        {"2024", QDate(2024, 3, 15), "2403150001"},
        {"2025", QDate(2025, 1, 1), "2501010001"},  // a year still ahead: its first day
        {"2023", QDate(2023, 12, 31), "2312310001"}, // a past year: its last day
    };
    // The proposed opening date depends on where now falls. Inside the fiscal year it is now
    // itself, before the year it is 1 January, and after the year it is 31 December; the number
    // and Periode follow from that date.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.year.toStdString());
        // 2024 already exists from SetUp, and the other years are added as non-current rows with
        // their register tables.
        if (c.year != "2024")
            addYear(c.year, false);
        session.fiscalYear = c.year;
        session.currentRegister = {};
        auto master = openMaster();
        ASSERT_TRUE(master->insert());
        ASSERT_TRUE(master->ok());
        EXPECT_EQ(registerNumbers(c.year), QStringList{c.nummer});
        EXPECT_EQ(master->table().fieldByName("Anfang").asDate(), c.anfang);
        EXPECT_EQ(master->table().fieldByName("Periode").asInteger(), c.anfang.month());
        EXPECT_EQ(shown(*master, "Beschreibung"), "Kasse " + c.nummer);
        // The proposal passes the opening date's own check.
        EXPECT_TRUE(master->leaveAnfang(c.anfang));
        EXPECT_TRUE(prompts.texts().isEmpty());
    }
}

TEST_F(RegisterMasterTest, AusKasseReplacesTheBalanceBroughtForwardAndKeepsTheMovements)
{
    // The closed source register, with a balance of 300.
    putRegister({{"Nummer", "2402010009"}, {"Abschluss", true}, {"Bestand", 300.0}});
    // Brought forward 100,00, movements of 50,00 recorded.
    auto master = masterWithRegister({{"Vortrag", 100.0}, {"Bestand", 150.0}, {"Bebucht", 2024}});

    // Taking over sets Vortrag to the source's balance and keeps the movements, 300 + (150 - 100)
    // = 350, and I1 names the source.
    master->ausKasseChosen("2402010009");

    EXPECT_DOUBLE_EQ(master->table().fieldByName("Vortrag").asFloat(), 300.0);
    EXPECT_DOUBLE_EQ(master->table().fieldByName("Bestand").asFloat(), 350.0);
    EXPECT_EQ(shown(*master, "I1"), "2402010009");
    // The new balance brought forward is the reference for the next change by hand.
    EXPECT_TRUE(master->leaveVortrag("310,00"));
    // Going from 300 to 310 moves Bestand by 10, to 360.
    EXPECT_DOUBLE_EQ(master->table().fieldByName("Bestand").asFloat(), 360.0);
}

TEST_F(RegisterMasterTest, SuccessorInTheSameYearTakesOverBalanceNumberingAccountsAndOptions)
{
    // Each field the successor should carry over is set on the register that is about to close.
    auto master = masterWithRegister({{"Beschreibung", "Hauptkasse"},
                                      {"Vortrag", 100.0},
                                      {"Bestand", 250.5},
                                      {"BelegNr", 17},
                                      {"KASKTONR", "1600"},
                                      {"KSTNR", "5"},
                                      {"KTO", true},
                                      {"KST", true},
                                      {"L1", true},
                                      {"FIBU", true},
                                      {"Bebucht", 2024}});
    const QString closed = shown(*master, "Nummer");
    // A Yes to the successor question makes leaveEnde return Successor.
    prompts.answerYes();
    EXPECT_EQ(master->leaveEnde(QDate(2024, 3, 31)), ClosingOutcome::Successor);

    // The successor takes the next running number 0002 and opens on the day after the closing
    // date, 01.04.2024, which gives 2404010002.
    EXPECT_EQ(registerNumbers(), QStringList({closed, "2404010002"}));
    store::Table &shownRow = master->table();
    EXPECT_EQ(shownRow.fieldByName("Nummer").asString(), "2404010002");
    EXPECT_EQ(session.currentRegister.nummer, "2404010002");
    EXPECT_EQ(shownRow.fieldByName("Anfang").asDate(), QDate(2024, 4, 1));
    EXPECT_EQ(shownRow.fieldByName("Periode").asInteger(), 4);
    // Vortrag and Bestand both start at the closed balance of 250,5. BelegNr carries on from 17,
    // while BelegNr2 starts again at 0.
    EXPECT_DOUBLE_EQ(shownRow.fieldByName("Vortrag").asFloat(), 250.5);
    EXPECT_DOUBLE_EQ(shownRow.fieldByName("Bestand").asFloat(), 250.5);
    EXPECT_EQ(shownRow.fieldByName("I1").asString(), closed);
    EXPECT_EQ(shownRow.fieldByName("BelegNr").asInteger(), 17);
    EXPECT_EQ(shownRow.fieldByName("BelegNr2").asInteger(), 0);
    EXPECT_EQ(shownRow.fieldByName("Beschreibung").asString(), "Hauptkasse");
    EXPECT_EQ(shownRow.fieldByName("KASKTONR").asString(), "1600");
    EXPECT_EQ(shownRow.fieldByName("KSTNR").asString(), "5");
    // EUR is expected even though the closed register was never given a Waehrung.
    EXPECT_EQ(shownRow.fieldByName("Waehrung").asString(), "EUR");
    for (const char *flag : {"KTO", "KST", "L1", "FIBU", "Aktuell"})
        EXPECT_TRUE(shownRow.fieldByName(flag).asBoolean()) << flag;
    EXPECT_FALSE(shownRow.fieldByName("Abschluss").asBoolean());
    EXPECT_EQ(master->state().kind, RegisterScreenState::Kind::OpenNoMovements);
    expectClosingLine(sysLog.lines(), "Kasse " + closed + " durch Benutzer abgeschlossen!");

    // The screen now shows the successor; positionOn moves back to the closed row, which kept Ende
    // 31.03.2024 and lost Aktuell.
    ASSERT_TRUE(master->positionOn(closed));
    EXPECT_TRUE(shownRow.fieldByName("Abschluss").asBoolean());
    EXPECT_FALSE(shownRow.fieldByName("Aktuell").asBoolean());
    EXPECT_EQ(shownRow.fieldByName("Ende").asDate(), QDate(2024, 3, 31));
}

namespace {

// One year-end scenario: whether the 2025 year row and its register table exist beforehand, the
// outcome the closing should return, and whether the information about a newly created year must
// appear.
struct YearEndCase
{
    const char *name;
    bool yearRowExists;
    bool registerTableExists;
    ClosingOutcome outcome;
    bool yearCreated;
};

class YearEndClosingTest : public RegisterMasterTest, public ::testing::WithParamInterface<YearEndCase>
{
};

} // namespace

TEST_P(YearEndClosingTest, CarriesTheRegisterIntoTheNextFiscalYear)
{
    const YearEndCase &c = GetParam();
    const QString created = "Das Geschäftsjahr 2025 wurde als aktuelles Geschäftsjahr angelegt.";
    const QString carried = "Die Kasse wurde abgeschlossen. Alle Werte wurden in das Geschäftsjahr 2025 übernommen. "
                            "Das Geschäftsjahr wurde automatisch auf 2025 eingestellt.\n\r\n\r"
                            "Bitte beachten Sie, dass Sie zum Abschluss weiterer Kassen im Geschäftsjahr 2024 "
                            "das Geschäftsjahr wechseln müssen.";
    // Without a year row nothing is added here; with one, the register table exists only if
    // registerTableExists is set.
    if (c.yearRowExists)
        addYear("2025", false, c.registerTableExists);
    // Opening on 01.12.2024 puts 31.12.2024 in the opening month and on the last day of the fiscal
    // year.
    auto master = masterWithRegister({{"Anfang", QDate(2024, 12, 1)}, {"Bestand", 80.0}, {"Bebucht", 2024}});
    const QString closed = shown(*master, "Nummer");
    prompts.answerYes();
    EXPECT_EQ(master->leaveEnde(QDate(2024, 12, 31)), c.outcome);

    // The year switch happens in all three cases, even when no successor can be written.
    EXPECT_EQ(session.fiscalYear, "2025");
    EXPECT_TRUE(yearRow("2025").value("AKTUELL").toBool());
    EXPECT_FALSE(yearRow("2024").value("AKTUELL").toBool());
    QStringList infos;
    if (c.yearCreated)
        infos << created;
    if (c.outcome == ClosingOutcome::Successor)
        infos << carried;
    // Only information prompts are compared, so the questions asked along the way do not count.
    EXPECT_EQ(prompts.texts(test::ScriptedPrompts::Kind::Information), infos);
    expectClosingLine(sysLog.lines(), "Kasse " + closed + " durch Benutzer abgeschlossen!");
    if (c.outcome == ClosingOutcome::Successor) {
        // The successor opens on 01.01.2025 with the closed balance of 80 as Vortrag, and it is
        // numbered 0001 in the new year's own table.
        EXPECT_EQ(registerNumbers("2025"), QStringList{"2501010001"});
        EXPECT_EQ(master->table().tableName(), store::tables::registerTable("2025"));
        EXPECT_EQ(master->table().fieldByName("Anfang").asDate(), QDate(2025, 1, 1));
        EXPECT_DOUBLE_EQ(master->table().fieldByName("Vortrag").asFloat(), 80.0);
        EXPECT_EQ(master->table().fieldByName("I1").asString(), closed);
    } else {
        // When the register table is missing, the closing does not create it and no successor is
        // written.
        EXPECT_FALSE(store::tableExists(session.clientDir, store::tables::registerTable("2025")));
    }
}

// The third value keeps the year row but drops its register table, which turns the outcome into
// YearChangedOnly; the last argument names each instance after its case.
INSTANTIATE_TEST_SUITE_P(Cases, YearEndClosingTest,
                         ::testing::Values(YearEndCase{"YearCreated", false, false, ClosingOutcome::Successor, true},
                                           YearEndCase{"YearExisted", true, true, ClosingOutcome::Successor, false},
                                           YearEndCase{"RegisterTableMissing", true, false,
                                                       ClosingOutcome::YearChangedOnly, false}),
                         [](const auto &info) { return std::string(info.param.name); });
