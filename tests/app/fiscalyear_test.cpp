/*
 * Checks how the current fiscal year is chosen and entered. workingDateFor picks the working date,
 * and AktuellesGSholen loads the current year, its counter and status into a SessionContext.
 * GetShiftTime reads the client's options, and FiscalYearEntry holds the entry form's rules. The
 * ShellTest fixture provides an installation and prompts that record each shown message by kind,
 * so tests can check what the user would have seen.
 */
#include "shellfixture.h"

#include "app/fiscalyear.h"
#include "app/fiscalyearentry.h"

namespace quendo::test {
namespace {

using Kind = ScriptedPrompts::Kind;

TEST(WorkingDate, TodayInTheFiscalYearElseItsLastDay)
{
    const QDate today(2024, 3, 15);
    // 2024-03-15 lies inside 2024 and is kept; for the earlier 2023 and the later 2025 the result
    // is December 31 of that year.
    EXPECT_EQ(app::workingDateFor("2024", today), today);
    EXPECT_EQ(app::workingDateFor("2023", today), QDate(2023, 12, 31));
    EXPECT_EQ(app::workingDateFor("2025", today), QDate(2025, 12, 31));
}

class FiscalYearTest : public ShellTest
{
protected:
    // Each test works on the session taken from the fixture's installation.
    app::SessionContext session = inst.session();
};

TEST_F(FiscalYearTest, CurrentYearIsLoadedWithCounterAndWorkingDate)
{
    addFiscalYear("2023", false);
    addFiscalYear("2024", true);
    // mayContinue starts false, so the test shows that loading a current year sets it true.
    session.mayContinue = false;
    // With today fixed at 2025-01-02, outside 2024, the working date falls back to 2024-12-31.
    app::AktuellesGSholen(session, prompts, QDate(2025, 1, 2));
    EXPECT_EQ(session.fiscalYear, "2024");
    EXPECT_EQ(session.registerCounter, 7);
    EXPECT_EQ(session.workingDate, QDate(2024, 12, 31));
    EXPECT_TRUE(session.mayContinue);
}

TEST_F(FiscalYearTest, NoCurrentYearIsNichtAngelegt)
{
    addFiscalYear("2023", false);
    // Old values are set beforehand to prove they are cleared when no year is marked current.
    session.fiscalYear = "2022";
    session.registerCounter = 3;
    app::AktuellesGSholen(session, prompts);
    EXPECT_FALSE(session.hasFiscalYear());
    EXPECT_EQ(session.fiscalYearText(), "Nicht angelegt");
    EXPECT_EQ(session.registerCounter, 0);
    EXPECT_EQ(session.status, -1);
    EXPECT_FALSE(session.mayContinue);
    // Having no current year sets status -1 and blocks continuing, but shows no prompt.
    EXPECT_TRUE(prompts.shown().isEmpty());
}

TEST_F(FiscalYearTest, MissingFileIsReportedAndChangesNothing)
{
    // With the table file gone, exactly one Information prompt appears and the session keeps its
    // old year.
    store::deleteTable(inst.clientDir(), "Kasse_Gesch.DB");
    session.fiscalYear = "2022";
    app::AktuellesGSholen(session, prompts);
    EXPECT_EQ(session.fiscalYear, "2022");
    EXPECT_EQ(prompts.texts(Kind::Information), QStringList{"Die Geschäftsjahresdatei existiert nicht!"});
}

TEST_F(FiscalYearTest, OptionsAreReadForTheClientOnly)
{
    {
        // The options row of client 9996 is edited and posted before GetShiftTime reads it.
        store::Table optionen;
        app::openTable(optionen, inst.clientDir(), store::tables::kOptionen);
        ASSERT_TRUE(optionen.locate("MandNr", {"9996"}));
        optionen.edit();
        optionen.fieldByName("KZ4").setBoolean(true);
        optionen.fieldByName("KZ30").setBoolean(true);
        optionen.fieldByName("Sprache").setInteger(2);
        optionen.post();
    }
    session.fiscalYear = "2022";
    app::GetShiftTime(session, prompts, app::ShiftTimeMode::Plain);
    // With KZ4 and KZ30 set, taxKeys() and flag(30) are expected to be on, while
    // usesLineTemplates() stays off.
    EXPECT_TRUE(session.options.taxKeys());
    EXPECT_TRUE(session.options.flag(30));
    EXPECT_FALSE(session.options.usesLineTemplates());
    EXPECT_EQ(session.sprache, 2);
    // Options alone do not touch the fiscal year.
    EXPECT_EQ(session.fiscalYear, "2022");
    EXPECT_TRUE(prompts.shown().isEmpty());
}

TEST(FiscalYearEntry, ProposalIsThePassedYearOrTheNextOne)
{
    app::SessionContext s;
    s.fiscalYear = "2024";
    // A passed "02030" comes back as "2030". Without a passed year the proposal is the session's
    // year plus one, 2025. With no session year it is the year of the given date, 2024.
    EXPECT_EQ(app::FiscalYearEntry(s, "02030").FormShow(), "2030");
    EXPECT_EQ(app::FiscalYearEntry(s).FormShow(), "2025");
    s.fiscalYear.clear();
    EXPECT_EQ(app::FiscalYearEntry(s, {}, QDate(2024, 6, 1)).FormShow(), "2024");
}

TEST(FiscalYearEntry, FieldTakesFourCharactersFrom2002On)
{
    app::SessionContext s;
    s.fiscalYear = "2024";
    // mode is set so that FormClose can be shown to clear it.
    s.mode = "W";
    app::FiscalYearEntry entry(s);
    entry.FormShow();
    struct Case
    {
        const char *typed;
        bool taken;
    };
    // Only four-digit years from 2002 on are taken: 2001 is too early, 999 too short and 20245 too
    // long.
    for (const Case &c :
         {Case{"2001", false}, Case{"999", false}, Case{"20245", false}, Case{"2002", true}, Case{"3000", true}}) {
        EXPECT_EQ(entry.JahrEditExit(c.typed), c.taken) << c.typed;
    }
    // The last value taken stays after a refused one.
    entry.JahrEditExit("1999");
    entry.OkBtnClick();
    EXPECT_EQ(entry.status(), 1);
    EXPECT_EQ(entry.year(), "3000");
    entry.FormClose();
    EXPECT_TRUE(s.mode.isEmpty());

    // Typing is limited to digits and backspace; letters and the minus sign are rejected.
    EXPECT_TRUE(app::FiscalYearEntry::acceptsCharacter('7'));
    EXPECT_FALSE(app::FiscalYearEntry::acceptsCharacter('a'));
    EXPECT_FALSE(app::FiscalYearEntry::acceptsCharacter('-'));
    EXPECT_TRUE(app::FiscalYearEntry::acceptsCharacter('\b'));
}

TEST(FiscalYearEntry, ScriptedDialogDrivesTheRulesAndCancelGivesMinusOne)
{
    app::SessionContext s;
    s.fiscalYear = "2024";
    ScriptedDialogs dialogs;
    // Answers are queued in order: OK with 1990 for the first form, then cancel for the second.
    // 1990 is refused, so the first form keeps its proposal of 2025.
    dialogs.fiscalYearOk("1990");
    dialogs.fiscalYearCancel();
    app::FiscalYearEntry first(s);
    dialogs.askFiscalYear(first);
    EXPECT_EQ(first.status(), 1);
    EXPECT_EQ(first.year(), "2025");
    app::FiscalYearEntry second(s);
    dialogs.askFiscalYear(second);
    EXPECT_EQ(second.status(), -1);
}

} // namespace
} // namespace quendo::test
