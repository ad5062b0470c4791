/*
 * Drives the client-change command end to end against a temporary installation. SetUp adds a
 * second client 1000 that has no fiscal-year table, gives user KASSE full rights in 9996 and one
 * reduced right in 1000, and builds the main menu for 9996. change() runs MandantWechseln inside a
 * CommandFrame, so the start and end protocol lines are written around it. buchenEnabled() then
 * reads the menu, which shows whether the menu was rebuilt for the rights of the new client. The
 * scripted dialogs decide whether client 1000 is picked or the choice is cancelled.
 */
#include "shellfixture.h"

#include "app/clientchange.h"
#include "app/commandframe.h"
#include "app/installation.h"
#include "app/menumodel.h"
#include "app/printercheck.h"

namespace quendo::test {
namespace {

using Kind = ScriptedPrompts::Kind;

class NoPrinter : public app::PrinterCheck
{
public:
    bool GetPrinter() override { return false; }
};

// KASSE works in 9996 (fiscal year 2023, every right) and may open 1000, where
// cash entry is not allowed and no fiscal-year file exists.
class ClientChangeTest : public ShellTest
{
protected:
    void SetUp() override
    {
        app::installation::createClientFiles(inst.programDir(), "1000");
        // Deleting the fiscal-year table of 1000 makes the change report the missing file and
        // leave the session without a year.
        store::deleteTable(inst.clientDir("1000"), store::tables::kGesch);
        store::Table fstamm;
        app::openTable(fstamm, inst.programDir(), store::tables::kFStamm);
        fstamm.append();
        fstamm.fieldByName("ENR").setString("1000");
        fstamm.fieldByName("KBZ").setString("Muster");
        fstamm.post();

        session.userKbz = "KASSE";
        session.userIntNr = addUser("KASSE", QDate(2099, 1, 1), {"9996", "1000"}, "T");
        for (const QString &code : store::tables::rightsCodes()) {
            setRight("9996", session.userIntNr, code, 2);
            // Only code 21 in 1000 gets level 1 instead of 2; the tests expect the menu rebuilt
            // for 1000 to disable its code-21 Buchen entry for that reason.
            setRight("1000", session.userIntNr, code, code == "21" ? 1 : 2);
        }
        addFiscalYear("2023", true);
        session.clientNr = "9996";
        session.clientKbz = "Vorlage";
        session.setClientDirectories();
        session.fiscalYear = "2023";
        app::SetMenuItems(menu, session);
    }

    // Returns false as soon as any Buchen entry with code 21 is disabled; with no such entry at
    // all it stays true.
    bool buchenEnabled() const
    {
        for (int i : menu.entriesOf(app::Command::Buchen)) {
            if (menu.at(i).code == 21 && !menu.at(i).enabled)
                return false;
        }
        return true;
    }

    bool change()
    {
        app::CommandFrame frame(session, prompts, sysLog, dialogs, printer);
        // The frame is built per call, so each change writes its own start and end lines to
        // sysLog.
        return app::MandantWechseln(frame, session, menu, prompts, sysLog, dialogs);
    }

    app::SessionContext session = freshSession();
    app::MenuModel menu = app::buildMainMenu();
    NoPrinter printer;
};

TEST_F(ClientChangeTest, NewClientBringsItsRightsItsYearAndAProtocolLine)
{
    ASSERT_TRUE(buchenEnabled());
    dialogs.clientOk("1000");
    ASSERT_TRUE(change());
    EXPECT_EQ(session.clientNr, "1000");
    EXPECT_FALSE(buchenEnabled()) << "the menu still shows the rights of the previous client";
    EXPECT_FALSE(session.hasFiscalYear()) << "the year of the previous client stayed";
    // Both notes come from one change: the missing fiscal-year file and then the missing year
    // itself.
    EXPECT_EQ(prompts.texts(Kind::Information),
              QStringList({"Die Geschäftsjahresdatei existiert nicht!", "Es wurde noch kein Geschäftsjahr angelegt."}));
    EXPECT_EQ(sysLog.lines(), QStringList({"Programmstart : Mandant wechseln", "Programmende : Mandant wechseln",
                                           "Aktueller Mandant :(1000)Muster"}));
}

TEST_F(ClientChangeTest, CancelKeepsClientRightsAndYear)
{
    dialogs.clientCancel();
    ASSERT_TRUE(change());
    EXPECT_EQ(session.clientNr, "9996");
    EXPECT_EQ(session.fiscalYear, "2023");
    EXPECT_TRUE(buchenEnabled());
    EXPECT_EQ(sysLog.lines().last(), "Aktueller Mandant :(9996)Vorlage");
}

} // namespace
} // namespace quendo::test
