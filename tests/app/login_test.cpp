/*
 * Tests the login logic against the user table the shell fixture sets up, with scripted prompts, a
 * recorded system log and a fixed clock. Each test drives LoginLogic through OKBtnClick, AltF12,
 * AbbruchBtnClick, AltF4 or FormShow. It then checks the returned state, the caption countdown,
 * the warnings, the log lines, the session fields and the AKTIV column of the user row. Attempts
 * start at three. A wrong name or password uses one, and so does a user already active elsewhere.
 * An expired validity date refuses the login without using one.
 */
#include "shellfixture.h"

#include "app/login.h"

namespace quendo::test {
namespace {

using app::LoginLogic;
using LoginState = LoginLogic::State;
using Kind = ScriptedPrompts::Kind;

// Every LoginLogic here gets this clock, so validity dates are compared against one known day
// whenever the tests run.
const QDateTime kNow(QDate(2024, 3, 15), QTime(9, 0));

class LoginTest : public ShellTest
{
protected:
    app::SessionContext session = freshSession();
    // Declared after session, so session is already built when LoginLogic takes it.
    LoginLogic login{session, prompts, sysLog, [] { return kNow; }};
};

TEST_F(LoginTest, ThreeWrongPasswordsCountDownAndTheFourthOkEndsTheProgramSilently)
{
    // The number in parentheses is the count of attempts left; it starts at three.
    EXPECT_EQ(login.caption(), "Anmeldung...(3)");
    QStringList captions;
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(login.OKBtnClick("ADMIN", "falsch"), LoginState::Open);
        captions << login.caption();
    }
    // Each failure lowers the number by one, down to zero after the third.
    EXPECT_EQ(captions, QStringList({"Anmeldung...(2)", "Anmeldung...(1)", "Anmeldung...(0)"}));
    EXPECT_EQ(prompts.texts(Kind::Warning), QStringList(3, "Benutzer oder Paßwort sind falsch!"));
    EXPECT_EQ(sysLog.lines(), QStringList(3, "Benutzer oder Paßwort sind falsch!"));

    // Cleared so the check below sees only what the fourth click shows.
    prompts.clear();
    // Even the right password does not help any more.
    EXPECT_EQ(login.OKBtnClick("ADMIN", "geheim"), LoginState::EndProgram);
    EXPECT_TRUE(prompts.shown().isEmpty());
    EXPECT_FALSE(session.mayContinue);
    // No login succeeded, so the user row was never marked active.
    EXPECT_EQ(userField("ADMIN", "AKTIV"), "F");
}

TEST_F(LoginTest, ShortNameAndPasswordMustMatchExactly)
{
    EXPECT_EQ(login.OKBtnClick("admin", "geheim"), LoginState::Open);
    EXPECT_EQ(login.OKBtnClick("ADMIN", "GEHEIM"), LoginState::Open);
    EXPECT_EQ(login.OKBtnClick("NIEMAND", "geheim"), LoginState::Open);
    // Wrong case in name or password, and an unknown name, all count as failures; three of them
    // leave no attempts.
    EXPECT_EQ(login.attempts(), 0);
}

TEST_F(LoginTest, SuccessSetsPresenceFlagAndSessionUser)
{
    EXPECT_EQ(login.OKBtnClick("ADMIN", "geheim"), LoginState::LoggedIn);
    EXPECT_EQ(session.userKbz, "ADMIN");
    // The session takes the short name and internal number of the matching user row.
    EXPECT_EQ(session.userIntNr, 1);
    // A successful login marks the row active, which is what later logins from other stations test
    // for.
    EXPECT_EQ(userField("ADMIN", "AKTIV"), "T");
    EXPECT_TRUE(prompts.shown().isEmpty());
    EXPECT_TRUE(sysLog.lines().isEmpty());
}

TEST_F(LoginTest, ValidityDateEmptyOrPassedRefusesWithoutUsingAnAttempt)
{
    // bis is the end of the validity period; a default QDate is invalid and stands for an empty
    // field.
    struct Case
    {
        const char *kbz;
        QDate bis;
        bool admitted;
    };
    // HEUTE ends on the clock's own day and is admitted, so the last valid day still counts;
    // GESTERN ended the day before and is refused.
    const Case cases[] = {
        {"LEER", QDate(), false},
        {"GESTERN", QDate(2024, 3, 14), false},
        {"HEUTE", QDate(2024, 3, 15), true},
    };
    for (const Case &c : cases) {
        addUser(c.kbz, c.bis);
        SCOPED_TRACE(c.kbz);
        // A fresh session and LoginLogic per case, so attempts and session state of earlier cases
        // do not carry over.
        app::SessionContext s = freshSession();
        LoginLogic l(s, prompts, sysLog, [] { return kNow; });
        prompts.clear();
        sysLog.clear();
        const LoginState state = l.OKBtnClick(c.kbz, "geheim");
        EXPECT_EQ(state == LoginState::LoggedIn, c.admitted);
        if (!c.admitted) {
            EXPECT_EQ(prompts.texts(Kind::Warning), QStringList{"Ihre Zugangsberechtigung ist leider abgelaufen."});
            EXPECT_EQ(sysLog.lines(), QStringList{"Zugangsberechtigung ist leider abgelaufen"});
            // The refusal used no attempt: all three are still left.
            EXPECT_EQ(l.attempts(), 3);
            EXPECT_TRUE(s.userKbz.isEmpty());
            EXPECT_EQ(userField(c.kbz, "AKTIV"), "F");
        }
    }
}

TEST_F(LoginTest, AlreadyLoggedInElsewhereUsesAnAttemptButKeepsTheCaption)
{
    // A row already marked active stands for a login at another station.
    setUserField("ADMIN", "AKTIV", "T");
    EXPECT_EQ(login.OKBtnClick("ADMIN", "geheim"), LoginState::Open);
    EXPECT_EQ(prompts.texts(Kind::Warning), QStringList{"Sie sind an einer anderen Station bereits angemeldet."});
    EXPECT_EQ(sysLog.lines(), QStringList{"An einer anderen Station bereits angemeldet"});
    // This refusal uses an attempt, yet the caption below still shows three.
    EXPECT_EQ(login.attempts(), 2);
    EXPECT_EQ(login.caption(), "Anmeldung...(3)");
    EXPECT_TRUE(session.userKbz.isEmpty());

    // Once the other station has ended, the login succeeds.
    setUserField("ADMIN", "AKTIV", "F");
    EXPECT_EQ(login.OKBtnClick("ADMIN", "geheim"), LoginState::LoggedIn);
}

TEST_F(LoginTest, AltF12ReleasesTheTypedUserOrEverybody)
{
    addUser("KASSE1", QDate(2099, 1, 1), {}, "T");
    addUser("KASSE2", QDate(2099, 1, 1), {}, "T");
    setUserField("ADMIN", "AKTIV", "T");

    // The name is typed in lower case and still releases KASSE1, while KASSE2 stays active.
    login.AltF12("kasse1");
    EXPECT_EQ(userField("KASSE1", "AKTIV"), "F");
    EXPECT_EQ(userField("KASSE2", "AKTIV"), "T");

    // An empty name releases every user, ADMIN included, and no one is logged in afterwards.
    login.AltF12("");
    EXPECT_EQ(userField("KASSE2", "AKTIV"), "F");
    EXPECT_EQ(userField("ADMIN", "AKTIV"), "F");
    EXPECT_EQ(login.state(), LoginState::Open);
    EXPECT_TRUE(session.userKbz.isEmpty());
}

TEST_F(LoginTest, CancelAndAltF4EndTheStart)
{
    EXPECT_EQ(login.AbbruchBtnClick(), LoginState::Cancelled);
    EXPECT_FALSE(session.mayContinue);
    app::SessionContext s = freshSession();
    // Built without a clock argument; AltF4 ends the program without needing one.
    LoginLogic other(s, prompts, sysLog);
    EXPECT_EQ(other.AltF4(), LoginState::EndProgram);
}

TEST_F(LoginTest, MissingUserTableIsReportedWhenShownAndNoOkSucceeds)
{
    // With the user table file gone, FormShow reports it once, and OK can then never reach
    // LoggedIn.
    ASSERT_TRUE(QFile::remove(store::resolvePath(inst.programDir(), "Kasse_User.DB")));
    login.FormShow();
    EXPECT_EQ(prompts.texts(Kind::Warning), QStringList{"Die Benutzerdatenbank wurde nicht gefunden. Abbruch."});
    EXPECT_EQ(sysLog.lines(), QStringList{"Fataler Fehler! Datei nicht gefunden: Kasse_User.DB"});
    EXPECT_EQ(login.OKBtnClick("ADMIN", "geheim"), LoginState::Open);
}

} // namespace
} // namespace quendo::test
