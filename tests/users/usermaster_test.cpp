/*
 * Tests the user master logic without any screen. It covers the checks on the short name, the
 * header text, the 25 client slots split over two tables, password hashing, deletion, missing
 * tables, the user search, and how slots feed the client choice. Users are created with the
 * fixture's storeUser, which goes through the same master. Results are read back from the tables
 * or by logging in. Prompts are scripted, so tests clear them and compare the kind and exact text
 * of each prompt shown.
 */
#include "usersfixture.h"

#include "app/clientchoice.h"
#include "app/installation.h"
#include "app/login.h"
#include "app/presence.h"
#include "store/query.h"
#include "users/usersearch.h"

namespace quendo::test {
namespace {

using Kind = ScriptedPrompts::Kind;
using users::UserMaster;

class UserMasterTest : public UsersTest
{
};

TEST_F(UserMasterTest, ShortNameMustBeUniqueIgnoringLetterCaseAndNotEmpty)
{
    storeUser("MUE", "Müller", "Hans");
    // A 45-character name is stored so the warning can be shown to cut the name at 40 characters.
    const QString longName(45, QChar('L'));
    storeUser("LANG", longName, "Eva");
    struct Case
    {
        QString typed;
        Kind kind;
        QString text; // empty: accepted
    };
    // The comparison ignores letter case: mue hits MUE and Admin hits ADMIN. An empty short name
    // gives an information instead of a warning, and a new short name passes without any prompt.
    const Case cases[] = {
        {"mue", Kind::Warning, "Das Benutzerkürzel (mue) wurde bereits für Müller, Hans (hier: MUE) vergeben."},
        {"Admin", Kind::Warning, "Das Benutzerkürzel (Admin) wurde bereits für Administrator,  (hier: ADMIN) vergeben."},
        {"lang", Kind::Warning,
         "Das Benutzerkürzel (lang) wurde bereits für " + longName.left(40) + ", Eva (hier: LANG) vergeben."},
        {"", Kind::Information, "Sie müssen ein eindeutiges Benutzerkürzel eingeben!"},
        {"NEU", Kind::Information, ""},
    };
    for (const Case &c : cases) {
        prompts.clear();
        auto master = openMaster();
        master->newUser();
        master->setField("NAME", "Neu");
        master->setField("KBZ", c.typed);
        // KbzExit returns true exactly when the case expects no message.
        EXPECT_EQ(master->KbzExit(), c.text.isEmpty()) << c.typed.toStdString();
        if (c.text.isEmpty()) {
            EXPECT_TRUE(prompts.shown().isEmpty());
        } else {
            ASSERT_EQ(prompts.shown().size(), 1) << c.typed.toStdString();
            EXPECT_EQ(prompts.shown().first().kind, c.kind);
            EXPECT_EQ(prompts.shown().first().text, c.text);
            // The screen cannot be left with the refused short name either.
            prompts.clear();
            // Both passwords are set and equal, so the only remaining reason for ok to refuse is
            // the short name, which must give the same single message again.
            master->setPassword("x", "x");
            EXPECT_FALSE(master->ok());
            EXPECT_EQ(prompts.texts(), QStringList{c.text});
        }
        // cancel drops the unsaved new record before the next case opens a fresh master.
        master->cancel();
    }
    // The user's own short name in other letters is no conflict.
    auto master = openMaster();
    ASSERT_TRUE(master->positionOnKbz("MUE"));
    master->setField("KBZ", "Mue");
    prompts.clear();
    EXPECT_TRUE(master->KbzExit());
    EXPECT_TRUE(master->ok());
    // ok has saved the renamed short name; the row is found as Mue with its name kept.
    EXPECT_EQ(userField("Mue", "NAME"), "Müller");
}

TEST_F(UserMasterTest, LeavingTheNameProposesTheShortNameAndTheHeaderIsCut)
{
    auto master = openMaster();
    master->newUser();
    master->setField("NAME", "Müller");
    // Leaving the name proposes its first three letters in capitals, so Müller gives MÜL. The
    // header is name, comma, space and first name, which is still empty here.
    master->NameExit();
    EXPECT_EQ(master->users().fieldByName("KBZ").asString(), "MÜL");
    EXPECT_EQ(master->header(), "Müller, ");

    master->setField("NAME", QString(30, QChar('N')));
    master->setField("VORNAME", QString(30, QChar('V')));
    // Thirty N, comma, space and thirty V make 62 characters, which is too long. The header
    // therefore keeps 22 characters of the name and appends "...", 25 characters in all.
    EXPECT_EQ(master->header(), QString(22, QChar('N')) + "...");
    master->setField("NAME", "Abcdefghijklmnopqrstu");
    master->setField("VORNAME", "x"); // "…, x" is 24 characters: shown whole
    EXPECT_EQ(master->header(), "Abcdefghijklmnopqrstu, x");
}

TEST_F(UserMasterTest, TwentyFiveSlotsSpanTheUserRowAndTheSecondTable)
{
    const qint64 intNr = storeUser("KASSE", "Kasse");
    auto master = openMaster();
    ASSERT_TRUE(master->positionOnKbz("KASSE"));
    // The new user has no second-table row yet; setting a slot from 6 upwards must create one.
    EXPECT_TRUE(master->users2().isEmpty());
    // Slots 1 to 5 land in F1 to F5 of the user row. Slots 6 to 25 land in one second-table row
    // keyed by USERID, so 6, 7 and 25 share a single record.
    for (int n : {1, 5, 6, 7, 25})
        ASSERT_TRUE(master->setSlot(n, QString::number(1000 + n)));
    ASSERT_TRUE(master->ok());

    EXPECT_EQ(userField("KASSE", "F1"), "1001");
    EXPECT_EQ(userField("KASSE", "F5"), "1005");
    store::Table user2;
    app::openTable(user2, inst.programDir(), store::tables::kUser2);
    ASSERT_EQ(user2.recordCount(), 1);
    EXPECT_EQ(user2.fieldByName("USERID").asInteger(), intNr);
    EXPECT_EQ(user2.fieldByName("F6").asString(), "1006");
    EXPECT_EQ(user2.fieldByName("F7").asString(), "1007");
    EXPECT_EQ(user2.fieldByName("F25").asString(), "1025");

    // Read back per user: the administrator has none of these.
    master = openMaster();
    ASSERT_TRUE(master->positionOnKbz("KASSE"));
    for (int n : {1, 5, 6, 7, 25})
        EXPECT_EQ(master->slot(n), QString::number(1000 + n)) << n;
    // Slot 8 was never set and reads as empty. The administrator has 9996 in slot 1 from the
    // installation and nothing in slot 7.
    EXPECT_EQ(master->slot(8), "");
    ASSERT_TRUE(master->positionOnKbz("ADMIN"));
    EXPECT_EQ(master->slot(1), "9996");
    EXPECT_EQ(master->slot(7), "");
}

TEST_F(UserMasterTest, PasswordIsStoredOnlyAsANewHashAndNeverRequiredTwice)
{
    app::SessionContext login = freshSession();
    // loginWith reports only whether the password check reached LoggedIn; no client choice is
    // made.
    const auto loginWith = [&](const QString &kbz, const QString &password) {
        app::releasePresence(inst.programDir(), kbz, nullptr);
        app::LoginLogic logic(login, prompts, sysLog);
        return logic.OKBtnClick(kbz, password) == app::LoginLogic::State::LoggedIn;
    };

    auto master = openMaster();
    master->newUser();
    master->setField("NAME", "Neu");
    master->setField("KBZ", "NEU");
    prompts.clear();
    // ok refuses a new user without a password and names the reason in one warning.
    EXPECT_FALSE(master->ok()) << "a new user needs a password";
    EXPECT_EQ(prompts.texts(Kind::Warning), QStringList{"Bitte geben Sie ein Kennwort für den Benutzer ein."});
    // Two different entries give the mismatch warning; nothing is stored until they agree.
    master->setPassword("erstes", "ersts");
    prompts.clear();
    EXPECT_FALSE(master->ok());
    EXPECT_EQ(prompts.texts(Kind::Warning), QStringList{"Die beiden Kennwörter stimmen nicht überein."});
    master->setPassword("erstes", "erstes");
    ASSERT_TRUE(master->ok());
    const QString firstHash = userField("NEU", "PASS");
    // The stored value is an Argon2id hash string, not the typed password.
    EXPECT_TRUE(firstHash.startsWith("$argon2id$")) << firstHash.toStdString();
    EXPECT_TRUE(loginWith("NEU", "erstes"));

    // Another change with the password fields left empty keeps the hash.
    master = openMaster();
    ASSERT_TRUE(master->positionOnKbz("NEU"));
    master->setField("VORNAME", "Nina");
    ASSERT_TRUE(master->ok());
    EXPECT_EQ(userField("NEU", "PASS"), firstHash);

    master = openMaster();
    ASSERT_TRUE(master->positionOnKbz("NEU"));
    master->setPassword("zweites", "zweites");
    ASSERT_TRUE(master->ok());
    // A new password yields a new hash, and the old password stops working.
    EXPECT_NE(userField("NEU", "PASS"), firstHash);
    EXPECT_FALSE(loginWith("NEU", "erstes"));
    EXPECT_TRUE(loginWith("NEU", "zweites"));
}

TEST_F(UserMasterTest, OkMarksTheChangeAndDeleteWritesTheProtocolLine)
{
    const qint64 intNr = storeUser("WEG", "Weg", "Willi");
    // The fixture's fixed clock and the logged-in administrator give LASTCHANGE as date/short
    // name.
    EXPECT_EQ(userField("WEG", "LASTCHANGE"), "15.03.2024/ADMIN");
    setRight("9996", intNr, "10", 2);

    auto master = openMaster();
    ASSERT_TRUE(master->positionOnKbz("WEG"));
    ASSERT_TRUE(master->deleteUser());
    // Deleting writes exactly one system log line with internal number, name and first name.
    EXPECT_EQ(sysLog.lines(), QStringList{QString("Benutzer (%1) Weg, Willi gelöscht!").arg(intNr)});
    // The lookup by WEG now gives the fixture's placeholder, so the user row is gone.
    EXPECT_EQ(userField("WEG", "NAME"), "<no user>");
    master->cancel();
    // A new user never gets the number again, so the old rights row is inert.
    const qint64 next = storeUser("NEXT", "Next");
    // NEXT gets a higher internal number than the deleted user.
    EXPECT_GT(next, intNr);
}

TEST_F(UserMasterTest, MissingTablesAreReportedAndTheScreenStaysClosed)
{
    struct Case
    {
        QLatin1String table;
        QString warning;
    };
    const Case cases[] = {
        {store::tables::kUser, "Die Nutzerdatenbank wurde nicht gefunden. Abbruch."},
        {store::tables::kUser2, "Die Datei Benutzerdatenbank - Zusätzliche Benutzerrechte wurde nicht gefunden."},
        {store::tables::kFStamm, "Die Datei Mandantenstamm wurde nicht gefunden. Abbruch."},
    };
    for (const Case &c : cases) {
        // Each case uses its own installation with one table deleted, so the shared installation
        // stays whole. open must fail and show exactly one warning naming that file.
        TempInstallation other;
        app::SessionContext s = other.session();
        store::deleteTable(other.programDir(), c.table);
        prompts.clear();
        users::UserMaster master(s, prompts, sysLog, *dataModule);
        EXPECT_FALSE(master.open());
        EXPECT_EQ(prompts.texts(Kind::Warning), QStringList{c.warning});
    }
}

TEST_F(UserMasterTest, UserSearchNeverReadsThePassword)
{
    storeUser("BETA", "Beta");
    storeUser("ALPHA", "Alpha");
    store::Query query;
    users::openUserSearch(query, inst.programDir());
    // Neither the opened query nor its SQL text names PASS, so the hash is never loaded for the
    // list.
    EXPECT_FALSE(query.findField("PASS").has_value());
    EXPECT_FALSE(users::userSearchSql().join(' ').contains("PASS"));
    QStringList order;
    for (const users::UserListRow &row : users::searchUsers(inst.programDir()))
        order << row.kbz;
    // The users were stored as BETA then ALPHA, yet the search returns them in alphabetical order
    // after ADMIN.
    EXPECT_EQ(order, (QStringList{"ADMIN", "ALPHA", "BETA"}));

    auto master = openMaster();
    const qint64 beta = userField("BETA", "INTNR").toLongLong();
    // positionOn looks a user up by internal number, as a row chosen in the search supplies it.
    ASSERT_TRUE(master->positionOn(beta));
    EXPECT_EQ(master->users().fieldByName("KBZ").asString(), "BETA");
}

TEST_F(UserMasterTest, ClientTakenFromTheSlotsIsNoLongerOfferedAtTheClientChoice)
{
    const qint64 intNr = storeUser("KASSE", "Kasse");
    auto master = openMaster();
    ASSERT_TRUE(master->positionOnKbz("KASSE"));
    // Slot 7 lives in the second table, so this checks that the client choice reads that table
    // too.
    ASSERT_TRUE(master->setSlot(7, "9996"));
    ASSERT_TRUE(master->ok());
    // The rights row is written once, so both choices below differ only in slot 7.
    setRight("9996", intNr, "10", 2);

    const auto choose = [&] {
        app::SessionContext s = freshSession();
        s.userKbz = "KASSE";
        s.userIntNr = intNr;
        app::ClientChoiceLogic choice(s, prompts, app::ClientChoiceLogic::Mode::StartUp);
        EXPECT_TRUE(choice.FormCreate());
        choice.SetStation(QString("9996"));
        return choice.OKBtnClick() == app::ClientChoiceLogic::State::Accepted;
    };
    EXPECT_TRUE(choose());

    master = openMaster();
    ASSERT_TRUE(master->positionOnKbz("KASSE"));
    // Emptying slot 7 removes 9996 from the user's clients; the choice then refuses with one
    // warning.
    ASSERT_TRUE(master->setSlot(7, ""));
    ASSERT_TRUE(master->ok());
    prompts.clear();
    EXPECT_FALSE(choose());
    EXPECT_EQ(prompts.texts(Kind::Warning).size(), 1);
}

} // namespace
} // namespace quendo::test
