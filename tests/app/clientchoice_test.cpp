/*
 * Exercises ClientChoiceLogic, the step that picks a client, against a temporary installation that
 * holds the template client and a client 1000 called Muster. Each test builds a logged-in session
 * with loggedIn and constructs the logic in StartUp or Change mode. FormCreate is called first,
 * and its list of clients and preselection are then read by clients(), chosenIndex(), SetStation
 * and OKBtnClick. OKBtnClick returns Open when the dialog must stay and Accepted once the session
 * has been switched. Results are read back from the session, the user's LASTMAND field, the client
 * folder and the scripted prompts.
 */
#include "shellfixture.h"

#include "app/clientchoice.h"
#include "app/installation.h"
#include "store/changejournal.h"
#include "store/tablefiles.h"
#include "store/tables.h"
#include "support/journalrows.h"

#include <QFileInfo>

namespace quendo::test {
namespace {

using app::ClientChoiceLogic;
using Mode = ClientChoiceLogic::Mode;
using ChoiceState = ClientChoiceLogic::State;
using Kind = ScriptedPrompts::Kind;

// Warning expected when client 1000 fails the access check; the whole string is compared, so the
// line break pair must match as well.
const QString kNoAccess = "Für den Mandanten Muster besitzen Sie keine gültige Zugriffsberechtigung.\n\r"
                          "Wählen Sie bitte einen anderen Mandanten oder brechen Sie den Vorgang ab.";

class ClientChoiceTest : public ShellTest
{
protected:
    void SetUp() override
    {
        // Client 1000 gets its files and a client-master row with short name and place, which the
        // accepted cases read back as clientKbz and clientOrt.
        app::installation::createClientFiles(inst.programDir(), "1000");
        store::Table fstamm;
        app::openTable(fstamm, inst.programDir(), store::tables::kFStamm);
        fstamm.append();
        fstamm.fieldByName("ENR").setString("1000");
        fstamm.fieldByName("KBZ").setString("Muster");
        fstamm.fieldByName("ORT").setString("Musterstadt");
        fstamm.post();
    }

    // A user logged in with the client in slot F<slot> (0: none) and,
    // when rightsRow, a rights row for it.
    app::SessionContext loggedIn(int slot, bool rightsRow, const QString &kbz = "KASSE")
    {
        app::SessionContext s = freshSession();
        s.userKbz = kbz;
        // Five empty slots are passed to addUser; only slot numbers 1 to 5 fill one of them, so 0
        // and anything above 5 leave all five empty.
        QStringList clientSlots(5);
        if (slot >= 1 && slot <= 5)
            clientSlots[slot - 1] = "1000";
        s.userIntNr = addUser(kbz, QDate(2099, 1, 1), clientSlots, "T");
        // Slots above 5 live in the second user table keyed by USERID; slot 6, for example, writes
        // 1000 into field F6 of a new row there.
        if (slot > 5) {
            store::Table user2;
            app::openTable(user2, inst.programDir(), store::tables::kUser2);
            user2.append();
            user2.fieldByName("USERID").setInteger(s.userIntNr);
            user2.fieldByName(QStringLiteral("F%1").arg(slot)).setString("1000");
            user2.post();
        }
        if (rightsRow)
            setRight("1000", s.userIntNr, "10", 2);
        return s;
    }
};

TEST_F(ClientChoiceTest, AccessNeedsASlotAndARightsRow)
{
    struct Case
    {
        int slot;
        bool rightsRow;
        bool access;
    };
    // Slots 1, 5, 6 and 25 cover both user tables. Slot 0 has no slot, and slots 3 and 17 have no
    // rights row, so those three are refused.
    const Case cases[] = {{1, true, true},  {5, true, true},   {6, true, true},   {25, true, true},
                          {0, true, false}, {3, false, false}, {17, false, false}};
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "slot " << c.slot << " rights row " << c.rightsRow);
        // Every case adds a user, so each gets its own short name, and the LASTMAND check then
        // reads exactly that user.
        const QString kbz = QStringLiteral("KASSE%1").arg(++n);
        app::SessionContext s = loggedIn(c.slot, c.rightsRow, kbz);
        // Cleared per case so the warning check sees only the prompts of this case.
        prompts.clear();
        ClientChoiceLogic choice(s, prompts, Mode::StartUp);
        ASSERT_TRUE(choice.FormCreate());
        ASSERT_TRUE(choice.SetStation("1000"));
        const ChoiceState state = choice.OKBtnClick();
        EXPECT_EQ(state == ChoiceState::Accepted, c.access);
        if (c.access) {
            EXPECT_EQ(userField(kbz, "LASTMAND"), "1000");
            EXPECT_EQ(s.clientDir, inst.clientDir("1000"));
        } else {
            EXPECT_EQ(prompts.texts(Kind::Warning), QStringList{kNoAccess});
            EXPECT_TRUE(s.clientNr.isEmpty());
            // A refusal writes no LASTMAND, the field that start-up reads to preselect a client.
            EXPECT_TRUE(userField(kbz, "LASTMAND").isEmpty());
        }
    }
}

// Recreating the journal of a client with booked lines would hide that its
// history is gone: the client is refused, and nothing makes a new journal.
TEST_F(ClientChoiceTest, AClientWithLinesButNoJournalIsRefused)
{
    const QString clientDir = inst.clientDir("1000");
    // The journal exists before the booking row is posted, so the client has a booked line that
    // was recorded while a journal was present.
    store::journal::createIfMissing(clientDir);
    store::createTable(clientDir, store::tables::bookingTable("0001"), store::tables::buchungen());
    {
        store::Table lines;
        app::openTable(lines, clientDir, store::tables::bookingTable("0001"));
        lines.append();
        lines.fieldByName("BuchungsText").setString("Porto");
        lines.fieldByName("Brutto").setFloat(5.0);
        lines.fieldByName("EA").setString("A");
        ASSERT_TRUE(lines.post());
    }
    // Two ways to lose the journal: the table deleted, or all its rows removed.
    const struct
    {
        const char *what;
        std::function<void()> remove;
    } cases[] = {
        {"deleted", [&] { store::deleteTable(clientDir, store::tables::kJournal); }},
        {"emptied", [&] { tamperJournal(clientDir, "DELETE FROM data"); }},
    };
    int n = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // Each round first restores a journal holding one event, so the second case empties a
        // journal that really had content.
        store::journal::createIfMissing(clientDir);
        store::journal::appendEvent(clientDir, {}, nullptr);
        c.remove();
        app::SessionContext s = loggedIn(1, true, QStringLiteral("KASSE%1").arg(++n));
        prompts.clear();
        ClientChoiceLogic choice(s, prompts, Mode::StartUp);
        ASSERT_TRUE(choice.FormCreate());
        ASSERT_TRUE(choice.SetStation("1000"));
        // Open keeps the dialog up, and the session stays without a client.
        EXPECT_EQ(choice.OKBtnClick(), ChoiceState::Open);
        const QStringList errors = prompts.texts(Kind::Error);
        ASSERT_EQ(errors.size(), 1) << prompts.texts().join('|').toStdString();
        // Exactly one error is shown, and it must name the admin command that rebuilds the
        // journal.
        EXPECT_TRUE(errors.first().startsWith("Das Änderungsjournal fehlt")) << errors.first().toStdString();
        EXPECT_TRUE(errors.first().contains("quendo-admin journal neu")) << errors.first().toStdString();
        EXPECT_TRUE(s.clientNr.isEmpty());
        // The refusal must not create a new journal; it is still missing or empty afterwards.
        EXPECT_TRUE(store::journal::isMissingOrEmpty(clientDir));
    }
}

TEST_F(ClientChoiceTest, MissingRightsTableIsNamedAndRefuses)
{
    app::SessionContext s = loggedIn(1, true);
    // With the user-rights table deleted, Mand_Secure refuses even though the slot and the rights
    // row were set up.
    store::deleteTable(inst.programDir(), "Kasse_UserID.DB");
    EXPECT_FALSE(app::Mand_Secure(s, prompts, {"1000"}, "1000"));
    EXPECT_EQ(prompts.texts(Kind::Warning), QStringList{"Datei Benuterrechte nicht gefunden."});
}

TEST_F(ClientChoiceTest, AcceptedClientGetsFoldersOptionsAndFiscalYear)
{
    app::SessionContext s = loggedIn(2, true);
    addFiscalYear("2023", false, "1000");
    addFiscalYear("2024", true, "1000");
    // The Kasse folder is removed so the test proves that accepting the client recreates its three
    // subfolders.
    QDir(inst.clientDir("1000") + "/Kasse").removeRecursively();
    // A client from before the change journal gets it when chosen.
    if (store::journal::exists(inst.clientDir("1000")))
        store::deleteTable(inst.clientDir("1000"), store::tables::kJournal);

    // The injected clock fixes the working date that the session receives on acceptance.
    ClientChoiceLogic choice(s, prompts, Mode::StartUp, [] { return QDateTime(QDate(2024, 3, 15), QTime()); });
    ASSERT_TRUE(choice.FormCreate());
    choice.SetStation("1000");
    ASSERT_EQ(choice.OKBtnClick(), ChoiceState::Accepted);
    for (const char *sub : {"/Kasse/Kasse_Backup", "/Kasse/Kasse_EventLog", "/Kasse/Kasse_Aufteilung"})
        EXPECT_TRUE(QFileInfo(inst.clientDir("1000") + sub).isDir()) << sub;
    EXPECT_EQ(s.eventLogDir, inst.clientDir("1000") + "/Kasse/Kasse_EventLog");
    EXPECT_TRUE(store::journal::exists(inst.clientDir("1000")));
    EXPECT_EQ(s.clientKbz, "Muster");
    EXPECT_EQ(s.clientOrt, "Musterstadt");
    // Of the two years, 2024, the one added with true, is loaded rather than 2023.
    EXPECT_EQ(s.fiscalYear, "2024");
    EXPECT_EQ(s.registerCounter, 7);
    EXPECT_EQ(s.workingDate, QDate(2024, 3, 15));
    // The options row of a new client: KZ1, KZ2 and KZ5 on.
    EXPECT_TRUE(s.options.amountsWithoutComma());
    EXPECT_TRUE(s.options.flag(5));
    EXPECT_FALSE(s.options.taxKeys());
    // An accepted client with a year and folders shows no prompt at all.
    EXPECT_TRUE(prompts.shown().isEmpty());
}

TEST_F(ClientChoiceTest, ClientWithoutFiscalYearIsAcceptedWithANote)
{
    app::SessionContext s = loggedIn(1, true);
    ClientChoiceLogic choice(s, prompts, Mode::StartUp);
    ASSERT_TRUE(choice.FormCreate());
    choice.SetStation("1000");
    EXPECT_EQ(choice.OKBtnClick(), ChoiceState::Accepted);
    // With no fiscal-year rows the client is still accepted; the year text reads as not created
    // and only an information note appears.
    EXPECT_EQ(s.fiscalYearText(), "Nicht angelegt");
    EXPECT_EQ(prompts.texts(Kind::Information), QStringList{"Es wurde noch kein Geschäftsjahr angelegt."});
}

TEST_F(ClientChoiceTest, FirstLoginStandsOnTheFirstClientSoOkTakesIt)
{
    app::SessionContext s = loggedIn(1, true);
    ASSERT_EQ(userField("KASSE", "LASTMAND"), "");
    ClientChoiceLogic choice(s, prompts, Mode::StartUp);
    ASSERT_TRUE(choice.FormCreate());
    // With LASTMAND empty the first listed client is preselected, so OK works without an explicit
    // choice.
    ASSERT_EQ(choice.chosenIndex(), std::optional<int>(0));
    EXPECT_EQ(choice.OKBtnClick(), ChoiceState::Accepted);
    EXPECT_EQ(s.clientNr, "1000");
    EXPECT_FALSE(prompts.texts(Kind::Information).contains("Bitte wählen Sie einen Mandanten aus."));
}

TEST_F(ClientChoiceTest, NothingToChooseOrFolderMissingKeepsTheDialogOpen)
{
    app::SessionContext s = loggedIn(1, true);
    // Without the folder of 1000, OK keeps the dialog open and shows two notes, one with the
    // client number and one without.
    QDir(inst.clientDir("1000")).removeRecursively();
    ClientChoiceLogic choice(s, prompts, Mode::StartUp);
    ASSERT_TRUE(choice.FormCreate());
    EXPECT_EQ(choice.OKBtnClick(), ChoiceState::Open);
    EXPECT_EQ(prompts.texts(Kind::Information),
              QStringList({"Das erforderliche Verzeichnis für Mandant (1000) Muster existiert nicht. Wählen Sie "
                           "einen anderen Mandanten aus!",
                           "Das erforderliche Verzeichnis für Mandant Muster existiert nicht. Wählen Sie einen "
                           "anderen Mandanten aus!"}));

    // No client at all (the template client's template is gone too).
    prompts.clear();
    {
        store::Table fstamm;
        app::openTable(fstamm, inst.programDir(), store::tables::kFStamm);
        // Rows are deleted from the front until the table is empty; the template copy in the root
        // files folder goes next so the template client cannot be added back.
        while (!fstamm.isEmpty()) {
            fstamm.first();
            fstamm.deleteRecord();
        }
    }
    store::deleteTable(store::tables::rootFilesDir(inst.programDir()), store::tables::kFStamm);
    ClientChoiceLogic empty(s, prompts, Mode::StartUp);
    ASSERT_TRUE(empty.FormCreate());
    // With no client listed nothing is preselected, and OK only asks the user to choose one.
    EXPECT_FALSE(empty.chosenIndex().has_value());
    EXPECT_EQ(empty.OKBtnClick(), ChoiceState::Open);
    EXPECT_EQ(prompts.texts(Kind::Information), QStringList{"Bitte wählen Sie einen Mandanten aus."});
}

TEST_F(ClientChoiceTest, TemplateClientIsAddedFromTheTemplateWhenMissing)
{
    {
        store::Table fstamm;
        app::openTable(fstamm, inst.programDir(), store::tables::kFStamm);
        // The template client 9996 is removed from the client master; FormCreate is expected to
        // list it again, after 1000.
        ASSERT_TRUE(fstamm.locate("ENR", {"9996"}));
        fstamm.deleteRecord();
    }
    app::SessionContext s = loggedIn(1, true);
    ClientChoiceLogic choice(s, prompts, Mode::StartUp);
    ASSERT_TRUE(choice.FormCreate());
    QStringList listed;
    for (const app::ClientRow &c : choice.clients())
        listed << c.enr + " " + c.kbz;
    EXPECT_EQ(listed, QStringList({"1000 Muster", "9996 Vorlage"}));
}

TEST_F(ClientChoiceTest, LastClientAndStationArePreselected)
{
    app::SessionContext s = loggedIn(1, true);
    // LASTMAND and LASTSTAT of the user decide which client and station are preselected.
    setUserField("KASSE", "LASTMAND", "1000");
    setUserField("KASSE", "LASTSTAT", "Kasse Foyer");
    ClientChoiceLogic choice(s, prompts, Mode::StartUp);
    ASSERT_TRUE(choice.FormCreate());
    ASSERT_TRUE(choice.chosenIndex().has_value());
    EXPECT_EQ(choice.clients().at(*choice.chosenIndex()).enr, "1000");
    EXPECT_EQ(choice.station(), "Kasse Foyer");
    EXPECT_EQ(choice.OKBtnClick(), ChoiceState::Accepted);
}

TEST_F(ClientChoiceTest, ChangeModeCancelOrRefusalKeepsThePreviousClientAndYear)
{
    // Slot 0 and no rights row: the user has no access to 1000, only to 9996, which is set up
    // below.
    app::SessionContext s = loggedIn(0, false);
    // Logged in on 9996 with its year; the user has no right for 1000.
    setRight("9996", s.userIntNr, "10", 2);
    setUserField("KASSE", "F1", "9996");
    s.clientNr = "9996";
    s.clientKbz = "Vorlage";
    s.setClientDirectories();
    s.fiscalYear = "2023";

    ClientChoiceLogic choice(s, prompts, Mode::Change);
    ASSERT_TRUE(choice.FormCreate());
    choice.SetStation("1000");
    // In Change mode a refused client leaves the previous client in the session instead of
    // clearing it.
    EXPECT_EQ(choice.OKBtnClick(), ChoiceState::Open);
    EXPECT_EQ(s.clientNr, "9996");
    EXPECT_EQ(s.clientKbz, "Vorlage");

    choice.SetStation("1000");
    // Cancel in Change mode returns Accepted and keeps mayContinue set, so work goes on with the
    // previous client and year.
    EXPECT_EQ(choice.AbbruchBtnClick(), ChoiceState::Accepted);
    EXPECT_EQ(s.clientNr, "9996");
    EXPECT_EQ(s.clientKbz, "Vorlage");
    EXPECT_EQ(s.fiscalYear, "2023");
    EXPECT_TRUE(s.mayContinue);
}

TEST_F(ClientChoiceTest, StartUpCancelStopsAndMissingClientTableClosesTheDialog)
{
    app::SessionContext s = loggedIn(1, true);
    ClientChoiceLogic choice(s, prompts, Mode::StartUp);
    ASSERT_TRUE(choice.FormCreate());
    // In StartUp mode cancel returns Cancelled and clears mayContinue.
    EXPECT_EQ(choice.AbbruchBtnClick(), ChoiceState::Cancelled);
    EXPECT_FALSE(s.mayContinue);

    // Without the client master FormCreate itself fails with a warning, so the dialog closes
    // before any click.
    store::deleteTable(inst.programDir(), "Kasse_FStamm.DB");
    ClientChoiceLogic again(s, prompts, Mode::StartUp);
    EXPECT_FALSE(again.FormCreate());
    EXPECT_EQ(prompts.texts(Kind::Warning), QStringList{"Die Datei Firmenstamm fehlt."});
}

TEST(ClientChoiceSearch, IgnoresTheSpecialCharacters)
{
    // Each character of the first string is ignored when searching; letters, digits, space and
    // hyphen are not.
    for (QChar c : QStringLiteral("&(!\"#$%'"))
        EXPECT_TRUE(ClientChoiceLogic::isIgnoredSearchCharacter(c)) << c.toLatin1();
    for (QChar c : QStringLiteral("aZ09 -"))
        EXPECT_FALSE(ClientChoiceLogic::isIgnoredSearchCharacter(c)) << c.toLatin1();
}

} // namespace
} // namespace quendo::test
