/*
 * Tests FiscalYears, which creates new fiscal years and switches the current one in the Gesch
 * table of a temporary client. The fixture opens that table indexed by Jahr and attached to the
 * data module. addYear appends a row with its AKTUELL flag, and currentFlags lists each year with
 * a star on the current one. Each test calls newYear or switchYear and checks the result, the
 * exact prompt texts, the year's register table and session.fiscalYear.
 */
#include "app/datamodule.h"
#include "masterdata/fiscalyears.h"
#include "store/store.h"
#include "store/tables.h"
#include "support/recordingsyslog.h"
#include "support/scriptedprompts.h"
#include "support/tempinstallation.h"

#include <gtest/gtest.h>

using namespace quendo;
using quendo::test::ScriptedPrompts;

namespace {

class FiscalYearsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(install.isValid());
        session = install.session();
        session.clientDir = install.clientDir();
        dataModule = std::make_unique<app::TDatamodule1>(session, prompts, sysLog);
        gesch.setDirectory(session.clientDir);
        gesch.setTableName(store::tables::kGesch);
        gesch.setIndexFieldNames(QStringLiteral("Jahr"));
        // The table is attached to the data module before it is opened. It stays open for the
        // test; cases that replace its files close and reopen it.
        dataModule->attachGesch(gesch);
        gesch.open();
    }

    void addYear(const QString &year, bool current)
    {
        gesch.append();
        gesch.fieldByName("Jahr").setString(year);
        gesch.fieldByName("AKTUELL").setBoolean(current);
        gesch.post();
    }

    // Walks from first to eof, so it leaves the cursor past the last row. For example, 2023 not
    // current and 2024 current give {"2023", "2024*"}.
    QStringList currentFlags()
    {
        QStringList out;
        for (gesch.first(); !gesch.eof(); gesch.next())
            out << gesch.fieldByName("Jahr").asString() + (gesch.fieldByName("AKTUELL").asBoolean() ? "*" : "");
        return out;
    }

    test::TempInstallation install;
    app::SessionContext session;
    ScriptedPrompts prompts;
    test::RecordingSysLog sysLog;
    std::unique_ptr<app::TDatamodule1> dataModule;
    store::Table gesch;
};

} // namespace

// With only 2024 present, the proposal is 2025 even for a 2030 date. Only the neighbouring years
// 2025 and 2023 are accepted. 2026 breaks the one-year rhythm, and 2024 already exists. A created
// year gets its register table, becomes current in both the session and the table, and carries the
// insert defaults I2 = 999 and Belegnummer "0".
TEST_F(FiscalYearsTest, NewYearKeepsTheOneYearRhythm)
{
    struct Case
    {
        QString chosen;
        bool created;
        QString message;
    };
    const Case cases[] = {
        {"2025", true, "Das Geschäftsjahr 2025 wurde als aktuelles Geschäftsjahr angelegt."},
        {"2023", true, "Das Geschäftsjahr 2023 wurde als aktuelles Geschäftsjahr angelegt."},
        {"2026", false, "Sie können nur Geschäftsjahre im Jahresrythmus anlegen!"},
        {"2024", false, "Das Geschäftsjahr 2024 existiert bereits."},
    };
    for (const Case &c : cases) {
        // The table files are replaced by a fresh copy from the source directory and the table is
        // reopened. Each case therefore starts empty before 2024 is added, and years created by
        // earlier cases do not count.
        store::deleteTable(session.clientDir, store::tables::kGesch);
        gesch.close();
        store::copyTables(store::tables::sourceDir(session.programDir), session.clientDir, "Kasse_Gesch.*");
        gesch.open();
        addYear("2024", true);
        prompts.clear();
        masterdata::FiscalYears years(session, prompts);
        EXPECT_EQ(masterdata::FiscalYears::proposalForNewYear(gesch, QDate(2030, 1, 1)), "2025");
        EXPECT_EQ(years.newYear(gesch, c.chosen), c.created) << c.chosen.toStdString();
        EXPECT_EQ(prompts.texts(), QStringList{c.message}) << c.chosen.toStdString();
        EXPECT_EQ(store::tableExists(session.clientDir, store::tables::registerTable(c.chosen)), c.created);
        if (c.created) {
            EXPECT_EQ(session.fiscalYear, c.chosen);
            EXPECT_EQ(masterdata::FiscalYears::currentYear(gesch), c.chosen);
            gesch.locate("Jahr", {c.chosen});
            EXPECT_EQ(gesch.fieldByName("I2").asInteger(), 999); // insert defaults of the year
            EXPECT_EQ(gesch.fieldByName("Belegnummer").asString(), "0");
        }
    }
    // Without a chosen year, newYear returns false.
    EXPECT_FALSE(masterdata::FiscalYears(session, prompts).newYear(gesch, std::nullopt));
}

// On an empty table, the proposal is the year of the given date. With sprache 2 both messages come
// in English, and a second newYear for the same year returns false.
TEST_F(FiscalYearsTest, FirstYearIsProposedFromTodayAndEnglishClientsReadEnglish)
{
    EXPECT_EQ(masterdata::FiscalYears::proposalForNewYear(gesch, QDate(2031, 6, 1)), "2031");
    session.sprache = 2;
    masterdata::FiscalYears years(session, prompts);
    EXPECT_TRUE(years.newYear(gesch, QString("2017")));
    EXPECT_FALSE(years.newYear(gesch, QString("2017")));
    EXPECT_EQ(prompts.texts(),
              QStringList({"The Commercial-Year 2017 was created.", "The Commercial-Year 2017 allready existed."}));
}

// A 2025 register table with one row already exists. newYear still succeeds, and the row count
// staying at 1 shows that the table was neither recreated nor emptied.
TEST_F(FiscalYearsTest, ExistingRegisterTableOfTheYearIsLeftUntouched)
{
    addYear("2024", true);
    {
        store::createTable(session.clientDir, store::tables::registerTable("2025"), store::tables::kassen());
        store::Table registers;
        registers.setDirectory(session.clientDir);
        registers.setTableName(store::tables::registerTable("2025"));
        registers.open();
        registers.append();
        registers.fieldByName("Nummer").setString("2501010001");
        registers.post();
    }
    masterdata::FiscalYears years(session, prompts);
    ASSERT_TRUE(years.newYear(gesch, QString("2025")));
    store::Table registers;
    registers.setDirectory(session.clientDir);
    registers.setTableName(store::tables::registerTable("2025"));
    registers.open();
    EXPECT_EQ(registers.recordCount(), 1);
}

// With a single year, switching to a missing year tells the user to create it, and switching to
// the only year reports that nothing changed. Either way, 2024 ends up flagged as current even
// though it was added unflagged.
TEST_F(FiscalYearsTest, SwitchWithOneYear)
{
    addYear("2024", false);
    masterdata::FiscalYears years(session, prompts);
    EXPECT_FALSE(years.switchYear(gesch, QString("2025")));
    EXPECT_FALSE(years.switchYear(gesch, QString("2024")));
    EXPECT_EQ(prompts.texts(), QStringList({"Das Geschäftsjahr 2025 existiert nicht.\n\r\n\rBitte legen Sie das Jahr 2025 neu an.",
                                            "Das Geschäftsjahr wurde nicht gewechselt ..."}));
    EXPECT_EQ(currentFlags(), QStringList({"2024*"}));
}

// Each switch to an existing year asks the same question. No keeps the flag on 2024. Yes moves it
// to 2023 and updates session.fiscalYear. A year with no row returns false without any prompt.
TEST_F(FiscalYearsTest, SwitchWithSeveralYearsAsksAndMovesTheFlag)
{
    addYear("2023", false);
    addYear("2024", true);
    addYear("2025", false);
    session.fiscalYear = "2024";
    masterdata::FiscalYears years(session, prompts);

    prompts.answerNo();
    EXPECT_FALSE(years.switchYear(gesch, QString("2023")));
    EXPECT_EQ(currentFlags(), QStringList({"2023", "2024*", "2025"}));

    prompts.answerYes();
    EXPECT_TRUE(years.switchYear(gesch, QString("2023")));
    EXPECT_EQ(currentFlags(), QStringList({"2023*", "2024", "2025"}));
    EXPECT_EQ(session.fiscalYear, "2023");
    EXPECT_EQ(prompts.texts(), QStringList({"Soll das Jahr 2023 zum aktuellen Geschäftsjahr werden?",
                                            "Soll das Jahr 2023 zum aktuellen Geschäftsjahr werden?"}));

    prompts.clear();
    EXPECT_FALSE(years.switchYear(gesch, QString("2030"))); // no row: nothing, no message
    EXPECT_TRUE(prompts.texts().isEmpty());
}
